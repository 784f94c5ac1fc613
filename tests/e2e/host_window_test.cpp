// The saver in the host window, as a screen saver daemon runs it: drawing
// into a window that the daemon made and names by its id, at that window's
// size, following its resizes, leaving the input to the daemon and ending
// on SIGTERM.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "e2e/pictures.h"
#include "e2e/x_server.h"
#include "e2e/x_window.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::RunResult;

class HostWindowTest : public testing::Test {
protected:
    void SetUp() override {
#if !defined(SELVANE_HAVE_SDL) || !defined(SELVANE_E2E_XLIB)
        GTEST_SKIP() << "this build has no real-screen backend on X (libsdl2-dev, libx11-dev)";
#else
        SELVANE_E2E_X_SCREEN(x);
        ASSERT_TRUE(Installed({"xwd"}));
        display_ = x.display;
        fs::create_directories(dir_ / "run");
        fs::permissions(dir_ / "run", fs::perms::owner_all);
        // The first picture stays on the screen, in colours without black,
        // so that a part not drawn yet (black, the window's background)
        // tells from one drawn.
        std::ofstream(dir_ / "control.ini") << "[ScreenSaver.Selvane]\nTimeOnScreen=0\nSpecialEffects=0\n"
                                               "FixedPalette=1\nPaletteIndex=1\nPalette1=BLUE WHITE\n";
#endif
    }
    void TearDown() override { ShowLogOnFailure("the saver", dir_ / "saver.log"); }

    test_support::EnvironmentChanges Environment() const {
        test_support::EnvironmentChanges environment = ScreenEnvironment(display_, dir_.path());
        environment["XDG_RUNTIME_DIR"] = (dir_ / "run").string();
        return environment;
    }

    std::unique_ptr<ChildProcess> StartSaver(const std::vector<std::string>& options) {
        std::vector<std::string> argv{saverPath, std::string("--start-time=") + startTime};
        argv.insert(argv.end(), options.begin(), options.end());
        auto saver = std::make_unique<ChildProcess>(argv, Environment(), (dir_ / "saver.log").string());
        EXPECT_TRUE(saver->started());
        return saver;
    }

    ::testing::AssertionResult WindowPicture(const std::string& id, Picture& picture) {
        return Screenshot(Environment(), picture, id);
    }

    // The headless run's finished first picture at this size.
    ::testing::AssertionResult HeadlessPicture(int width, int height, Picture& picture) {
        return e2e::HeadlessPicture(dir_.path(), width, height, picture);
    }

    // Waits until the window shows `expected`.
    ::testing::AssertionResult Shows(ChildProcess& saver, const std::string& id, const Picture& expected) {
        if (auto shown = ComesToShow(
                expected, [&](Picture& p) { return WindowPicture(id, p); }, saver);
            !shown)
            return ::testing::AssertionFailure() << "window " << id << ": " << shown.message();
        return ::testing::AssertionSuccess();
    }

    TempDirectory dir_{"daemon-window"};
    std::string display_;
};

#ifdef SELVANE_E2E_XLIB

// Two windows, as a daemon has one for each monitor: a copy in each, each
// showing the headless picture of its window's size, untouched by input,
// and each ending with 0 on SIGTERM, leaving no lock behind.
TEST_F(HostWindowTest, EachCopyShowsTheHeadlessPictureInItsWindowAndEndsOnSigterm) {
    TestWindow first(display_, 10, 10, 320, 240), second(display_, 400, 300, 200, 150);
    ASSERT_TRUE(first.made() && second.made()) << "no window can be made on " << display_;
    Picture expectedFirst, expectedSecond;
    ASSERT_TRUE(HeadlessPicture(320, 240, expectedFirst));
    ASSERT_TRUE(HeadlessPicture(200, 150, expectedSecond));

    auto one = StartSaver({"--window-id", first.id()});
    auto two = StartSaver({"--window-id=" + second.id()});
    EXPECT_TRUE(Shows(*one, first.id(), expectedFirst));
    EXPECT_TRUE(Shows(*two, second.id(), expectedSecond));

    // The input is the daemon's: keys and moves end neither copy.
    Tool(Environment(), "xdotool", "mousemove_relative -- 40 30 key a");
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(one->running() && two->running()) << "input ended a copy in a daemon's window";
    // Nor did either copy map a window of its own.
    const RunResult own = Tool(Environment(), "xdotool", "search --onlyvisible --name ^selvane");
    EXPECT_EQ(own.out, "") << "a copy mapped a window of its own";

    for (ChildProcess* saver : {one.get(), two.get()}) {
        saver->stop();
        EXPECT_FALSE(saver->signalled()) << "SIGTERM killed the copy instead of ending it";
        EXPECT_EQ(saver->waitForExit(0ms), std::optional<int>(0));
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "run")) << "a copy left a file in the run-time directory";
}

