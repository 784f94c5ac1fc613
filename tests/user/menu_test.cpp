// Pop-up menus and the system menu: Alt+Space and the system-menu box open
// it, the keys and the mouse choose in it, Move moves the window by the
// keys, a double click on the box closes the window; and the menu as it
// stands on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "backend/headless/events.h"
#include "backend/headless/png_capture.h"
#include "user/controls.h"
#include "user/state.h"
#include "user/user_fixture.h"

namespace {

using platform::Rgb;

constexpr Rgb white{255, 255, 255}, black{0, 0, 0}, highlight{0, 0, 128};
constexpr int windowX = 40, windowY = 30;

// Where the test clicks: the system-menu box, and the middle of the
// menu's items below it.
struct Places {
    POINT box{};
    POINT item[2]{};
};

class SystemMenu : public user_test::UserTest {
protected:
    void SetUp() override {}

    HWND Open() {
        HWND w = CreateWindow(user_test::recorderClass, "Title", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, windowX, windowY,
                              200, 120, 0, 0, platform::ProgramInstance, nullptr);
        EXPECT_NE(w, 0);
        SetActiveWindow(w);
        return w;
    }

    Places Measure() {
        Start(user_test::ScreenOf(320, 240));
        HWND w = Open();
        const platform::ScreenRect box = platform::user::SystemBoxOnScreen(*platform::user::WindowOf(w));
        Places p;
        p.box = POINT{static_cast<int16_t>((box.left + box.right) / 2),
                      static_cast<int16_t>((box.top + box.bottom) / 2)};
        for (int i = 0; i < 2; ++i)
            p.item[i] = POINT{static_cast<int16_t>(box.left + 30), static_cast<int16_t>(box.bottom + 2 + 18 * i + 9)};
        return p;
    }

    // Runs the window under the script until the script is over; the
    // window's last place, or nothing once it is closed.
    std::optional<POINT> Run(const std::string& script) {
        platform::HeadlessOptions options = user_test::ScreenOf(320, 240);
        std::string error;
        EXPECT_TRUE(platform::ParseEvents(script, "script", options.script, error)) << error;
        options.runForMs = 3000;
        Start(options);
        HWND w = Open();
        RECT last{};
        GetWindowRect(w, &last);
        MSG msg;
        while (IsWindow(w) && GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (IsWindow(w)) GetWindowRect(w, &last);
        }
        if (!IsWindow(w)) return std::nullopt;
        return POINT{last.left, last.top};
    }

    static std::string At(double time, const std::string& what) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", time);
        return std::string(seconds) + " " + what + "\n";
    }
    static std::string Click(double time, POINT p) {
        return At(time, "click " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
};

TEST_F(SystemMenu, KeysAndTheMouseChooseInIt) {
    const Places p = Measure();
    struct Case {
        const char* name;
        std::string script;
        bool closed;
        int dx = 0, dy = 0;  // where the window went
    };
    const Case cases[] = {
        {"Alt+Space, Escape", At(0.1, "key alt+space") + At(0.3, "key ESCAPE"), false},
        {"Alt+Space, Down, Enter: Close", At(0.1, "key alt+space") + At(0.2, "key DOWN") + At(0.3, "key RETURN"), true},
        {"Alt+Space, C", At(0.1, "key alt+space") + At(0.2, "key c"), true},
        {"Alt+Space, Up goes round to Close", At(0.1, "key alt+space") + At(0.2, "key UP") + At(0.3, "key RETURN"),
         true},
        {"Move by the arrows",
         At(0.1, "key alt+space") + At(0.2, "key m") + At(0.3, "key RIGHT") + At(0.4, "key RIGHT") +
             At(0.5, "key DOWN") + At(0.6, "key RETURN"),
         false, 16, 8},
        {"Escape puts a move back",
         At(0.1, "key alt+space") + At(0.2, "key RETURN") + At(0.3, "key LEFT") + At(0.4, "key ESCAPE"), false},
        {"A double click on the box", Click(0.1, p.box) + Click(0.3, p.box), true},
        {"The box, then Close", Click(0.1, p.box) + Click(1.0, p.item[1]), true},
        {"The box twice, slowly, closes only the menu", Click(0.1, p.box) + Click(1.0, p.box), false},
        {"The box, then a click elsewhere", Click(0.1, p.box) + Click(1.0, POINT{300, 220}), false},
        {"The box, then Move and the arrows",
         Click(0.1, p.box) + Click(1.0, p.item[0]) + At(1.2, "key UP") + At(1.3, "key RETURN"), false, 0, -8},
        {"Alt+F4 still closes", At(0.1, "key alt+F4"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<POINT> place = Run(c.script);
        EXPECT_EQ(!place, c.closed);
        if (place) {
            EXPECT_EQ(place->x, windowX + c.dx);
            EXPECT_EQ(place->y, windowY + c.dy);
        }
    }
}

// Opened by the keys, the menu stands below the box with its first item,
// Move, highlighted and Close, with its key at the right, black on white.
TEST_F(SystemMenu, IsDrawnAsAMenuOfItsOwnBelowTheBox) {
    const Places p = Measure();
    platform::HeadlessOptions options = user_test::ScreenOf(320, 240);
    std::string error;
    ASSERT_TRUE(
        platform::ParseEvents(At(0.1, "key alt+space") + At(1.0, "key ESCAPE"), "script", options.script, error));
    options.runForMs = 2000;
    Start(options);
    HWND w = Open();
    std::vector<HWND> menus;
    RECT shown{};
    int highlighted = 0, whiteInClose = 0, blackInClose = 0;
    // At 0.5 s, with the menu up, a timer looks at the screen.
    SetTimer(w, 1, 500, nullptr);
    user_test::answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_TIMER) return std::nullopt;
        KillTimer(w, 1);
        for (HWND h : platform::user::State().topLevel) {
            const platform::user::Window* m = platform::user::WindowOf(h);
            if (m && m->cls && m->cls->name == "#32768" && IsWindowVisible(h)) menus.push_back(h);
        }
        if (menus.size() != 1) return 0;
        GetWindowRect(menus[0], &shown);
        const platform::Screen& screen = backend().screen();
        if (const char* dir = std::getenv("SELVANE_SHOTS")) {
            std::string why;
            EXPECT_TRUE(platform::WriteScreenPng(screen, std::string(dir) + "/system-menu.png", why)) << why;
        }
        for (int x = shown.left + 2; x < shown.right - 2; ++x) {
            highlighted += screen.colourAt(x, p.item[0].y) == highlight;
            for (int y = p.item[1].y - 6; y <= p.item[1].y + 6; ++y) {
                whiteInClose += screen.colourAt(x, y) == white;
                blackInClose += screen.colourAt(x, y) == black;
            }
        }
        return 0;
    };
    MSG msg;
    while (IsWindow(w) && GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_LE(std::abs(shown.left - (p.box.x - 9)), 9);
    EXPECT_GT(shown.top, p.box.y);
    EXPECT_GE(shown.right - shown.left, 120);
    EXPECT_GT(highlighted, 60);
    EXPECT_GT(whiteInClose, 500);
    EXPECT_GT(blackInClose, 40);  // "Close" and "Alt+F4"
    EXPECT_TRUE(IsWindow(w));
}

}  // namespace
