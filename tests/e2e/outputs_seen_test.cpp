// The real screen draws nothing that nobody can see, on X: while the
// monitors are powered down (DPMS; Xvfb has none, so a library loaded into
// the saver answers for the extension, as the test sets it), while the
// trial window or a daemon's host window is unmapped or covered whole. The
// moving clouds then present nothing and cost next to nothing, and once
// they are seen again they go on presenting. Input still ends the saver
// while the monitors are off, through the password prompt when it is
// protected.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
using test_support::EnvironmentChanges;

constexpr const char* movingClouds = "[ScreenSaver.Selvane]\nSpecialEffects=1\n";
// Time for the report's next line, on a busy machine.
constexpr auto reportLimit = 20s;
// How long the saver's processor time is taken while nobody sees it, and
// the most it may use meanwhile: 2 % of a core.
constexpr auto unseenSpan = 3s;
constexpr double unseenCpuShare = 0.02;

// What hides the saver, and what shows it again.
struct Hiding {
    const char* name;
    std::function<void()> hide, show;
};

class NobodySees : public testing::Test {
protected:
    void SetUp() override {
        SELVANE_E2E_X_SCREEN(x);
        ASSERT_TRUE(fs::exists(saverPath)) << saverPath << " is not built";
        ASSERT_TRUE(Installed({"xdotool"}));
        display_ = x.display;
        std::ofstream(dir_ / "control.ini") << movingClouds;
        std::ofstream(power_) << "on\n";
    }

    void TearDown() override {
        saver_.reset();
        ShowLogOnFailure("the saver", log_);
    }

    EnvironmentChanges Environment() const {
        EnvironmentChanges environment = ScreenEnvironment(display_, dir_.path());
        environment["SELVANE_SDL_REPORT"] = "1";
#ifdef SELVANE_FAKE_DPMS
        environment["LD_PRELOAD"] = SELVANE_FAKE_DPMS;
        environment["SELVANE_FAKE_DPMS"] = power_.string();
#endif
        return environment;
    }

    // The saver with these options, once its first change is shown.
    void StartSaver(const std::vector<std::string>& options) {
        std::vector<std::string> argv{saverPath, "/s", std::string("--start-time=") + startTime};
        argv.insert(argv.end(), options.begin(), options.end());
        saver_ = std::make_unique<ChildProcess>(argv, Environment(), log_.string());
        ASSERT_TRUE(saver_->started());
        ASSERT_TRUE(Eventually(reportLimit, 50ms, [&] {
            return Report().find("first change shown") != std::string::npos;
        })) << "the saver showed nothing";
    }

    std::string Report() const { return ReadFileBytes(log_.string()); }

    // The presents when the report's `occurrence`-th line telling `what`
    // came, waiting for it.
    std::optional<uint64_t> AwaitPresents(const std::string& what, int occurrence) const {
        std::optional<uint64_t> presents;
        Eventually(reportLimit, 50ms,
                   [&] { return (presents = PresentsWhen(Report(), what, occurrence)).has_value(); });
        return presents;
    }

    // The moving clouds stop presenting when hidden, cost next to nothing
    // while nobody sees them, and present again once seen again: twice, so
    // that the presents made in between show that they went on.
    void ExpectHeldWhileHidden(const Hiding& hiding) {
        std::optional<uint64_t> before;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::this_thread::sleep_for(1s);
            hiding.hide();
            const auto hidden = AwaitPresents("nobody sees the windows", round);
            ASSERT_TRUE(hidden) << "the saver went on presenting when " << hiding.name;
            if (before) {
                EXPECT_GT(*hidden, *before) << "no presents once seen again";
            }
            const auto cpuBefore = CpuSeconds(saver_->pid());
            std::this_thread::sleep_for(unseenSpan);
            const auto cpuAfter = CpuSeconds(saver_->pid());
            ASSERT_TRUE(cpuBefore && cpuAfter);
            EXPECT_LT(*cpuAfter - *cpuBefore, unseenCpuShare * std::chrono::duration<double>(unseenSpan).count())
                << "processor time while nobody saw the saver";
            hiding.show();
            const auto seen = AwaitPresents("seen again", round);
            ASSERT_TRUE(seen) << "the saver was not seen again";
            EXPECT_EQ(*seen, *hidden) << "presents while nobody saw them";
            before = seen;
        }
        EXPECT_TRUE(saver_->running());
    }

    // The trial window's X id.
    std::string TrialWindow() {
        std::string id;
        EXPECT_TRUE(WaitForWindow(ScreenEnvironment(display_, dir_.path()), "^selvane\\.scr$", *saver_, &id));
        return id;
    }

    void Xdotool(const std::string& arguments) const {
        EXPECT_TRUE(Succeeded(Tool(ScreenEnvironment(display_, dir_.path()), "xdotool", arguments)));
    }

    void SetPower(const char* state) const { std::ofstream(power_) << state << "\n"; }

    std::string display_;
    TempDirectory dir_{"nobody-sees"};
    fs::path power_ = dir_ / "power";
    fs::path log_ = dir_ / "saver.log";
    std::unique_ptr<ChildProcess> saver_;
};