// A window that grows is drawn at its new size: its new part is covered.
TEST_F(HostWindowTest, AResizedWindowIsDrawnAtItsNewSize) {
    TestWindow window(display_, 20, 20, 160, 120);
    ASSERT_TRUE(window.made());
    Picture expected;
    ASSERT_TRUE(HeadlessPicture(160, 120, expected));
    auto saver = StartSaver({"--window-id", window.id()});
    ASSERT_TRUE(Shows(*saver, window.id(), expected));

    window.resize(300, 220);
    // The part beyond the old size starts black, as the window's background.
    bool covered = false;
    const auto deadline = std::chrono::steady_clock::now() + pictureLimit;
    while (!covered && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(saver->running()) << "the saver ended when its window was resized";
        std::this_thread::sleep_for(200ms);
        Picture shown;
        ASSERT_TRUE(WindowPicture(window.id(), shown));
        ASSERT_EQ(shown.width, 300);
        size_t black = 0;
        for (int y = 120; y < shown.height; ++y)
            for (int x = 160; x < shown.width; ++x) black += shown.at(x, y) == 0;
        covered = black < 50;
    }
    EXPECT_TRUE(covered) << "the window's new part was not drawn";
    saver->stop();
    EXPECT_EQ(saver->waitForExit(0ms), std::optional<int>(0));
}

// The daemon's window keeps to the pace of a 60 Hz display: moving clouds
// scroll at 60 steps a second there too, not as fast as the processor can.
TEST_F(HostWindowTest, TheWindowIsPacedAt60Hz) {
    TestWindow window(display_, 20, 20, 160, 120);
    ASSERT_TRUE(window.made());
    std::ofstream(dir_ / "control.ini") << "[ScreenSaver.Selvane]\nSpecialEffects=1\n";
    test_support::EnvironmentChanges environment = Environment();
    environment["SELVANE_SDL_REPORT"] = "1";
    ChildProcess saver({saverPath, "--window-id", window.id()}, environment, (dir_ / "saver.log").string());
    ASSERT_TRUE(saver.started());
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + pictureLimit;
    while (report.find("pacing") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        report = ReadFileBytes(dir_ / "saver.log");
    }
    EXPECT_NE(report.find("pacing 60 Hz"), std::string::npos) << report;
    saver.stop();
    EXPECT_EQ(saver.waitForExit(0ms), std::optional<int>(0));
}

// A window resized past the largest screen the saver can have ends it
// with 1 and the reason, not as a run that went well.
TEST_F(HostWindowTest, AWindowGrownPastTheLargestScreenEndsWithOne) {
    TestWindow window(display_, 20, 20, 160, 120);
    ASSERT_TRUE(window.made());
    auto saver = StartSaver({"--window-id", window.id()});
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(saver->running());
    window.resize(32767, 32767);
    const std::optional<int> code = saver->waitForExit(pictureLimit);
    ASSERT_TRUE(code.has_value()) << "the saver went on in a window larger than any screen";
    EXPECT_EQ(*code, 1);
    EXPECT_NE(ReadFileBytes(dir_ / "saver.log").find("16384"), std::string::npos) << ReadFileBytes(dir_ / "saver.log");
}

#endif

struct WrongId {
    const char* id;
    const char* said;
};

class BadWindowId : public HostWindowTest, public testing::WithParamInterface<WrongId> {};

TEST_P(BadWindowId, EndsWithOneAndSaysWhy) {
    const WrongId bad = GetParam();
    const RunResult r = test_support::RunProgram({saverPath, "--window-id", bad.id},
                                                 {.environment = Environment(), .timeout = toolLimit});
    EXPECT_EQ(r.exitCode, std::optional<int>(1)) << r.describe();
    EXPECT_NE(r.err.find(bad.said), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Ids, BadWindowId,
                         testing::Values(WrongId{"0x12zz", "is not a window's id"},
                                         WrongId{"-5", "is not a window's id"}, WrongId{"0", "is not a window's id"},
                                         WrongId{"0x1ffffff0", "there is no window 0x1ffffff0"}));

}  // namespace
}  // namespace e2e
