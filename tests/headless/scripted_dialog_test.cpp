// The events file's dialog lines do what they say on a small dialog: a
// click on a control by its identifier, Shift+Tab, a drag of a scroll bar's
// thumb and a held arrow. The places come from the dialog itself, shown
// once beforehand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "backend/headless/events.h"
#include "kernel/resources.h"
#include "user/user_fixture.h"

namespace {

using platform::DialogItemTemplate;
using platform::DialogTemplate;

constexpr DWORD child = WS_CHILD | WS_VISIBLE;
constexpr int pressId = 40, fieldId = 41, boxId = 42, barId = 43;

const DialogItemTemplate items[] = {
    {"BUTTON", "Press", pressId, child | WS_TABSTOP | BS_PUSHBUTTON, 5, 5, 40, 14},
    {"EDIT", "", fieldId, child | WS_BORDER | WS_TABSTOP, 50, 5, 40, 12},
    {"BUTTON", "Box", boxId, child | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 25, 60, 10},
    {"SCROLLBAR", "", barId, child | WS_TABSTOP | SBS_HORZ, 5, 40, 100, 10},
    {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 60, 60, 40, 14},
};
const DialogTemplate dialog{0,  "SCRIPTED", WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE,
                            10, 10,         150,
                            90, "Scripted", "Helv",
                            8,  items,      std::size(items)};
platform::ModuleResources Module() {
    platform::ModuleResources m{};
    m.dialogs = &dialog;
    m.dialogCount = 1;
    return m;
}
const platform::ModuleResources module = Module();

struct Heard {
    UINT message;
    int id;
    UINT code;
    int pos;
    DWORD tick = GetTickCount();
};
std::vector<Heard> heard;
std::map<int, RECT> places;  // each control's screen rectangle

BOOL CALLBACK Listening(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND bar = GetDlgItem(dlg, barId);
        SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
        SetScrollPos(bar, SB_CTL, 0, FALSE);
        for (const DialogItemTemplate& item : items) GetWindowRect(GetDlgItem(dlg, item.id), &places[item.id]);
        return TRUE;
    }
    case WM_COMMAND:
        heard.push_back(Heard{message, static_cast<int16_t>(wParam), HIWORD(lParam), 0});
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dlg, wParam);
        return TRUE;
    case WM_HSCROLL: {
        int pos = static_cast<int16_t>(LOWORD(lParam));
        heard.push_back(Heard{message, GetDlgCtrlID(static_cast<HWND>(HIWORD(lParam))), wParam, pos});
        if (wParam == SB_THUMBPOSITION) SetScrollPos(static_cast<HWND>(HIWORD(lParam)), SB_CTL, pos, TRUE);
        return TRUE;
    }
    default: return FALSE;
    }
}

class ScriptedDialog : public user_test::UserTest {
protected:
    void SetUp() override {
        heard.clear();
        places.clear();
        // Shown once without a script, for its places.
        Start(user_test::ScreenOf(400, 300));
        platform::UseModuleResources(&module);
        HWND dlg = CreateDialog(1, "SCRIPTED", 0, Listening);
        ASSERT_NE(dlg, 0);
        DestroyWindow(dlg);
        heard.clear();
    }
    void TearDown() override {
        platform::UseModuleResources(nullptr);
        UserTest::TearDown();
    }
    // Runs the dialog with the script; what it ended with.
    int Run(const std::string& script) {
        platform::HeadlessOptions options = user_test::ScreenOf(400, 300);
        std::string error;
        EXPECT_TRUE(platform::ParseEvents(script, "input", options.script, error)) << error;
        Start(std::move(options));
        platform::UseModuleResources(&module);
        heard.clear();
        return DialogBox(1, "SCRIPTED", 0, Listening);
    }
    static std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    static int Count(UINT code) {
        return static_cast<int>(std::count_if(heard.begin(), heard.end(), [&](const Heard& h) {
            return h.message == WM_HSCROLL && h.code == code;
        }));
    }
    static std::vector<int> Commands() {
        std::vector<int> ids;
        for (const Heard& h : heard)
            if (h.message == WM_COMMAND && h.code == BN_CLICKED) ids.push_back(h.id);
        return ids;
    }
};

