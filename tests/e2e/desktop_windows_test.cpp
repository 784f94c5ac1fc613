// A dialog program on a real X screen: the installer's dialog is a window of
// the desktop at its own place and size, with the pixels the headless screen
// draws for it; its caption drags it, and its keys answer it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "e2e/pictures.h"
#include "e2e/x_server.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::RunResult;

const std::string installerPath = std::string(SELVANE_BUILD_DIR) + "/install";
// The installer ends with 1 however its dialog ends; Cancel has the focus
// first, so that Enter, Space and Escape all cancel it.
constexpr int installerEnds = 1;

class DesktopWindows : public testing::Test {
protected:
    void SetUp() override {
        SELVANE_E2E_X_SCREEN(x);
        ASSERT_TRUE(Installed({"xdotool", "xwd"}));
        display_ = x.display;
        program_ = std::make_unique<ChildProcess>(std::vector<std::string>{installerPath}, Environment(),
                                                  (windir_ / "program.log").string());
        ASSERT_TRUE(program_->started());
        ASSERT_TRUE(WaitForWindow(shown_));
    }

    void TearDown() override { program_.reset(); }

    test_support::EnvironmentChanges Environment() const { return ScreenEnvironment(display_, windir_.path()); }

    RunResult Tool(const std::string& program, const std::string& arguments) const {
        return e2e::Tool(Environment(), program, arguments);
    }

    // The program's one window on the screen, where it is now.
    ::testing::AssertionResult WaitForWindow(Geometry& g) {
        return e2e::WaitForWindow(Environment(), "^install$", *program_, nullptr, &g);
    }

    // The pixels inside the window once they have settled: two pictures
    // in a row the same.
    ::testing::AssertionResult Inside(const Geometry& g, Picture& picture) {
        Picture last;
        for (int tries = 0; tries < 20; ++tries) {
            if (auto r = Once(g, picture); !r) return r;
            if (tries > 0 && Difference(last, picture).empty()) return ::testing::AssertionSuccess();
            last = picture;
            std::this_thread::sleep_for(200ms);
        }
        return ::testing::AssertionFailure() << "the window's pixels did not settle";
    }

    ::testing::AssertionResult Once(const Geometry& g, Picture& picture) {
        Picture screen;
        if (auto r = Screenshot(Environment(), screen); !r) return r;
        picture.width = g.width;
        picture.height = g.height;
        picture.pixels.clear();
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x) picture.pixels.push_back(screen.at(x, y));
        return ::testing::AssertionSuccess();
    }

    TempDirectory windir_{"desktop"};
    std::string display_;
    std::unique_ptr<ChildProcess> program_;
    Geometry shown_;
};

TEST_F(DesktopWindows, TheDialogIsAWindowOfItsOwnSizeInTheMiddleOfTheScreen) {
    // The installer's dialog centres itself on the 1024 x 768 screen, the
    // desktop around it untouched.
    EXPECT_GT(shown_.width, 100);
    EXPECT_LT(shown_.width, 1024);
    EXPECT_NEAR(shown_.x, (1024 - shown_.width) / 2, 2);
    EXPECT_NEAR(shown_.y, (768 - shown_.height) / 2, 2);
}

// The same dialog drawn headless on a screen of the X screen's size stands
// at the same place, pixel for pixel the same as the window on X.
TEST_F(DesktopWindows, HasThePixelsOfTheHeadlessScreen) {
    Picture shown;
    ASSERT_TRUE(Inside(shown_, shown));
    const std::string snapshot = (windir_ / "headless.png").string();
    const RunResult r = test_support::RunProgram({installerPath, "--headless=1024x768", "--run-for=2",
                                                  "--snapshot=" + snapshot},
                                                 {.environment = {{"WINDIR", windir_.string()}}, .timeout = toolLimit});
    ASSERT_TRUE(r.exitCode.has_value()) << r.describe() << ": " << r.err;
    Picture screen;
    std::string error;
    ASSERT_TRUE(ReadPng(snapshot, screen, error)) << error;
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    Picture headless{shown_.width, shown_.height, {}};
    for (int y = shown_.y; y < shown_.y + shown_.height; ++y)
        for (int x = shown_.x; x < shown_.x + shown_.width; ++x) headless.pixels.push_back(screen.at(x, y));
    EXPECT_EQ(Difference(headless, shown), "");
}

TEST_F(DesktopWindows, DraggingTheCaptionMovesTheWindowAndItsPixels) {
    Picture before;
    ASSERT_TRUE(Inside(shown_, before));
    const int x = shown_.x + shown_.width / 2, y = shown_.y + 8;
    ASSERT_TRUE(
        Tool("xdotool", "mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1").succeeded());
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(Tool("xdotool", "mousemove " + std::to_string(x - 40) + " " + std::to_string(y + 30)).succeeded());
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(Tool("xdotool", "mousemove " + std::to_string(x - 100) + " " + std::to_string(y + 60)).succeeded());
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(Tool("xdotool", "mouseup 1").succeeded());
    std::this_thread::sleep_for(500ms);
    Geometry moved;
    ASSERT_TRUE(WaitForWindow(moved));
    EXPECT_EQ(moved.x, shown_.x - 100);
    EXPECT_EQ(moved.y, shown_.y + 60);
    Picture after;
    ASSERT_TRUE(Inside(moved, after));
    EXPECT_EQ(Difference(before, after), "");
    // The box still answers, where it is now.
    ASSERT_TRUE(Tool("xdotool", "key Return").succeeded());
    EXPECT_EQ(program_->waitForExit(5000ms), installerEnds);
}

// Enter and Space press the button that has the focus (Cancel), Escape
// cancels: each ends the dialog, and the program.
class DesktopWindowsKeys : public DesktopWindows, public testing::WithParamInterface<const char*> {};

TEST_P(DesktopWindowsKeys, AnswerTheBox) {
    const std::string over = std::to_string(shown_.x + shown_.width / 2) + " " +
                             std::to_string(shown_.y + shown_.height / 2);
    ASSERT_TRUE(Tool("xdotool", "mousemove " + over).succeeded());
    ASSERT_TRUE(Tool("xdotool", std::string("key ") + GetParam()).succeeded());
    EXPECT_EQ(program_->waitForExit(5000ms), installerEnds);
}

INSTANTIATE_TEST_SUITE_P(Keys, DesktopWindowsKeys, testing::Values("Return", "space", "Escape"));

}  // namespace
}  // namespace e2e
