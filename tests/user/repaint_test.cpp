// What a window leaves is painted again: a dialog with a group, a field, a
// drop-down combo box, a scroll bar and buttons, driven by scripts of
// clicks and keys that open and close its list, put a message box over it,
// open its system menu and move it. After every step the screen must be
// whole: as painted again from nothing, and each window as painted alone.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "backend/headless/events.h"
#include "kernel/resources.h"
#include "start/start.h"
#include "support/repaint_check.h"
#include "user/dialog_fixture.h"

namespace {

using platform::DialogItemTemplate;
using platform::DialogTemplate;

constexpr DWORD child = WS_CHILD | WS_VISIBLE;
constexpr int comboId = 23, boxButtonId = 40;

const std::vector<DialogItemTemplate> items = {
    {"BUTTON", "Group", 20, child | BS_GROUPBOX, 5, 5, 140, 40},
    {"BUTTON", "&Check", 21, child | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 15, 60, 10},
    {"EDIT", "text", 22, child | WS_BORDER | WS_TABSTOP, 80, 15, 50, 12},
    {"COMBOBOX", "", comboId, child | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 10, 50, 80, 60},
    {"BUTTON", "Bo&x", boxButtonId, child | WS_TABSTOP | BS_PUSHBUTTON, 100, 50, 40, 14},
    {"SCROLLBAR", "", 24, child | WS_TABSTOP | SBS_HORZ, 10, 68, 80, 10},
    {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 82, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 60, 82, 40, 14},
};

// Where the scripts click, measured on the dialog as it opens: @drop (the
// combo box's button), @item (the list's second item when open), @caption
// (the dialog's caption) and @moved (40, 30) from it.
std::map<std::string, POINT> places;
bool measureOnly = false;

BOOL CALLBACK TestDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        for (const char* item : {"One", "Two", "Three", "Four"})
            SendDlgItemMessage(dlg, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        RECT combo, frame;
        GetWindowRect(GetDlgItem(dlg, comboId), &combo);
        GetWindowRect(dlg, &frame);
        const int line = combo.bottom - combo.top;
        places["@drop"] = POINT{static_cast<int16_t>(combo.right - 4), static_cast<int16_t>(combo.top + line / 2)};
        places["@item"] = POINT{static_cast<int16_t>(combo.left + 10), static_cast<int16_t>(combo.bottom + line)};
        places["@caption"] = POINT{static_cast<int16_t>((frame.left + frame.right) / 2),
                                   static_cast<int16_t>(frame.top + 8)};
        places["@moved"] = POINT{static_cast<int16_t>(places["@caption"].x + 40),
                                 static_cast<int16_t>(places["@caption"].y + 30)};
        if (measureOnly) EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == boxButtonId) MessageBox(dlg, "A box over the dialog.", "Box", MB_OKCANCEL);
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dlg, wParam);
        return TRUE;
    default: return FALSE;
    }
}

struct Script {
    const char* name;
    const char* events;  // an events file; @names stand for the places above
};

class Repaint : public testing::TestWithParam<Script> {
protected:
    // Runs the dialog on a 400 x 300 screen with the script, checking after
    // every step.
    repaint_check::CheckingBackend& Run(const std::string& script) {
        Install(platform::HeadlessScript{});
        measureOnly = true;
        DialogBox(platform::ProgramInstance, "TEST", 0, TestDialogProc);
        measureOnly = false;
        std::string text = script;
        for (const auto& [name, p] : places) {
            for (size_t at; (at = text.find(name)) != std::string::npos;)
                text.replace(at, name.size(), std::to_string(p.x) + " " + std::to_string(p.y));
        }
        platform::HeadlessScript parsed;
        std::string error;
        EXPECT_TRUE(platform::ParseEvents(text, "script", parsed, error)) << error;
        Install(parsed);
        testing::internal::CaptureStderr();  // the message boxes are told there
        DialogBox(platform::ProgramInstance, "TEST", 0, TestDialogProc);
        testing::internal::GetCapturedStderr();
        return *backend_;
    }

private:
    void Install(platform::HeadlessScript script) {
        platform::HeadlessOptions options;
        options.width = 400;
        options.height = 300;
        options.script = std::move(script);
        auto made = std::make_unique<repaint_check::CheckingBackend>(std::move(options));
        backend_ = made.get();
        platform::InstallBackend(std::move(made));
        platform::ResetPlatform();
    }

    dialog_test::TestDialog dialog_{items};
    repaint_check::CheckingBackend* backend_ = nullptr;
};

