// The dialog manager, its controls and the dialog keyboard, on small
// templates of the test's own, driven by input as the user would give it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "backend/headless/events.h"
#include "kernel/resources.h"
#include "user/user_fixture.h"

namespace {

using platform::DialogItemTemplate;
using platform::DialogTemplate;
using platform::InputEvent;

constexpr DWORD child = WS_CHILD | WS_VISIBLE;

// A dialog with a name of its own, found by DialogBox like any of the program's.
struct TestDialog {
    std::vector<DialogItemTemplate> items;
    DialogTemplate tmpl{};
    platform::ModuleResources module{};
    explicit TestDialog(std::vector<DialogItemTemplate> controls) : items(std::move(controls)) {
        tmpl = DialogTemplate{0,      "TEST", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                              10,     10,     150,
                              100,    "Test", "Helv",
                              8,      items.data(), items.size()};
        module.dialogs = &tmpl;
        module.dialogCount = 1;
        platform::UseModuleResources(&module);
    }
    ~TestDialog() { platform::UseModuleResources(nullptr); }
};

struct Heard {
    UINT message;
    int id;
    UINT code;
    int pos;
};

// What the test's dialog procedure heard, and what it does.
std::vector<Heard> heard;
std::function<void(HWND)> onInit, onEnd;

BOOL CALLBACK RecordingDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (onInit) onInit(dlg);
        return TRUE;
    case WM_COMMAND:
        heard.push_back(Heard{message, static_cast<int16_t>(wParam), HIWORD(lParam), 0});
        if (wParam == IDOK || wParam == IDCANCEL) {
            if (onEnd) onEnd(dlg);
            EndDialog(dlg, wParam);
        }
        return TRUE;
    case WM_HSCROLL:
        heard.push_back(Heard{message, GetDlgCtrlID(static_cast<HWND>(HIWORD(lParam))), wParam,
                              static_cast<int16_t>(LOWORD(lParam))});
        return TRUE;
    default: return FALSE;
    }
}

class Dialogs : public user_test::UserTest {
protected:
    void SetUp() override {
        Start(user_test::ScreenOf(400, 300));
        heard.clear();
        onInit = onEnd = nullptr;
    }
    void TearDown() override {
        onInit = onEnd = nullptr;
        UserTest::TearDown();
    }

    void Key(uint16_t vk, char ch = 0, unsigned modifiers = 0) {
        auto put = [&](InputEvent::Kind kind, uint16_t key, char c) {
            InputEvent e;
            e.kind = kind;
            e.key = key;
            e.character = c;
            backend().queueInput(e);
        };
        if (modifiers & platform::modifierShift) put(InputEvent::Kind::keyDown, VK_SHIFT, 0);
        if (modifiers & platform::modifierAlt) put(InputEvent::Kind::keyDown, VK_MENU, 0);
        put(InputEvent::Kind::keyDown, vk, ch);
        put(InputEvent::Kind::keyUp, vk, ch);
        if (modifiers & platform::modifierAlt) put(InputEvent::Kind::keyUp, VK_MENU, 0);
        if (modifiers & platform::modifierShift) put(InputEvent::Kind::keyUp, VK_SHIFT, 0);
    }
    void Type(const std::string& text) {
        for (char c : text) Key(platform::KeyForCharacter(c), c);
    }
    // A key that typed a character the code page cannot hold.
    void Untypable() {
        InputEvent e;
        e.kind = InputEvent::Kind::keyDown;
        e.untypable = true;
        backend().queueInput(e);
        e.kind = InputEvent::Kind::keyUp;
        e.untypable = false;
        backend().queueInput(e);
    }
    void Mouse(InputEvent::Kind kind, int x, int y) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        backend().queueInput(e);
    }
    void Click(int x, int y) {
        Mouse(InputEvent::Kind::mouseMove, x, y);
        Mouse(InputEvent::Kind::buttonDown, x, y);
        Mouse(InputEvent::Kind::buttonUp, x, y);
    }
    static POINT Centre(HWND dlg, int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, id), &r);
        return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    }
    int Run() { return DialogBox(1, "TEST", 0, RecordingDialog); }

    // The ids that had the focus, in turn, as the dialog saw them when each
    // step's input had been taken: a step is queued input, then a look.
    std::vector<int> focusTrail;
    void NoteFocus() { focusTrail.push_back(GetDlgCtrlID(GetFocus())); }
};

