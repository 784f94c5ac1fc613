// The installer on a real X screen: its dialog in the middle of the screen,
// "Continue" clicked with the mouse, and the saver copied byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "e2e/pictures.h"
#include "e2e/x_server.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test_support::ChildProcess;

const std::string installPath = std::string(SELVANE_BUILD_DIR) + "/install";
// "Continue" lies this far from the middle of the centred dialog, in the
// pixels of the System font at 96 DPI.
constexpr int continueFromCentreX = 94, continueFromCentreY = 53;

TEST(InstallOnTheRealScreen, ContinueCopiesTheSaver) {
    SELVANE_E2E_X_SCREEN(x);
    ASSERT_TRUE(Installed({"xdotool"}));
    ASSERT_TRUE(fs::exists(installPath) && fs::exists(saverPath)) << "the installer or the saver is not built";

    const TempDirectory root("install");
    fs::create_directories(root / "windows");
    fs::create_directories(root / "current");
    fs::copy_file(saverPath, root / "current" / "selvane.scr");
    const test_support::EnvironmentChanges environment = ScreenEnvironment(x.display, root / "windows");

    ChildProcess install({"env", "-C", (root / "current").string(), installPath}, environment,
                         (root / "install.log").string());
    ASSERT_TRUE(install.started());
    // The dialog is centred on the screen, and the window shows the screen.
    Geometry window;
    ASSERT_TRUE(WaitForWindow(environment, "^install$", install, nullptr, &window))
        << "the installer's window did not show";
    const int clickX = window.x + window.width / 2 + continueFromCentreX,
              clickY = window.y + window.height / 2 + continueFromCentreY;
    ASSERT_TRUE(Succeeded(Tool(environment, "xdotool",
                               "mousemove " + std::to_string(clickX) + " " + std::to_string(clickY) + " click 1")));

    // The success box waits for its OK; Return presses it and the program ends.
    const fs::path installed = root / "windows" / "selvane.scr";
    ASSERT_TRUE(Eventually(20s, 50ms, [&] { return fs::exists(installed); })) << "Continue did not install the saver";
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(install.running()) << "no box told the user how it went";
    ASSERT_TRUE(Succeeded(Tool(environment, "xdotool", "key Return")));
    const auto code = install.waitForExit(10s);
    ASSERT_TRUE(code.has_value()) << "the installer did not end after its box";
    EXPECT_EQ(*code, 1);
    EXPECT_TRUE(ReadFileBytes(installed) == ReadFileBytes(saverPath)) << "the installed saver is not the built one";
    for (const auto& entry : fs::directory_iterator(root / "windows"))
        EXPECT_EQ(entry.path().filename(), "selvane.scr") << "the installer left " << entry.path();
}

}  // namespace
}  // namespace e2e
