// The settings dialog on a real X screen, changed with the keyboard as a
// user would: "or Infinite" checked, the psychedelic colours with
// "Terrible", OK. control.ini then holds what was chosen.
#include <gtest/gtest.h>

#include <chrono>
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

// Runs "/c" on the X screen, gives it `keys` one after another and then
// Enter (OK), and returns control.ini as OK left it.
void ConfigureWithKeys(const std::vector<std::string>& keys, std::string& ini) {
    SELVANE_E2E_X_SCREEN(x);
    ASSERT_TRUE(Installed({"xdotool"}));

    const TempDirectory windir("configure");
    const test_support::EnvironmentChanges environment = ScreenEnvironment(x.display, windir.path());

    ChildProcess dialog({saverPath, "/c"}, environment, (windir / "configure.log").string());
    ASSERT_TRUE(dialog.started());
    ASSERT_TRUE(WaitForWindow(environment, "^selvane\\.scr$", dialog)) << "the settings dialog did not show";
    // The first run has written the defaults; the dialog has painted.
    std::this_thread::sleep_for(2s);
    for (const std::string& key : keys) {
        ASSERT_TRUE(Succeeded(Tool(environment, "xdotool", "key " + key)));
        std::this_thread::sleep_for(300ms);
    }
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(Succeeded(Tool(environment, "xdotool", "key Return")));
    const auto code = dialog.waitForExit(20s);
    ASSERT_TRUE(code.has_value()) << "OK did not end the dialog";
    EXPECT_EQ(*code, 0);
    ini = ReadFileBytes(windir / "control.ini");
}

// From the seconds field (the first tab stop): Tab to "or Infinite" and
// check it; Alt+Y for the psychedelic colours; Alt+A to the delay's scroll
// bar, Tab to the extras and down to "Terrible".
TEST(ConfigureOnTheRealScreen, KeysChangeTheSettingsAndOkStoresThem) {
    std::string ini;
    ConfigureWithKeys({"Tab", "space", "alt+y", "alt+a", "Tab", "Down", "Down", "Down"}, ini);
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_NE(ini.find("TimeOnScreen=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PsycheExtra=3"), std::string::npos) << ini;
    EXPECT_NE(ini.find("SpecialEffects=2"), std::string::npos) << ini;
}

// The seconds field has the focus with its text selected: what is typed
// takes its place.
TEST(ConfigureOnTheRealScreen, TypedSecondsAreStored) {
    std::string ini;
    ConfigureWithKeys({"4", "2"}, ini);
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_NE(ini.find("TimeOnScreen=42"), std::string::npos) << ini;
}

}  // namespace
}  // namespace e2e