// Three tab stops, a disabled one between them and a label that names the
// last; in template order.
std::vector<DialogItemTemplate> TabStops() {
    return {
        {"STATIC", "&Name:", 10, child | SS_LEFT, 5, 5, 40, 8},
        {"EDIT", "", 11, child | WS_BORDER | WS_TABSTOP, 50, 5, 40, 12},
        {"BUTTON", "&Box", 12, child | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 20, 60, 10},
        {"BUTTON", "Off", 13, child | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 5, 35, 40, 14},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
        {"BUTTON", "Cancel", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 60, 60, 40, 14},
    };
}

TEST_F(Dialogs, TheFocusStartsOnTheFirstTabStopWithItsTextSelected) {
    TestDialog dialog(TabStops());
    int focus = 0;
    LRESULT selection = 0;
    onInit = [&](HWND dlg) {
        SetDlgItemText(dlg, 11, "hello");
        Key(VK_ESCAPE, 0x1B);
    };
    onEnd = [&](HWND dlg) {
        focus = GetDlgCtrlID(GetFocus());
        selection = SendDlgItemMessage(dlg, 11, EM_GETSEL, 0, 0);
    };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(focus, 11);
    EXPECT_EQ(selection, MAKELRESULT(0, 5));
}

TEST_F(Dialogs, KeysMoveTheFocusInTemplateOrder) {
    TestDialog dialog(TabStops());
    // Tab, Tab, Tab, Tab, Shift+Tab, Shift+Tab, then Enter on the focused
    // push button: which one it presses tells where the focus is.
    struct Case {
        std::vector<std::pair<uint16_t, unsigned>> keys;
        int pressed;
    };
    const Case cases[] = {
        {{{VK_TAB, 0}, {VK_TAB, 0}}, IDOK},                                        // 11, 12, OK (13 is disabled)
        {{{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}}, IDCANCEL},
        {{{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, platform::modifierShift}}, IDCANCEL},
        {{{VK_TAB, platform::modifierShift}}, IDCANCEL},                           // back round from the first
        {{{VK_TAB, platform::modifierShift}, {VK_TAB, platform::modifierShift}}, IDOK},
        {{}, IDOK},                                                                 // Enter in the field: the default
    };
    for (const Case& c : cases) {
        heard.clear();
        onInit = [&](HWND) {
            for (auto [key, mods] : c.keys) Key(key, '\t', mods);
            Key(VK_RETURN, '\r');
        };
        EXPECT_EQ(Run(), c.pressed) << c.keys.size();
    }
}

