// The settings dialog on a real X screen stays whole: after the same steps
// that open and close its list, bring a box over it or drag it by its
// caption, the dialog's window shows the pixels that the headless run of
// the same steps shows there (where the repaint check holds after every
// step).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/pictures.h"
#include "e2e/x_server.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;

// A key, or a drag of the dialog's caption by (dx, dy).
struct Step {
    const char* x;         // the key as xdotool names it; null: the drag
    const char* headless;  // as the events file does; null: none (a box the headless run answers itself)
    int dx = 0, dy = 0;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
    bool readOnlyIni = false;  // OK then brings a box: the settings cannot be saved
};

std::string Seconds(int ms) { return std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1); }

class DialogOnTheRealScreen : public testing::TestWithParam<Script> {};

TEST_P(DialogOnTheRealScreen, ShowsWhatTheHeadlessRunShows) {
    SELVANE_E2E_X_SCREEN(x);
    ASSERT_TRUE(Installed({"xdotool", "xwd"}));
    const Script& s = GetParam();
    const TempDirectory windir("dialog-repaint");
    auto prepare = [&](const std::string& dir) {
        std::filesystem::create_directories(dir);
        if (!s.readOnlyIni) return;
        const std::string ini = dir + "/control.ini";
        std::ofstream(ini) << "[ScreenSaver.Selvane]\nTimeOnScreen=3\n";
        ::chmod(ini.c_str(), 0444);
    };
    const std::string headlessDir = (windir / "headless").string(), xDir = (windir / "x").string();
    prepare(headlessDir);
    prepare(xDir);

    // The steps on the X screen, one every 0.3 s.
    const test_support::EnvironmentChanges environment = ScreenEnvironment(x.display, xDir);
    ChildProcess dialog({saverPath, "/c", std::string("--start-time=") + startTime}, environment,
                        (windir / "dialog.log").string());
    ASSERT_TRUE(dialog.started());
    Geometry start;
    ASSERT_TRUE(WaitForWindow(environment, "^selvane\\.scr$", dialog, nullptr, &start))
        << "the settings dialog did not show";
    // A point of the caption, right of the system-menu box.
    const int grabX = start.x + start.width / 2, grabY = start.y + 8;
    std::this_thread::sleep_for(2s);
    for (const Step& step : s.steps) {
        if (step.x) {
            ASSERT_TRUE(Succeeded(Tool(environment, "xdotool", std::string("key ") + step.x)));
        } else {
            const std::string to = std::to_string(grabX + step.dx) + " " + std::to_string(grabY + step.dy);
            ASSERT_TRUE(
                Succeeded(Tool(environment, "xdotool",
                               "mousemove " + std::to_string(grabX) + " " + std::to_string(grabY) + " mousedown 1")));
            std::this_thread::sleep_for(200ms);
            ASSERT_TRUE(Succeeded(Tool(environment, "xdotool", "mousemove " + to)));
            std::this_thread::sleep_for(200ms);
            ASSERT_TRUE(Succeeded(Tool(environment, "xdotool", "mouseup 1")));
        }
        std::this_thread::sleep_for(300ms);
    }
    Geometry g;
    const bool stillThere = WaitForWindow(environment, "^selvane\\.scr$", dialog, nullptr, &g);
    if (!stillThere) ShowLogOnFailure("the dialog", windir / "dialog.log");
    ASSERT_TRUE(stillThere);

    // The headless run of the same steps, its picture at the end.
    std::string events;
    int atMs = 2000;
    for (const Step& step : s.steps) {
        if (step.x && step.headless) events += Seconds(atMs) + " key " + step.headless + "\n";
        if (!step.x)
            events += Seconds(atMs) + " drag " + std::to_string(grabX) + " " + std::to_string(grabY) + " " +
                      std::to_string(grabX + step.dx) + " " + std::to_string(grabY + step.dy) + "\n";
        atMs += 500;
    }
    std::ofstream(windir / "events.txt") << events;
    const std::string png = (windir / "headless.png").string();
    const test_support::RunResult headless = test_support::RunProgram(
        {saverPath, "/c", "--headless=1024x768", std::string("--start-time=") + startTime,
         "--events=" + (windir / "events.txt").string(), "--run-for=" + Seconds(atMs + 1000), "--snapshot=" + png},
        {.environment = {{"WINDIR", headlessDir}}, .timeout = pictureLimit});
    ASSERT_TRUE(headless.exitCode.has_value()) << headless.describe() << ": " << headless.err;
    Picture screen;
    std::string error;
    ASSERT_TRUE(ReadPng(png, screen, error)) << error << "\n" << headless.err;
    ASSERT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.width <= screen.width && g.y + g.height <= screen.height);
    Picture expected{g.width, g.height, {}};
    for (int y = g.y; y < g.y + g.height; ++y)
        for (int px = g.x; px < g.x + g.width; ++px) expected.pixels.push_back(screen.at(px, y));

    Picture shown;
    EXPECT_TRUE(ComesToShow(
        expected,
        [&](Picture& p) {
            Picture all;
            if (auto r = Screenshot(environment, all); !r) return r;
            p = Picture{g.width, g.height, {}};
            for (int y = g.y; y < g.y + g.height; ++y)
                for (int px = g.x; px < g.x + g.width; ++px) p.pixels.push_back(all.at(px, y));
            return ::testing::AssertionSuccess();
        },
        dialog, &shown))
        << Difference(expected, shown) << " (the window went from (" << start.x << ", " << start.y << ") to (" << g.x
        << ", " << g.y << "))";
    ASSERT_TRUE(Succeeded(Tool(environment, "xdotool", "key Escape")));
    EXPECT_TRUE(dialog.waitForExit(10s).has_value());
    if (HasFailure()) ShowLogOnFailure("the dialog", windir / "dialog.log");
}

// From the seconds field: Alt+Y chooses the psychedelic colours, Alt+A
// goes to the delay's scroll bar, Tab to the combo box.
std::vector<Step> ToTheCombo(std::vector<Step> then) {
    std::vector<Step> steps = {{"alt+y", "alt+y"}, {"alt+a", "alt+a"}, {"Tab", "TAB"}};
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, DialogOnTheRealScreen,
    testing::Values(
        Script{"ListClosedByEnter", ToTheCombo({{"alt+Down", "alt+down"}, {"Down", "DOWN"}, {"Return", "RETURN"}})},
        Script{"ListClosedByEscape", ToTheCombo({{"alt+Down", "alt+down"}, {"Down", "DOWN"}, {"Escape", "ESCAPE"}})},
        Script{"BoxOverTheDialog", {{"Return", "RETURN"}, {"Return", nullptr}}, true},
        Script{"MovedByTheCaption", {{nullptr, nullptr, 120, 70}, {"alt+y", "alt+y"}}}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
