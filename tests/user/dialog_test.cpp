// The dialog manager on small templates of the test's own, driven by input
// as the user would give it: where the focus starts and how keys move it,
// mnemonics, the keys and the system menu that cancel, disabled controls,
// groups of radio buttons.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <windows.h>

#include "user/dialog_fixture.h"

namespace {

using namespace dialog_test;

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
        {{{VK_TAB, 0}, {VK_TAB, 0}}, IDOK},  // 11, 12, OK (13 is disabled)
        {{{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}}, IDCANCEL},
        {{{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, platform::modifierShift}}, IDCANCEL},
        {{{VK_TAB, platform::modifierShift}}, IDCANCEL},  // back round from the first
        {{{VK_TAB, platform::modifierShift}, {VK_TAB, platform::modifierShift}}, IDOK},
        {{}, IDOK},  // Enter in the field: the default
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
        Click(r.left + 10, r.top + 10);       // the system-menu box
        Click(r.left + 30, r.top + 33 + 18);  // Close, the menu's second item, below Move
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
        Key(VK_DOWN);       // the focus and the check go to Two
        Key(VK_DOWN);       // Three
        Key(VK_DOWN);       // round to One: the group ends before Four
        Key(VK_UP);         // back to Three
        Key(VK_TAB, '\t');  // into the next group: onto its checked button
        Key(VK_UP);         // Four
        Key(VK_RETURN, '\r');
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(states, (std::vector<UINT>{0, 0, 1, 1, 0}));
}

}  // namespace