TEST_F(Dialogs, MnemonicsSpaceAndEscape) {
    TestDialog dialog(TabStops());
    UINT checked = 0;
    int focus = 0;
    onEnd = [&](HWND dlg) {
        checked = IsDlgButtonChecked(dlg, 12);
        focus = GetDlgCtrlID(GetFocus());
    };
    // Alt+B checks the box and takes the focus there; Space unchecks it; B
    // alone (the focus on a button) checks it again; Alt+N goes to the
    // field after the label.
    onInit = [&](HWND) {
        Key('B', 'b', platform::modifierAlt);
        Key(VK_SPACE, ' ');
        Key('B', 'b');
        Key('N', 'n', platform::modifierAlt);
        Key(VK_ESCAPE, 0x1B);
    };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(checked, 1u);
    EXPECT_EQ(focus, 11);
    std::vector<int> clicks;
    for (const Heard& h : heard)
        if (h.id == 12) clicks.push_back(static_cast<int>(h.code));
    EXPECT_EQ(clicks, (std::vector<int>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
}

TEST_F(Dialogs, AltF4AndTheSystemMenusCloseAreCancel) {
    TestDialog dialog(TabStops());
    onInit = [&](HWND) { Key(VK_F4, 0, platform::modifierAlt); };
    EXPECT_EQ(Run(), IDCANCEL);
    onInit = [&](HWND dlg) {
        RECT r;
        GetWindowRect(dlg, &r);
        Click(r.left + 10, r.top + 10);   // the system-menu box
        Click(r.left + 30, r.top + 33);   // Close, the menu's one item
    };
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(Dialogs, DisabledControlsTakeNeitherFocusNorClicks) {
    TestDialog dialog(TabStops());
    int focus = 0;
    onInit = [&](HWND dlg) {
        POINT off = Centre(dlg, 13);
        Click(off.x, off.y);
        EXPECT_EQ(SetFocus(GetDlgItem(dlg, 13)), 0);
        Key(VK_ESCAPE, 0x1B);
    };
    onEnd = [&](HWND) { focus = GetDlgCtrlID(GetFocus()); };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(focus, 11);
    for (const Heard& h : heard) EXPECT_NE(h.id, 13);
}

TEST_F(Dialogs, RadioGroupsRunFromOneGroupToTheNext) {
    TestDialog dialog({
        {"BUTTON", "&One", 21, child | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 5, 5, 60, 10},
        {"BUTTON", "&Two", 22, child | BS_AUTORADIOBUTTON, 5, 15, 60, 10},
        {"BUTTON", "T&hree", 23, child | BS_AUTORADIOBUTTON, 5, 25, 60, 10},
        {"BUTTON", "&Four", 24, child | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 80, 5, 60, 10},
        {"BUTTON", "F&ive", 25, child | BS_AUTORADIOBUTTON, 80, 15, 60, 10},
        {"BUTTON", "OK", IDOK, child | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
    });
    std::vector<UINT> states;
    onEnd = [&](HWND dlg) {
        for (int id = 21; id <= 25; ++id) states.push_back(IsDlgButtonChecked(dlg, id));
    };
    onInit = [&](HWND dlg) {
        CheckRadioButton(dlg, 21, 23, 21);
        CheckRadioButton(dlg, 24, 25, 25);
        Key(VK_DOWN);                        // the focus and the check go to Two
        Key(VK_DOWN);                        // Three
        Key(VK_DOWN);                        // round to One: the group ends before Four
        Key(VK_UP);                          // back to Three
        Key(VK_TAB, '\t');                   // into the next group: onto its checked button
        Key(VK_UP);                          // Four
        Key(VK_RETURN, '\r');
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(states, (std::vector<UINT>{0, 0, 1, 1, 0}));
}

TEST_F(Dialogs, ClickingTogglesACheckBoxAndTheDefaultFrameFollowsTheFocus) {
    TestDialog dialog(TabStops());
    std::vector<UINT> checks;
    LRESULT okCode = 0, cancelCode = 0;
    onInit = [&](HWND dlg) {
        POINT box = Centre(dlg, 12);
        Click(box.x, box.y);
        Click(box.x, box.y);
        Click(box.x, box.y);
        Key(VK_TAB, '\t');
        Key(VK_TAB, '\t');   // onto Cancel: the heavy frame moves there
        Key(VK_ESCAPE, 0x1B);
    };
    onEnd = [&](HWND dlg) {
        checks.push_back(IsDlgButtonChecked(dlg, 12));
        okCode = SendDlgItemMessage(dlg, IDOK, WM_GETDLGCODE, 0, 0);
        cancelCode = SendDlgItemMessage(dlg, IDCANCEL, WM_GETDLGCODE, 0, 0);
    };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(checks, std::vector<UINT>{1});
    EXPECT_TRUE(cancelCode & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(okCode & DLGC_UNDEFPUSHBUTTON);
}

// A group box only frames its controls: a click on one of them reaches it,
// whether the box comes before or after it in the template.
TEST_F(Dialogs, ClicksPassThroughAGroupBoxToWhatItFrames) {
    TestDialog dialog({
        {"BUTTON", "Before", 20, child | BS_GROUPBOX, 4, 4, 70, 40},
        {"BUTTON", "&One", 21, child | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 16, 50, 12},
        {"BUTTON", "&Two", 22, child | WS_TABSTOP | BS_AUTOCHECKBOX, 80, 16, 50, 12},
        {"BUTTON", "After", 23, child | BS_GROUPBOX, 74, 4, 70, 40},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 60, 40, 14},
    });
    UINT one = 0, two = 0;
    onInit = [&](HWND dlg) {
        for (int id : {21, 22}) {
            POINT p = Centre(dlg, id);
            Click(p.x, p.y);
        }
        Key(VK_ESCAPE, 0x1B);
    };
    onEnd = [&](HWND dlg) {
        one = IsDlgButtonChecked(dlg, 21);
        two = IsDlgButtonChecked(dlg, 22);
    };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(two, 1u);
}

TEST_F(Dialogs, EditFieldsTypeAndReadAsUnsignedNumbers) {
    TestDialog dialog({
        {"EDIT", "", 11, child | WS_BORDER | WS_TABSTOP, 5, 5, 60, 12},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
    });
    struct Case {
        const char* typed;
        UINT value;
        BOOL translated;
    };
    const Case cases[] = {{"12", 12, TRUE}, {"abc", 0, FALSE}, {"70000", 0, FALSE}, {"", 0, FALSE},
                          {"65535", 65535, TRUE}, {"1x", 0, FALSE}};
    for (const Case& c : cases) {
        UINT value = 99;
        BOOL translated = 7;
        int changes = 0;
        onInit = [&](HWND dlg) {
            SetDlgItemText(dlg, 11, "old");  // selected when the field takes the focus: typing replaces it
            Type(c.typed);
            if (!*c.typed) Key(VK_BACK, '\b');
            Key(VK_RETURN, '\r');
        };
        onEnd = [&](HWND dlg) {
            value = GetDlgItemInt(dlg, 11, &translated, FALSE);
            for (const Heard& h : heard)
                if (h.id == 11 && h.code == EN_CHANGE) ++changes;
        };
        heard.clear();
        EXPECT_EQ(Run(), IDOK);
        EXPECT_EQ(value, c.value) << c.typed;
        EXPECT_EQ(translated, c.translated) << c.typed;
        EXPECT_GE(changes, 1) << c.typed;
    }
}

TEST_F(Dialogs, EditKeysSelectionAndLimit) {
    TestDialog dialog({
        {"EDIT", "", 11, child | WS_BORDER | WS_TABSTOP, 5, 5, 80, 12},
        {"EDIT", "", 12, child | WS_BORDER | WS_TABSTOP | ES_READONLY, 5, 20, 80, 12},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
    });
    char text[32] = "", readOnly[32] = "";
    onInit = [&](HWND dlg) {
        SendDlgItemMessage(dlg, 11, EM_LIMITTEXT, 6, 0);
        SetDlgItemText(dlg, 12, "fixed");
        Type("abcdef");
        Key(VK_HOME);
        Key(VK_DELETE);                                  // bcdef
        Key(VK_END);
        Key(VK_LEFT, 0, platform::modifierShift);
        Key(VK_LEFT, 0, platform::modifierShift);        // "ef" selected
        Type("XYZ");                                      // bcdXYZ: the limit of 6 stops nothing here
        Type("Q");                                        // refused: the field is full
        Key(VK_BACK, '\b');                               // bcdXY
        Key(VK_HOME);
        Untypable();                                      // refused aloud: the code page has no such character
        Type("\xE9");                                     // é, which it has
        Key(VK_TAB, '\t');
        Type("no");                                       // the read-only field keeps its text
        Untypable();                                      // and refuses nothing aloud
        Key(VK_RETURN, '\r');
    };
    onEnd = [&](HWND dlg) {
        GetDlgItemText(dlg, 11, text, sizeof text);
        GetDlgItemText(dlg, 12, readOnly, sizeof readOnly);
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_STREQ(text, "\xE9" "bcdXY");
    EXPECT_STREQ(readOnly, "fixed");
    EXPECT_EQ(platform::trace::Active()->beeps.size(), 2u);  // "Q" at the limit, and the untypable key
}

std::vector<DialogItemTemplate> ScrollAndCombo() {
    return {
        {"SCROLLBAR", "", 30, child | WS_TABSTOP | SBS_HORZ, 10, 10, 100, 10},
        {"COMBOBOX", "", 31, child | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 10, 30, 80, 60},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 80, 40, 14},
    };
}

std::vector<UINT> ScrollCodes() {
    std::vector<UINT> codes;
    for (const Heard& h : heard)
        if (h.message == WM_HSCROLL) codes.push_back(h.code);
    return codes;
}

TEST_F(Dialogs, ScrollBarCodesFromArrowsPagesAndKeys) {
    TestDialog dialog(ScrollAndCombo());
    onInit = [&](HWND dlg) {
        HWND bar = GetDlgItem(dlg, 30);
        SetScrollRange(bar, SB_CTL, 0, 999, FALSE);
        SetScrollPos(bar, SB_CTL, 500, FALSE);
        RECT r;
        GetWindowRect(bar, &r);
        int y = (r.top + r.bottom) / 2;
        Click(r.left + 2, y);          // the left arrow
        Click(r.right - 3, y);         // the right arrow
        Click(r.left + 25, y);         // left of the thumb
        Click(r.right - 25, y);        // right of it
        Key(VK_RIGHT);                 // the bar has the focus now
        Key(VK_RETURN, '\r');
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(ScrollCodes(), (std::vector<UINT>{SB_LINELEFT, SB_ENDSCROLL, SB_LINERIGHT, SB_ENDSCROLL, SB_PAGELEFT,
                                                SB_ENDSCROLL, SB_PAGERIGHT, SB_ENDSCROLL, SB_LINERIGHT, SB_ENDSCROLL}));
    for (const Heard& h : heard) {
        if (h.message == WM_HSCROLL) {
            EXPECT_EQ(h.id, 30);
        }
    }
}

// What the held-arrow test's procedure does: presses the right arrow once
// the drag has ended, lets go after five repeats, ends after that.
platform::HeadlessBackend* holdBackend = nullptr;
POINT rightArrow{};

void Queue(InputEvent::Kind kind, POINT at) {
    InputEvent e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    holdBackend->queueInput(e);
}

BOOL CALLBACK HoldingDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL r = RecordingDialog(dlg, message, wParam, lParam);
    if (message != WM_HSCROLL) return r;
    auto count = [](UINT code) {
        return std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.code == code; });
    };
    if (wParam == SB_ENDSCROLL && count(SB_ENDSCROLL) == 1) {
        Queue(InputEvent::Kind::mouseMove, rightArrow);
        Queue(InputEvent::Kind::buttonDown, rightArrow);
    }
    if (wParam == SB_LINERIGHT && count(SB_LINERIGHT) == 5) Queue(InputEvent::Kind::buttonUp, rightArrow);
    if (wParam == SB_ENDSCROLL && count(SB_ENDSCROLL) == 2) EndDialog(dlg, IDOK);
    return r;
}

TEST_F(Dialogs, ScrollBarThumbDragAndHeldArrowRepeat) {
    TestDialog dialog(ScrollAndCombo());
    holdBackend = &backend();
    onInit = [&](HWND dlg) {
        HWND bar = GetDlgItem(dlg, 30);
        SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
        SetScrollPos(bar, SB_CTL, 0, FALSE);
        RECT r;
        GetWindowRect(bar, &r);
        int y = (r.top + r.bottom) / 2, thumb = r.left + (r.bottom - r.top) + 3;
        rightArrow = POINT{static_cast<int16_t>(r.right - 3), static_cast<int16_t>(y)};
        // The thumb dragged from its place to beyond the far end.
        Mouse(InputEvent::Kind::mouseMove, thumb, y);
        Mouse(InputEvent::Kind::buttonDown, thumb, y);
        Mouse(InputEvent::Kind::mouseMove, thumb + 30, y);
        Mouse(InputEvent::Kind::mouseMove, r.right + 40, y);
        Mouse(InputEvent::Kind::buttonUp, r.right + 40, y);
    };
    const int64_t start = backend().elapsedMs();
    ASSERT_EQ(DialogBox(1, "TEST", 0, HoldingDialog), IDOK);
    std::vector<UINT> codes = ScrollCodes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], static_cast<UINT>(SB_THUMBTRACK));
    std::vector<UINT> tail(codes.end() - 8, codes.end());
    EXPECT_EQ(tail, (std::vector<UINT>{SB_THUMBPOSITION, SB_ENDSCROLL, SB_LINERIGHT, SB_LINERIGHT, SB_LINERIGHT,
                                       SB_LINERIGHT, SB_LINERIGHT, SB_ENDSCROLL}));
    int lastTrack = -1, position = -1;
    for (const Heard& h : heard) {
        if (h.code == SB_THUMBTRACK) lastTrack = h.pos;
        if (h.code == SB_THUMBPOSITION) position = h.pos;
    }
    EXPECT_EQ(lastTrack, 100);
    EXPECT_EQ(position, 100);
    // The repeats waited for the first delay and then came faster.
    EXPECT_GE(backend().elapsedMs() - start, 400 + 3 * 50);
}

TEST_F(Dialogs, ComboSelectionByKeyboardAndMouse) {
    TestDialog dialog(ScrollAndCombo());
    std::vector<int> selections;
    char text[32] = "";
    onInit = [&](HWND dlg) {
        for (const char* name : {"None", "Pepper", "Confetti", "Terrible"})
            SendDlgItemMessage(dlg, 31, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendDlgItemMessage(dlg, 31, CB_SETCURSEL, 0, 0);
        Key(VK_TAB, '\t');                        // from the scroll bar to the box
        Key(VK_DOWN, 0, platform::modifierAlt);   // opens
        Key(VK_DOWN);                             // Pepper
        Key(VK_DOWN);                             // Confetti
        Key(VK_ESCAPE, 0x1B);                     // closes, back to None
        Key(VK_DOWN);                             // closed: Pepper at once
        Key(VK_RETURN, '\r');
    };
    onEnd = [&](HWND dlg) {
        selections.push_back(static_cast<int>(SendDlgItemMessage(dlg, 31, CB_GETCURSEL, 0, 0)));
        GetDlgItemText(dlg, 31, text, sizeof text);
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(selections, std::vector<int>{1});
    EXPECT_STREQ(text, "Pepper");
    int changes = 0;
    for (const Heard& h : heard)
        if (h.id == 31 && h.code == CBN_SELCHANGE) ++changes;
    EXPECT_EQ(changes, 4);  // Pepper, Confetti, None again, Pepper

    // The mouse: the button opens the list, a click on an item takes it.
    heard.clear();
    selections.clear();
    onInit = [&](HWND dlg) {
        for (const char* name : {"None", "Pepper", "Confetti", "Terrible"})
            SendDlgItemMessage(dlg, 31, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        RECT r;
        GetWindowRect(GetDlgItem(dlg, 31), &r);
        Click(r.right - 4, (r.top + r.bottom) / 2);
        int itemHeight = 13;
        Click(r.left + 10, r.bottom + 2 * itemHeight + itemHeight / 2);  // the third item
        Key(VK_RETURN, '\r');
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(selections, std::vector<int>{2});
}

// What the list box test's procedure heard: the selection at each
// LBN_SELCHANGE of list 50.
std::vector<int> listChanges;

BOOL CALLBACK ListDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == 50 && HIWORD(lParam) == LBN_SELCHANGE)
        listChanges.push_back(static_cast<int>(SendDlgItemMessage(dlg, 50, LB_GETCURSEL, 0, 0)));
    return RecordingDialog(dlg, message, wParam, lParam);
}

// A list box: strings added and read back, the selection set and asked for,
// then chosen with the arrow keys and the mouse, each change told to the
// dialog and none for a selection the program set itself; an empty list
// takes keys and clicks and chooses nothing.
TEST_F(Dialogs, ListBoxSelectionByMessagesKeysAndMouse) {
    constexpr int list = 50, sorted = 51, empty = 52;
    TestDialog dialog({
        {"LISTBOX", "", list, child | WS_BORDER | WS_TABSTOP | LBS_NOTIFY, 5, 5, 80, 60},
        {"LISTBOX", "", sorted, child | WS_BORDER | LBS_SORT, 90, 5, 50, 40},
        {"LISTBOX", "", empty, child | WS_BORDER | WS_TABSTOP | LBS_NOTIFY, 90, 50, 50, 20},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 75, 40, 14},
    });
    listChanges.clear();
    std::vector<LRESULT> answers;
    std::vector<std::string> order;
    LRESULT finalSelection = 0, emptySelection = 0;
    onInit = [&](HWND dlg) {
        auto send = [&](int id, UINT message, WPARAM wParam, const char* text = nullptr) {
            answers.push_back(SendDlgItemMessage(dlg, id, message, wParam, reinterpret_cast<LPARAM>(text)));
        };
        send(list, LB_GETCURSEL, 0);  // none yet
        for (const char* name : {"None", "Pepper", "Confetti", "Terrible"}) send(list, LB_ADDSTRING, 0, name);
        send(list, LB_SETCURSEL, 2);
        send(list, LB_GETCURSEL, 0);
        send(list, LB_SETCURSEL, 9);  // beyond the end: refused
        send(list, LB_SETCURSEL, static_cast<WPARAM>(-1));  // no selection, and LB_ERR as on the original
        send(list, LB_GETCURSEL, 0);
        send(list, LB_GETCOUNT, 0);
        for (const char* name : {"pear", "Apple", "fig", "Banana"}) send(sorted, LB_ADDSTRING, 0, name);
        char text[16];
        for (int i = 0; i < 4; ++i) {
            SendDlgItemMessage(dlg, sorted, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            order.push_back(text);
        }
        SendDlgItemMessage(dlg, list, LB_SETCURSEL, 0, 0);
        RECT r;
        GetWindowRect(GetDlgItem(dlg, list), &r);
        const int line = 13;  // the dialog font's line, an item's height
        Key(VK_DOWN);                               // Pepper
        Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN);   // Confetti, Terrible, and no further
        Key(VK_UP);                                 // Confetti
        Key(VK_HOME);                               // None
        Key(VK_END);                                // Terrible
        Click(r.left + 10, r.top + 1 + line + line / 2);  // the second item: Pepper
        Click(r.left + 10, r.top + 1 + line + line / 2);  // the same again: no change
        RECT e;
        GetWindowRect(GetDlgItem(dlg, empty), &e);
        Click(e.left + 10, e.top + 5);
        Key(VK_DOWN), Key(VK_END), Key(VK_UP);
        Key(VK_RETURN, '\r');
    };
    onEnd = [&](HWND dlg) {
        finalSelection = SendDlgItemMessage(dlg, list, LB_GETCURSEL, 0, 0);
        emptySelection = SendDlgItemMessage(dlg, empty, LB_GETCURSEL, 0, 0);
    };
    EXPECT_EQ(DialogBox(1, "TEST", 0, ListDialog), IDOK);
    EXPECT_EQ(answers, (std::vector<LRESULT>{LB_ERR, 0, 1, 2, 3, 2, 2, LB_ERR, LB_ERR, LB_ERR, 4, 0, 0, 1, 1}));
    EXPECT_EQ(order, (std::vector<std::string>{"Apple", "Banana", "fig", "pear"}));
    EXPECT_EQ(listChanges, (std::vector<int>{1, 2, 3, 2, 0, 3, 1}));
    EXPECT_EQ(finalSelection, 1);
    EXPECT_EQ(emptySelection, LB_ERR);
}

}  // namespace

// A password field shows an asterisk for each character and reads back what
// was typed: on the screen it looks like a plain field holding asterisks.
TEST_F(Dialogs, PasswordFieldsShowAsterisks) {
    TestDialog dialog({
        {"EDIT", "", 11, child | WS_BORDER | WS_TABSTOP | ES_PASSWORD, 5, 5, 80, 12},
        {"EDIT", "", 12, child | WS_BORDER | WS_TABSTOP, 5, 25, 80, 12},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
    });
    char secret[32] = "";
    int differences = -1;
    onInit = [&](HWND) {
        Type("sekrit");
        Key(VK_LEFT);
        Key(VK_BACK, '\b');  // sekrt: the caret moves over the masked text
        Key(VK_TAB, '\t');
        Type("*****");
        Key(VK_TAB, '\t');   // both fields without the focus
        Key(VK_RETURN, '\r');
    };
    onEnd = [&](HWND dlg) {
        GetDlgItemText(dlg, 11, secret, sizeof secret);
        UpdateWindow(GetDlgItem(dlg, 11));
        UpdateWindow(GetDlgItem(dlg, 12));
        RECT masked, plain;
        GetWindowRect(GetDlgItem(dlg, 11), &masked);
        GetWindowRect(GetDlgItem(dlg, 12), &plain);
        const platform::Screen& screen = backend().screen();
        differences = 0;
        for (int y = 0; y < masked.bottom - masked.top; ++y)
            for (int x = 0; x < masked.right - masked.left; ++x) {
                differences += screen.colourAt(masked.left + x, masked.top + y) ==
                                       screen.colourAt(plain.left + x, plain.top + y)
                                   ? 0
                                   : 1;
            }
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_STREQ(secret, "sekrt");
    EXPECT_EQ(differences, 0);
}
