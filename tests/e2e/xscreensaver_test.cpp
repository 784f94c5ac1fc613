// The saver under the real xscreensaver daemon, run as an ordinary user
// with a ~/.xscreensaver of its own: activated, the daemon's window shows the
// headless picture; deactivated, the saver is gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "e2e/pictures.h"
#include "e2e/test_user.h"
#include "e2e/x_server.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::RunResult;

// Whether a process runs the program at `path`.
bool Running(const fs::path& path) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::error_code readError;
        // Entries that are no process, and processes that have ended or may not be read, give an
        // error and are passed over. The kernel reports a resolved path, so `path` must hold no
        // symbolic links to match.
        const fs::path exe = fs::read_symlink(entry.path() / "exe", readError);
        if (!readError && exe == path) return true;
    }
    return false;
}

// Gives each test a fresh home holding a copy of the saver, its settings and the daemon's
// configuration, owned by the account that the daemon runs as. SetUp() settles that account;
// asUser_ stays empty when the tests do not run as root, and commands then run directly. The test
// starts the daemon itself, and TearDown() also copes with a SetUp() that stopped early.
class XScreenSaverDaemon : public testing::Test {
protected:
    void SetUp() override {
        if (!test_support::HaveProgram("xscreensaver") || !test_support::HaveProgram("xscreensaver-command"))
            GTEST_SKIP() << "xscreensaver is not installed (Debian package xscreensaver)";
        // The macro declares x and may return from SetUp() with a skip or a failure, so it stands
        // here directly and not in a helper.
        SELVANE_E2E_X_SCREEN(x);
        display_ = x.display;
        // The daemon runs no hack as root: as root, the test runs it as the
        // tests' ordinary user, with a home of the test's own.
        home_.emplace("xscreensaver");
        if (getuid() == 0) {
            if (const std::string why = user_.take(); !why.empty()) GTEST_SKIP() << why;
            uid_ = user_.uid();
            gid_ = user_.gid();
            asUser_ = {"runuser", "-u", user_.name(), "--"};
        } else {
            uid_ = getuid();
            gid_ = getgid();
        }
        fs::create_directories(Home() / "windows");
        // The saver as the user can run it, and settings that keep the first picture.
        hack_ = Home() / "selvane";
        // The copy has a path of its own, by which Running() tells this saver from any other on
        // the machine.
        fs::copy_file(saverPath, hack_);
        std::ofstream(Home() / "windows" / "control.ini")
            << "[ScreenSaver.Selvane]\nTimeOnScreen=0\nSpecialEffects=0\n";
        // Mode "one" with selected 0 picks the first program listed, the only one here. The
        // half-hour timeout is far beyond the test's waits, which leaves the start of the saver to
        // -activate.
        std::ofstream(Home() / ".xscreensaver")
            << "mode: one\n"
               "selected: 0\n"
               "splash: False\n"
               "lock: False\n"
               "fade: False\n"
               "unfade: False\n"
               "timeout: 0:30:00\n"
               "programs: \\\n"
               "  "
            << hack_.string() << " --root --start-time=" << startTime << " \\n\\\n\n";
        // Ownership changes only after the files are written, so that it covers them all. The
        // iterator does not yield the top directory itself, hence the separate call after the
        // loop.
        for (const auto& entry : fs::recursive_directory_iterator(Home()))
            ASSERT_EQ(chown(entry.path().c_str(), uid_, gid_), 0) << entry.path();
        ASSERT_EQ(chown(Home().c_str(), uid_, gid_), 0) << Home();
    }

    void TearDown() override {
        // A skip before home_ was filled leaves nothing to show, and Home() may not be called
        // then.
        if (home_) ShowLogOnFailure("the daemon", Home() / "daemon.log");
        if (daemon_) {
            // The daemon is first asked to exit; the answer is not checked, because stop() follows
            // either way.
            AsUser({"xscreensaver-command", "-exit"});
            daemon_->stop();
        }
    }

    const fs::path& Home() const { return home_->path(); }

    RunResult AsUser(const std::vector<std::string>& command) const {
        std::vector<std::string> argv = asUser_;
        // env comes after the runuser prefix, so these values reach the command whatever the
        // prefix does to the environment.
        argv.insert(argv.end(), {"env", "HOME=" + Home().string(), "DISPLAY=" + display_,
                                 "WINDIR=" + (Home() / "windows").string()});
        argv.insert(argv.end(), command.begin(), command.end());
        return test_support::RunProgram(argv, {.timeout = 30s});
    }

    ::testing::AssertionResult Screenshot(Picture& picture) const {
        return e2e::Screenshot({{"DISPLAY", display_}}, picture);
    }

    std::string display_;
    TestUser user_;
    std::optional<TempDirectory> home_;
    fs::path hack_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::vector<std::string> asUser_;
    // Declared last and so destroyed first, before the home that holds its log and before user_
    // lets the account go.
    std::unique_ptr<ChildProcess> daemon_;
};

TEST_F(XScreenSaverDaemon, ActivatedShowsTheHeadlessPictureAndDeactivatedEndsTheSaver) {
    Picture before;
    ASSERT_TRUE(Screenshot(before));
    // The picture of the whole screen, as the daemon's window covers it.
    const fs::path png = Home() / "expected.png";
    // Only the size of the first screenshot is used: a 1024 by 768 screen asks for
    // --export=1024x768. The settings directory and start time are those the daemon's saver gets,
    // so that the two pictures can be compared.
    const RunResult exported = test_support::RunProgram(
        {saverPath, "--export=" + std::to_string(before.width) + "x" + std::to_string(before.height), png.string(),
         std::string("--start-time=") + startTime},
        {.environment = {{"WINDIR", (Home() / "windows").string()}}, .timeout = 60s});
    ASSERT_TRUE(exported.succeeded()) << exported.describe() << exported.err;
    Picture expected;
    std::string error;
    ASSERT_TRUE(ReadPng(png.string(), expected, error)) << error;

    std::vector<std::string> argv = asUser_;
    argv.insert(argv.end(), {"env", "HOME=" + Home().string(), "DISPLAY=" + display_,
                             "WINDIR=" + (Home() / "windows").string(), "xscreensaver", "-no-splash"});
    // Built like the command in AsUser(), but kept as a child process, since RunProgram() would
    // wait for a daemon that is meant to go on running.
    daemon_ = std::make_unique<ChildProcess>(argv, test_support::EnvironmentChanges{},
                                             (Home() / "daemon.log").string());
    ASSERT_TRUE(daemon_->started());
    // The daemon answers once it is ready.
    ASSERT_TRUE(Eventually(20s, 200ms, [&] {
        return AsUser({"xscreensaver-command", "-time"}).succeeded();
    })) << "xscreensaver did not start";

    ASSERT_TRUE(AsUser({"xscreensaver-command", "-activate"}).succeeded());
    EXPECT_TRUE(ComesToShow(
        expected, [&](Picture& shown) { return Screenshot(shown); }, *daemon_))
        << "the daemon's window does not show the saver's picture";
    // This also gives the last check its meaning: the saver has to be seen running before its
    // absence shows that -deactivate ended it.
    EXPECT_TRUE(Running(hack_)) << "the daemon runs no copy of the saver";

    ASSERT_TRUE(AsUser({"xscreensaver-command", "-deactivate"}).succeeded());
    // Polled, since the saver may take a moment to end after the command has returned.
    EXPECT_TRUE(Eventually(10s, 100ms, [&] { return !Running(hack_); })) << "the saver still runs after -deactivate";
}

}  // namespace
}  // namespace e2e
