// The installer on a real X screen: its dialog in the middle of the screen,
// "Continue" clicked with the mouse, and the saver copied byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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
using test_support::HaveProgram;
using test_support::RunProgram;

const std::string installPath = std::string(SELVANE_BUILD_DIR) + "/install";
// "Continue" lies this far from the middle of the centred dialog, in the
// pixels of the System font at 96 DPI.
constexpr int continueFromCentreX = 94, continueFromCentreY = 53;

TEST(InstallOnTheRealScreen, ContinueCopiesTheSaver) {
    SELVANE_E2E_X_SCREEN(x);
    ASSERT_TRUE(HaveProgram("xdotool")) << "xdotool is not installed";
    ASSERT_TRUE(fs::exists(installPath) && fs::exists(saverPath)) << "the installer or the saver is not built";

    const fs::path root = fs::temp_directory_path() / ("selvane-e2e-install-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "windows");
    fs::create_directories(root / "current");
    fs::copy_file(saverPath, root / "current" / "selvane.scr");
    const test_support::EnvironmentChanges environment{{"DISPLAY", x.display},
                                                       {"WINDIR", (root / "windows").string()}};
    const auto Xdotool = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        return RunProgram(arguments, {.environment = environment, .timeout = 30s});
    };

    ChildProcess install({"env", "-C", (root / "current").string(), installPath}, environment,
                         (root / "install.log").string());
    ASSERT_TRUE(install.started());
    // The dialog is centred on the screen, and the window shows the screen.
    std::string window;
    for (auto deadline = std::chrono::steady_clock::now() + 20s; window.empty();) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the installer's window did not show";
        ASSERT_TRUE(install.running()) << "the installer ended before its window showed";
        const auto r = Xdotool({"search", "--onlyvisible", "--name", "^install$"});
        if (r.succeeded() && !r.out.empty()) window = r.out.substr(0, r.out.find('\n'));
        else std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(300ms);
    const auto geometry = Xdotool({"getwindowgeometry", "--shell", window});
    ASSERT_TRUE(geometry.succeeded()) << geometry.err;
    int width = 0, height = 0, left = 0, top = 0;
    std::istringstream lines(geometry.out);
    for (std::string line; std::getline(lines, line);) {
        std::sscanf(line.c_str(), "WIDTH=%d", &width);
        std::sscanf(line.c_str(), "HEIGHT=%d", &height);
        std::sscanf(line.c_str(), "X=%d", &left);
        std::sscanf(line.c_str(), "Y=%d", &top);
    }
    ASSERT_GT(width, 0);
    const int clickX = left + width / 2 + continueFromCentreX, clickY = top + height / 2 + continueFromCentreY;
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(clickX), std::to_string(clickY), "click", "1"}).succeeded());

    // The success box waits for its OK; Return presses it and the program ends.
    const fs::path installed = root / "windows" / "selvane.scr";
    for (auto deadline = std::chrono::steady_clock::now() + 20s; !fs::exists(installed);) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "Continue did not install the saver";
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(install.running()) << "no box told the user how it went";
    ASSERT_TRUE(Xdotool({"key", "Return"}).succeeded());
    const auto code = install.waitForExit(10s);
    ASSERT_TRUE(code.has_value()) << "the installer did not end after its box";
    EXPECT_EQ(*code, 1);
    EXPECT_TRUE(ReadFileBytes(installed) == ReadFileBytes(saverPath)) << "the installed saver is not the built one";
    for (const auto& entry : fs::directory_iterator(root / "windows"))
        EXPECT_EQ(entry.path().filename(), "selvane.scr") << "the installer left " << entry.path();
    fs::remove_all(root);
}

}  // namespace
}  // namespace e2e
