// Moving a window as Windows 3.1 does: the system menu's Move, or a drag of
// the caption, shows a dotted outline of the window that the arrow keys and
// the mouse move; the window itself moves once, on Enter or the button's
// release, and Escape drops the outline with the window where it was.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <windows.h>

#include "backend/headless/events.h"
#include "start/start.h"
#include "support/repaint_check.h"
#include "user/state.h"

namespace {

using platform::ScreenRect;

// What the user sees at each step: where the window is, and its outline.
struct Seen {
    ScreenRect window;
    bool outline = false;
    ScreenRect outlineRect;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* out) {
    auto rect = [&](const ScreenRect& r) {
        *out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    };
    *out << "window ";
    rect(s.window);
    if (s.outline) {
        *out << " outline ";
        rect(s.outlineRect);
    }
}

HWND moved = 0;

class Watching : public repaint_check::CheckingBackend {
public:
    using CheckingBackend::CheckingBackend;
    bool waitForInput(uint32_t timeoutMs) override {
        if (timeoutMs != 1 && moved && IsWindow(moved)) {
            Seen s;
            RECT r;
            GetWindowRect(moved, &r);
            s.window = ScreenRect{r.left, r.top, r.right, r.bottom};
            s.outline = platform::user::MoveOutlineShown(s.outlineRect);
            if (!s.outline) s.outlineRect = ScreenRect{};
            if (steps.empty() || !(steps.back() == s)) steps.push_back(s);
        }
        return CheckingBackend::waitForInput(timeoutMs);
    }
    std::vector<Seen> steps;
};

LRESULT CALLBACK Plain(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A captioned window at (50, 40), 120 x 80, on a 300 x 200 screen, with
// this script; what was seen at each step.
Watching& RunMovable(const std::string& events) {
    platform::HeadlessOptions options;
    options.width = 300;
    options.height = 200;
    std::string error;
    EXPECT_TRUE(platform::ParseEvents(events, "script", options.script, error)) << error;
    auto made = std::make_unique<Watching>(std::move(options));
    Watching& backend = *made;
    platform::InstallBackend(std::move(made));
    platform::ResetPlatform();
    WNDCLASS wc{};
    wc.lpfnWndProc = Plain;
    wc.hInstance = platform::ProgramInstance;
    wc.lpszClassName = "Movable";
    EXPECT_NE(RegisterClass(&wc), 0);
    moved = CreateWindow("Movable", "Move me", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 40, 120, 80, 0, 0,
                         platform::ProgramInstance, nullptr);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return backend;
}

constexpr ScreenRect home{50, 40, 170, 120};

ScreenRect By(const ScreenRect& r, int dx, int dy) {
    return ScreenRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

TEST(Move, TheKeysMoveTheOutlineAndEnterTheWindow) {
    Watching& run = RunMovable(
        "0.2 key alt+space\n0.4 key m\n0.5 key RIGHT\n0.6 key RIGHT\n0.7 key DOWN\n0.8 key RETURN\n");
    const std::vector<Seen> expected{
        {home, false, {}},
        {home, true, home},            // Move: the outline, on the window
        {home, true, By(home, 8, 0)},  // the arrows move the outline alone
        {home, true, By(home, 16, 0)},
        {home, true, By(home, 16, 8)},
        {By(home, 16, 8), false, {}},  // Enter: the window, once
    };
    // The system menu, open, looks the same as the start.
    EXPECT_EQ(run.steps, expected);
    EXPECT_EQ(run.faults(), "");
}

TEST(Move, EscapeDropsTheOutlineAndLeavesTheWindow) {
    Watching& run = RunMovable("0.2 key alt+space\n0.4 key m\n0.5 key LEFT\n0.6 key UP\n0.8 key ESCAPE\n");
    ASSERT_FALSE(run.steps.empty());
    EXPECT_EQ(run.steps.back(), (Seen{home, false, {}}));
    for (const Seen& s : run.steps) EXPECT_EQ(s.window, home);
    EXPECT_EQ(run.faults(), "");
}

TEST(Move, ADragOfTheCaptionMovesTheWindowOnRelease) {
    // The caption lies at the window's top; the drag goes 40 right, 30 down.
    Watching& run = RunMovable("0.2 drag 110 45 150 75\n");
    ASSERT_FALSE(run.steps.empty());
    bool outlineSeen = false;
    for (const Seen& s : run.steps) {
        if (s.outline) {
            outlineSeen = true;
            EXPECT_EQ(s.window, home) << "the window waits for the release";
        }
    }
    EXPECT_TRUE(outlineSeen);
    EXPECT_EQ(run.steps.back(), (Seen{By(home, 40, 30), false, {}}));
    EXPECT_EQ(run.faults(), "");
}

TEST(Move, ManyArrowPressesLeaveNothingBehind) {
    std::string events = "0.2 key alt+space\n0.3 key m\n";
    for (int i = 0; i < 200; ++i)
        events += std::to_string(0.4 + i * 0.01).substr(0, 5) + " key " + (i % 3 ? "RIGHT" : "DOWN") + "\n";
    events += "3 key RETURN\n3.5 key alt+space\n3.6 key m\n3.7 key LEFT\n3.8 key ESCAPE\n";
    Watching& run = RunMovable(events);
    EXPECT_EQ(run.faults(), "");
    ASSERT_FALSE(run.steps.empty());
    EXPECT_FALSE(run.steps.back().outline);
}

}  // namespace