TEST_F(NobodySees, TheTrialWindowUnmapped) {
    StartSaver({"--window=640x480"});
    const std::string id = TrialWindow();
    ASSERT_FALSE(id.empty());
    ExpectHeldWhileHidden(
        {"unmapped", [&] { Xdotool("windowunmap --sync " + id); }, [&] { Xdotool("windowmap --sync " + id); }});
}

#ifdef SELVANE_E2E_XLIB
// Another window over the whole screen covers the trial window whole.
TEST_F(NobodySees, TheTrialWindowCovered) {
    StartSaver({"--window=640x480"});
    ASSERT_FALSE(TrialWindow().empty());
    std::unique_ptr<TestWindow> cover;
    ExpectHeldWhileHidden(
        {"covered", [&] { cover = std::make_unique<TestWindow>(display_, 0, 0, 4096, 4096); }, [&] { cover.reset(); }});
}

// A daemon's window, which the saver draws into: covered by another one,
// and unmapped.
TEST_F(NobodySees, TheHostWindowCoveredOrUnmapped) {
    TestWindow host(display_, 0, 0, 640, 480);
    ASSERT_TRUE(host.made());
    StartSaver({"--window-id", host.id()});
    std::unique_ptr<TestWindow> cover;
    ExpectHeldWhileHidden(
        {"covered", [&] { cover = std::make_unique<TestWindow>(display_, 0, 0, 640, 480); }, [&] { cover.reset(); }});
    saver_.reset();
    std::filesystem::remove(log_);
    StartSaver({"--window-id", host.id()});
    ExpectHeldWhileHidden({"unmapped", [&] { Xdotool("windowunmap --sync " + host.id()); },
                           [&] { Xdotool("windowmap --sync " + host.id()); }});
}
#endif

#ifdef SELVANE_FAKE_DPMS
// The monitors powered down: off, and standby, which darkens them as well.
TEST_F(NobodySees, TheMonitorsPoweredDown) {
    StartSaver({});
    ExpectHeldWhileHidden({"the monitors are off", [&] { SetPower("off"); }, [&] { SetPower("on"); }});
    saver_.reset();
    std::filesystem::remove(log_);
    StartSaver({});
    ExpectHeldWhileHidden({"the monitors are on standby", [&] { SetPower("standby"); }, [&] { SetPower("on"); }});
}

// With the monitors off a key still ends the saver; a protected one asks
// for its password first, and the right one typed ends it.
class WhileTheMonitorsAreOff : public NobodySees, public testing::WithParamInterface<bool> {};

TEST_P(WhileTheMonitorsAreOff, AKeyStillEndsTheSaver) {
    const bool protect = GetParam();
    if (protect) {
        // The password set as a user would, with "/a" (2102 and 2103: the
        // new password, typed twice).
        std::ofstream(dir_ / "events") << "2 click-id 2102\n2.1 type right-one\n2.3 click-id 2103\n"
                                          "2.4 type right-one\n3 key RETURN\n";
        ASSERT_TRUE(Succeeded(test_support::RunProgram(
            {saverPath, "/a", "--headless=640x480", "--events=" + (dir_ / "events").string()},
            {.environment = {{"WINDIR", dir_.string()}, {"DISPLAY", std::nullopt}}, .timeout = toolLimit})));
    }
    StartSaver({});
    SetPower("off");
    ASSERT_TRUE(AwaitPresents("nobody sees the windows", 1));
    Xdotool("key space");
    if (protect) {
        EXPECT_FALSE(saver_->waitForExit(1s).has_value()) << "a protected saver ended without its password";
        Xdotool("sleep 0.5 type --delay 30 right-one");
        Xdotool("key Return");
    }
    const auto code = saver_->waitForExit(10s);
    ASSERT_TRUE(code.has_value()) << "the saver did not end";
    EXPECT_EQ(*code, 0);
}

INSTANTIATE_TEST_SUITE_P(Protection, WhileTheMonitorsAreOff, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Protected" : "Unprotected"); });
#endif

}  // namespace
}  // namespace e2e