TEST_F(ScriptedDialog, ClickIdPressesTheControlItNames) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run("0.1 click-id 40\n0.2 click-id 42\n0.3 click-id 99\n0.4 click-id 2\n"), IDCANCEL);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Commands(), (std::vector<int>{pressId, boxId, IDCANCEL}));
    EXPECT_NE(err.find("line 3: no control 99 is shown to click"), std::string::npos) << err;
}

TEST_F(ScriptedDialog, ShiftTabMovesTheFocusBack) {
    // Tab to the field, Shift+Tab back to Press, Return presses it; Tab
    // alone twice would have left the focus on the box, where Return is OK.
    EXPECT_EQ(Run("0.1 key tab\n0.2 key shift+tab\n0.3 key RETURN\n0.4 key ESCAPE\n"), IDCANCEL);
    EXPECT_EQ(Commands(), (std::vector<int>{pressId, IDCANCEL}));
    EXPECT_EQ(Run("0.1 key tab\n0.2 key tab\n0.3 key RETURN\n"), IDOK);
    // From the first tab stop, back round to the last: Cancel.
    EXPECT_EQ(Run("0.1 key shift+tab\n0.2 key RETURN\n"), IDCANCEL);
}

TEST_F(ScriptedDialog, DragMovesTheScrollBarsThumb) {
    const RECT bar = places.at(barId);
    const int y = (bar.top + bar.bottom) / 2, thumb = bar.left + (bar.bottom - bar.top) + 3;
    int position = -1;
    // Half way along the trough, then beyond the far end.
    const int middle = (bar.left + bar.right) / 2;
    EXPECT_EQ(Run("0.1 drag " + At(thumb, y) + " " + At(middle, y) + "\n0.3 key ESCAPE\n"), IDCANCEL);
    ASSERT_GE(Count(SB_THUMBTRACK), 2);
    int last = -1;
    bool rising = true;
    for (const Heard& h : heard) {
        if (h.code != SB_THUMBTRACK || h.message != WM_HSCROLL) continue;
        rising = rising && h.pos >= last;
        last = h.pos;
    }
    EXPECT_TRUE(rising);
    EXPECT_EQ(Count(SB_THUMBPOSITION), 1);
    for (const Heard& h : heard)
        if (h.code == SB_THUMBPOSITION) position = h.pos;
    EXPECT_GT(position, 30);
    EXPECT_LT(position, 70);

    EXPECT_EQ(Run("0.1 drag " + At(thumb, y) + " " + At(bar.right + 40, y) + "\n0.3 key ESCAPE\n"), IDCANCEL);
    for (const Heard& h : heard)
        if (h.code == SB_THUMBPOSITION) position = h.pos;
    EXPECT_EQ(position, 100);
    EXPECT_EQ(Count(SB_ENDSCROLL), 1);
}

TEST_F(ScriptedDialog, HoldRepeatsAnArrowAfterTheFirstDelay) {
    const RECT bar = places.at(barId);
    const std::string arrow = At(bar.right - 3, (bar.top + bar.bottom) / 2);
    // A short hold: the one step of the press.
    EXPECT_EQ(Run("0.1 hold " + arrow + " 0.1\n3 key ESCAPE\n"), IDCANCEL);
    EXPECT_EQ(Count(SB_LINERIGHT), 1);
    EXPECT_EQ(Count(SB_ENDSCROLL), 1);
    // A long one: again once 400 ms have passed, then every 50 ms or so
    // (a repaint between steps may take longer) until it is let go.
    EXPECT_EQ(Run("0.1 hold " + arrow + " 2\n3 key ESCAPE\n"), IDCANCEL);
    std::vector<DWORD> steps;
    DWORD end = 0;
    for (const Heard& h : heard) {
        if (h.message == WM_HSCROLL && h.code == SB_LINERIGHT) steps.push_back(h.tick);
        if (h.message == WM_HSCROLL && h.code == SB_ENDSCROLL) end = h.tick;
    }
    ASSERT_GE(steps.size(), 5u);
    EXPECT_GE(steps[1] - steps[0], 400u);
    for (size_t i = 2; i < steps.size(); ++i) {
        EXPECT_GE(steps[i] - steps[i - 1], 50u) << i;
        EXPECT_LT(steps[i] - steps[i - 1], 400u) << i;
    }
    EXPECT_GE(end, 2100u);  // let go as the script says, not before
    EXPECT_LT(end - steps.back(), 400u);
    EXPECT_EQ(Count(SB_ENDSCROLL), 1);
}

}  // namespace
