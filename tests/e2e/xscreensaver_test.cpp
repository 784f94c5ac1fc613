// The saver under the real xscreensaver daemon, run as an ordinary user
// with a ~/.xscreensaver of its own: activated, the daemon's window shows the
// headless picture; deactivated, the saver is gone.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

constexpr const char* testUser = "selvane-e2e";

// Whether a process runs the program at `path`.
bool Running(const fs::path& path) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::error_code readError;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", readError);
        if (!readError && exe == path) return true;
    }
    return false;
}

class XScreenSaverDaemon : public testing::Test {
protected:
    void SetUp() override {
#ifndef SELVANE_HAVE_SDL
        GTEST_SKIP() << "this build has no real-screen backend";
#endif
        if (!test_support::HaveProgram("xscreensaver") || !test_support::HaveProgram("xscreensaver-command"))
            GTEST_SKIP() << "xscreensaver is not installed (Debian package xscreensaver)";
        const XScreen& x = TestXScreen();
        if (!x.installed) GTEST_SKIP() << x.whyMissing;
        ASSERT_TRUE(x.available) << x.whyMissing;
        display_ = x.display;
        // The daemon runs no hack as root: as root, the test runs it as a
        // user of its own.
        if (getuid() == 0) {
            if (!getpwnam(testUser)) {
                const RunResult made =
                    test_support::RunProgram({"useradd", "--create-home", "--shell", "/bin/sh", testUser}, {});
                if (!made.succeeded() || !getpwnam(testUser)) GTEST_SKIP() << "no user can be made: " << made.err;
            }
            const passwd* user = getpwnam(testUser);
            home_ = fs::path(user->pw_dir) / ("e2e-" + std::to_string(getpid()));
            uid_ = user->pw_uid;
            gid_ = user->pw_gid;
            asUser_ = {"runuser", "-u", testUser, "--"};
        } else {
            home_ = fs::temp_directory_path() / ("selvane-xscreensaver-" + std::to_string(getpid()));
            uid_ = getuid();
            gid_ = getgid();
        }
        fs::remove_all(home_);
        fs::create_directories(home_ / "windows");
        // The saver as the user can run it, and settings that keep the first picture.
        hack_ = home_ / "selvane";
        fs::copy_file(saverPath, hack_);
        std::ofstream(home_ / "windows" / "control.ini") << "[ScreenSaver.Selvane]\nTimeOnScreen=0\nSpecialEffects=0\n";
        std::ofstream(home_ / ".xscreensaver") << "mode: one\n"
                                                  "selected: 0\n"
                                                  "splash: False\n"
                                                  "lock: False\n"
                                                  "fade: False\n"
                                                  "unfade: False\n"
                                                  "timeout: 0:30:00\n"
                                                  "programs: \\\n"
                                                  "  "
                                               << hack_.string() << " --root --start-time=" << startTime << " \\n\\\n\n";
        for (const auto& entry : fs::recursive_directory_iterator(home_))
            ASSERT_EQ(chown(entry.path().c_str(), uid_, gid_), 0) << entry.path();
        ASSERT_EQ(chown(home_.c_str(), uid_, gid_), 0) << home_;
    }

    void TearDown() override {
        if (daemon_) {
            AsUser({"xscreensaver-command", "-exit"});
            daemon_->stop();
        }
        std::error_code ec;
        if (!home_.empty()) fs::remove_all(home_, ec);
    }

    RunResult AsUser(const std::vector<std::string>& command) const {
        std::vector<std::string> argv = asUser_;
        argv.insert(argv.end(), {"env", "HOME=" + home_.string(), "DISPLAY=" + display_,
                                 "WINDIR=" + (home_ / "windows").string()});
        argv.insert(argv.end(), command.begin(), command.end());
        return test_support::RunProgram(argv, {.timeout = 30s});
    }

    ::testing::AssertionResult Screenshot(Picture& picture) const {
        const RunResult r =
            test_support::RunProgram({"xwd", "-root", "-silent"}, {.environment = {{"DISPLAY", display_}}, .timeout = 30s});
        std::string error = r.describe() + ": " + r.err;
        if (!r.succeeded() || !ParseXwd(r.out, picture, error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }

    std::string display_;
    fs::path home_, hack_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::vector<std::string> asUser_;
    std::unique_ptr<ChildProcess> daemon_;
};

TEST_F(XScreenSaverDaemon, ActivatedShowsTheHeadlessPictureAndDeactivatedEndsTheSaver) {
    Picture before;
    ASSERT_TRUE(Screenshot(before));
    // The picture of the whole screen, as the daemon's window covers it.
    const fs::path png = home_ / "expected.png";
    const RunResult exported = test_support::RunProgram(
        {saverPath, "--export=" + std::to_string(before.width) + "x" + std::to_string(before.height), png.string(),
         std::string("--start-time=") + startTime},
        {.environment = {{"WINDIR", (home_ / "windows").string()}}, .timeout = 60s});
    ASSERT_TRUE(exported.succeeded()) << exported.describe() << exported.err;
    Picture expected;
    std::string error;
    ASSERT_TRUE(ReadPng(png.string(), expected, error)) << error;

    std::vector<std::string> argv = asUser_;
    argv.insert(argv.end(), {"env", "HOME=" + home_.string(), "DISPLAY=" + display_,
                             "WINDIR=" + (home_ / "windows").string(), "xscreensaver", "-no-splash"});
    daemon_ = std::make_unique<ChildProcess>(argv, test_support::EnvironmentChanges{}, (home_ / "daemon.log").string());
    ASSERT_TRUE(daemon_->started());
    // The daemon answers once it is ready.
    bool ready = false;
    for (auto deadline = std::chrono::steady_clock::now() + 20s; !ready && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(200ms);
        ready = AsUser({"xscreensaver-command", "-time"}).succeeded();
    }
    ASSERT_TRUE(ready) << "xscreensaver did not start";

    ASSERT_TRUE(AsUser({"xscreensaver-command", "-activate"}).succeeded());
    std::string difference = "no screenshot taken";
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         !difference.empty() && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(250ms);
        Picture shown;
        ASSERT_TRUE(Screenshot(shown));
        difference = Difference(expected, shown);
    }
    EXPECT_EQ(difference, "") << "the daemon's window does not show the saver's picture";
    EXPECT_TRUE(Running(hack_)) << "the daemon runs no copy of the saver";

    ASSERT_TRUE(AsUser({"xscreensaver-command", "-deactivate"}).succeeded());
    bool gone = false;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !gone && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(100ms);
        gone = !Running(hack_);
    }
    EXPECT_TRUE(gone) << "the saver still runs after -deactivate";
    if (HasFailure()) {
        std::ifstream log(home_ / "daemon.log");
        std::cerr << "the daemon's output:\n" << log.rdbuf() << "\n";
    }
}

}  // namespace
}  // namespace e2e
