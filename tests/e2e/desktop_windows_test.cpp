// A dialog program on a real X screen: the installer's dialog is a window of
// the desktop at its own place and size, with the pixels the headless screen
// draws for it; its caption drags it, and its keys answer it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "e2e/pictures.h"
#include "e2e/x_server.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::RunResult;

const std::string installerPath = std::string(SELVANE_BUILD_DIR) + "/install";
// The installer ends with 1 however its dialog ends; Cancel has the focus
// first, so that Enter, Space and Escape all cancel it.
constexpr int installerEnds = 1;
constexpr auto toolLimit = 30s;
constexpr auto windowLimit = 20s;

struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

class DesktopWindows : public testing::Test {
protected:
    void SetUp() override {
        SELVANE_E2E_X_SCREEN(x);
        for (const char* tool : {"xdotool", "xwd"})
            ASSERT_TRUE(test_support::HaveProgram(tool)) << tool << " is not installed";
        display_ = x.display;
        windir_ = (fs::temp_directory_path() / ("selvane-e2e-desktop-" + std::to_string(getpid()))).string();
        fs::create_directories(windir_);
        program_ = std::make_unique<ChildProcess>(std::vector<std::string>{installerPath}, Environment(),
                                                  windir_ + "/program.log");
        ASSERT_TRUE(program_->started());
        ASSERT_TRUE(WaitForWindow(shown_));
    }

    void TearDown() override {
        program_.reset();
        std::error_code ec;
        fs::remove_all(windir_, ec);
    }

    test_support::EnvironmentChanges Environment() const { return {{"DISPLAY", display_}, {"WINDIR", windir_}}; }

    RunResult Tool(const std::string& program, const std::string& arguments) const {
        std::vector<std::string> argv{program};
        std::istringstream words(arguments);
        for (std::string word; words >> word;) argv.push_back(word);
        return test_support::RunProgram(argv, {.environment = Environment(), .timeout = toolLimit});
    }

    // The program's one window on the screen, where it is now.
    ::testing::AssertionResult WaitForWindow(Geometry& g) {
        const auto deadline = std::chrono::steady_clock::now() + windowLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            const RunResult r =
                Tool("xdotool", "search --onlyvisible --name ^install$ getwindowgeometry --shell %@");
            std::istringstream lines(r.out);
            Geometry found;
            for (std::string line; std::getline(lines, line);) {
                const auto eq = line.find('=');
                if (eq == std::string::npos) continue;
                const std::string key = line.substr(0, eq);
                const int value = std::atoi(line.c_str() + eq + 1);
                if (key == "X") found.x = value;
                if (key == "Y") found.y = value;
                if (key == "WIDTH") found.width = value;
                if (key == "HEIGHT") found.height = value;
            }
            if (r.succeeded() && found.width > 0) {
                std::this_thread::sleep_for(300ms);
                g = found;
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(50ms);
        }
        return ::testing::AssertionFailure() << "no window showed within " << windowLimit.count() << " s";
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
        const RunResult r = Tool("xwd", "-root -silent");
        Picture screen;
        std::string error = r.describe() + ": " + r.err;
        if (!r.succeeded() || !ParseXwd(r.out, screen, error)) return ::testing::AssertionFailure() << error;
        picture.width = g.width;
        picture.height = g.height;
        picture.pixels.clear();
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x) picture.pixels.push_back(screen.at(x, y));
        return ::testing::AssertionSuccess();
    }

    std::string display_, windir_;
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
    const std::string snapshot = windir_ + "/headless.png";
    const RunResult r = test_support::RunProgram(
        {installerPath, "--headless=1024x768", "--run-for=2", "--snapshot=" + snapshot},
        {.environment = {{"WINDIR", windir_}}, .timeout = toolLimit});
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
    ASSERT_TRUE(Tool("xdotool", "mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1").succeeded());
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
    const std::string over = std::to_string(shown_.x + shown_.width / 2) + " " + std::to_string(shown_.y + shown_.height / 2);
    ASSERT_TRUE(Tool("xdotool", "mousemove " + over).succeeded());
    ASSERT_TRUE(Tool("xdotool", std::string("key ") + GetParam()).succeeded());
    EXPECT_EQ(program_->waitForExit(5000ms), installerEnds);
}

INSTANTIATE_TEST_SUITE_P(Keys, DesktopWindowsKeys, testing::Values("Return", "space", "Escape"));

}  // namespace
}  // namespace e2e
