// Where no display can be opened the saver says so and ends with code 1;
// it never goes on unseen on SDL's offscreen driver unless that is asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/pictures.h"
#include "e2e/x_server.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Missing {
    const char* name;
    std::vector<std::string> arguments;
    test_support::EnvironmentChanges displays;
    const char* says;
};

class NoDisplay : public testing::TestWithParam<Missing> {};

TEST_P(NoDisplay, EndsWithCodeOneAndNamesTheDisplay) {
    ASSERT_TRUE(fs::exists(saverPath)) << saverPath << " is not built";
    const TempDirectory windir(std::string("no-display-") + GetParam().name);
    test_support::EnvironmentChanges environment{{"WINDIR", windir.string()},
                                                 {"DISPLAY", std::nullopt},
                                                 {"WAYLAND_DISPLAY", std::nullopt},
                                                 {"SDL_VIDEODRIVER", std::nullopt}};
    for (const auto& [name, value] : GetParam().displays) environment[name] = value;
    std::vector<std::string> argv{saverPath};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const test_support::RunResult r = test_support::RunProgram(argv, {.environment = environment, .timeout = 20s});
    EXPECT_EQ(r.exitCode, 1) << r.describe() << "\n" << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NoDisplay,
    testing::Values(Missing{"saver", {"/s"}, {}, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
                    Missing{"settings", {"/c"}, {}, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
                    Missing{"window", {"/s", "--window"}, {}, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
                    Missing{"root", {"--root"}, {{"WAYLAND_DISPLAY", "wayland-77"}}, "no display: DISPLAY is not set"},
                    // Displays that are named but not there: each is named.
                    Missing{"x-gone", {"/s"}, {{"DISPLAY", ":77"}}, "no display: the X display :77 cannot be opened"},
                    Missing{"both-gone",
                            {"/s"},
                            {{"DISPLAY", ":77"}, {"WAYLAND_DISPLAY", "selvane-no-such-wayland"}},
                            "the Wayland display selvane-no-such-wayland cannot be opened"}),
    [](const testing::TestParamInfo<Missing>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The X server ends under a running saver (the session ended): the saver
// says so and ends with code 1, at once, rather than wait for ever on the
// dead connection at a whole core.
TEST(DisplayGone, TheSaverEndsWithTheXServer) {
    SELVANE_E2E_NEEDS_SDL();
    ASSERT_TRUE(fs::exists(saverPath)) << saverPath << " is not built";
    if (!test_support::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    std::unique_ptr<test_support::ChildProcess> server;
    const XScreen x = StartXvfb(server);
    ASSERT_TRUE(x.available) << x.whyMissing;
    const TempDirectory windir("display-gone");
    const std::string log = (windir / "saver.log").string();
    test_support::ChildProcess saver({saverPath, "/s"},
                                     {{"WINDIR", windir.string()},
                                      {"DISPLAY", x.display},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"SDL_VIDEODRIVER", std::nullopt}},
                                     log);
    ASSERT_TRUE(saver.started());
    // The saver at work: it has its windows, and waits between pictures.
    EXPECT_FALSE(saver.waitForExit(2s).has_value()) << ReadFileBytes(log);
    server.reset();
    const std::optional<int> code = saver.waitForExit(10s);
    ASSERT_TRUE(code.has_value()) << "the saver runs on without its X server";
    EXPECT_EQ(*code, 1);
    EXPECT_NE(ReadFileBytes(log).find("the X server " + x.display + " is gone"), std::string::npos)
        << ReadFileBytes(log);
}

// SDL's offscreen driver, asked for on purpose, is still taken.
TEST(NoDisplay, SdlVideoDriverSetOnPurposeStillChooses) {
    ASSERT_TRUE(fs::exists(saverPath)) << saverPath << " is not built";
    const TempDirectory windir("no-display-offscreen");
    test_support::ChildProcess saver({saverPath, "/s", "--window=64x48"}, {{"WINDIR", windir.string()},
                                                                           {"DISPLAY", std::nullopt},
                                                                           {"WAYLAND_DISPLAY", std::nullopt},
                                                                           {"SDL_VIDEODRIVER", "offscreen"}});
    ASSERT_TRUE(saver.started());
    EXPECT_FALSE(saver.waitForExit(2s).has_value()) << "the saver ended on the offscreen driver it was given";
    saver.stop();
}

}  // namespace
}  // namespace e2e