TEST_P(Repaint, LeavesTheScreenWholeAfterEveryStep) {
    repaint_check::CheckingBackend& run = Run(GetParam().events);
    EXPECT_EQ(run.faults(), "");
    // A check after every step, and one more after the dialog has gone.
    EXPECT_GE(run.checks(), 3);
    EXPECT_TRUE(platform::user::State().topLevel.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Repaint,
    testing::Values(
        Script{"ListOpenedAndClosedByClicks",
               "0.2 click @drop\n0.4 click @item\n0.6 click @drop\n0.8 click @drop\n"
               "1 key ESCAPE\n"},
        Script{"ListOpenedByKeysClosedByEnter",
               "0.2 click-id 23\n0.4 key alt+down\n0.6 key DOWN\n0.8 key RETURN\n"
               "1 key ESCAPE\n"},
        Script{"ListClosedByEscape", "0.2 click-id 23\n0.4 key alt+down\n0.6 key DOWN\n0.8 key ESCAPE\n1 key ESCAPE\n"},
        Script{"ListClosedByAClickOutside", "0.2 click @drop\n0.4 click 390 290\n0.6 key ESCAPE\n"},
        Script{"BoxOverTheDialog", "answer CANCEL\nanswer OK\n0.2 click-id 40\n0.6 key alt+x\n1 key ESCAPE\n"},
        Script{"SystemMenuOpenedAndClosed", "0.2 key alt+space\n0.4 key DOWN\n0.6 key ESCAPE\n0.8 key ESCAPE\n"},
        Script{"MovedByKeys",
               "0.2 key alt+space\n0.4 key m\n0.5 key LEFT\n0.6 key DOWN\n0.7 key DOWN\n"
               "0.8 key RETURN\n1 key ESCAPE\n"},
        Script{"MoveTakenBack",
               "0.2 key alt+space\n0.4 key m\n0.5 key RIGHT\n0.6 key DOWN\n0.8 key ESCAPE\n"
               "1 key ESCAPE\n"},
        Script{"MovedByTheCaption", "0.2 drag @caption @moved\n1 key ESCAPE\n"},
        Script{"FocusMovedUnderTheBox", "answer OK\n0.2 click-id 22\n0.4 click-id 40\n1 key ESCAPE\n"}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace

// Drawing through any context of a window touches only what of it shows: a
// fill of its whole client area through GetDC, BeginPaint or GetWindowDC
// leaves the windows above it, and what it clips, as they were.
namespace clipping {

LRESULT CALLBACK Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

struct ClipCase {
    const char* name;
    DWORD parentStyle;  // WS_CLIPCHILDREN or 0
    DWORD childStyle;   // WS_CLIPSIBLINGS or 0
    int through;        // 0 GetDC, 1 GetWindowDC, 2 BeginPaint
    // Which window is filled and where to look: the top window's pixel,
    // the child's, the lower sibling's under the upper one.
    bool topKept, childKept, siblingKept;
};

class Clipping : public testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, KeepsWhatLiesAboveOrIsClipped) {
    const ClipCase& c = GetParam();
    platform::HeadlessOptions options;
    options.width = 100;
    options.height = 80;
    platform::InstallBackend(std::make_unique<platform::HeadlessBackend>(options));
    platform::ResetPlatform();
    WNDCLASS wc{};
    wc.lpfnWndProc = Plain;
    wc.hInstance = platform::ProgramInstance;
    wc.lpszClassName = "Plain";
    ASSERT_NE(RegisterClass(&wc), 0);
    // A lower popup with two overlapping children, a popup above it.
    HWND lower = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE | c.parentStyle, 0, 0, 60, 60, 0, 0,
                              platform::ProgramInstance, nullptr);
    HWND first = CreateWindow("Plain", "", WS_CHILD | WS_VISIBLE | c.childStyle, 5, 5, 20, 20, lower, 0,
                              platform::ProgramInstance, nullptr);
    CreateWindow("Plain", "", WS_CHILD | WS_VISIBLE | c.childStyle, 15, 15, 20, 20, lower, 0, platform::ProgramInstance,
                 nullptr);
    HWND upper = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE, 40, 40, 40, 30, 0, 0, platform::ProgramInstance,
                              nullptr);
    ASSERT_TRUE(upper && first);
    SetWindowPos(lower, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ValidateRect(lower, nullptr);
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const RECT all{0, 0, 100, 100};
    // The screen is the desktop's colour; what a fill reaches turns white.
    auto fill = [&](HWND hwnd) {
        if (c.through == 2) {
            InvalidateRect(hwnd, nullptr, FALSE);
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            FillRect(dc, &all, white);
            EndPaint(hwnd, &ps);
            return;
        }
        HDC dc = c.through == 1 ? GetWindowDC(hwnd) : GetDC(hwnd);
        FillRect(dc, &all, white);
        ReleaseDC(hwnd, dc);
    };
    platform::Screen& screen = platform::TheBackend()->screen();
    auto kept = [&](int x, int y) { return screen.colourAt(x, y) != platform::Rgb{255, 255, 255}; };
    screen.paintBackdrop();
    fill(lower);
    EXPECT_EQ(kept(50, 50), c.topKept) << "the popup above";
    EXPECT_EQ(kept(10, 10), c.childKept) << "a child";
    EXPECT_FALSE(kept(2, 2)) << "the lower popup's own pixels";
    screen.paintBackdrop();
    fill(first);
    // The first child lies under the second, made after it.
    EXPECT_EQ(kept(20, 20), c.siblingKept) << "the sibling above";
    EXPECT_TRUE(kept(30, 30)) << "outside the child";
    EXPECT_FALSE(kept(7, 7)) << "the child's own pixels";
}

INSTANTIATE_TEST_SUITE_P(Styles, Clipping,
                         testing::Values(ClipCase{"GetDC", 0, 0, 0, true, false, false},
                                         ClipCase{"GetWindowDC", 0, 0, 1, true, false, false},
                                         ClipCase{"BeginPaint", 0, 0, 2, true, false, false},
                                         ClipCase{"ClipChildren", WS_CLIPCHILDREN, 0, 0, true, true, false},
                                         ClipCase{"ClipSiblings", 0, WS_CLIPSIBLINGS, 0, true, false, true},
                                         ClipCase{"BothWithBeginPaint", WS_CLIPCHILDREN, WS_CLIPSIBLINGS, 2, true, true,
                                                  true}),
                         [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

}  // namespace clipping
