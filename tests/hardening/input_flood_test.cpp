// A flood of input at one moment: far more keys than the input queue holds.
// The first of them ends the saver at once, in every effect, however many
// follow it.
#include <gtest/gtest.h>

#include <string>

#include "backend/headless/events.h"
#include "in_process_saver.h"

namespace {

using namespace hardening;

constexpr int keys = 100000;
constexpr int64_t keysAtMs = 500;
// A saver that no longer hears the keys is still running here; the user
// then closes its window, so that the test fails rather than hangs.
constexpr int64_t watchdogMs = 20000;

class Watchdog : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;

    bool nextInput(platform::InputEvent& event) override {
        if (!fired_ && elapsedMs() >= watchdogMs) {
            fired_ = true;
            event = platform::InputEvent{};
            event.kind = platform::InputEvent::Kind::closeRequested;
            return true;
        }
        return HeadlessBackend::nextInput(event);
    }
    bool waitForInput(uint32_t timeoutMs) override {
        if (!fired_ && elapsedMs() >= watchdogMs) return true;
        return HeadlessBackend::waitForInput(timeoutMs);
    }

    bool fired() const { return fired_; }

private:
    bool fired_ = false;
};

class InputFlood : public testing::TestWithParam<int> {};

TEST_P(InputFlood, EndsTheSaverPromptlyWithCodeZero) {
    WriteFile(WindowsDirectory() / "control.ini",
              "[ScreenSaver.Selvane]\nTimeOnScreen=1\nSpecialEffects=" + std::to_string(GetParam()) + "\n");
    std::string script;
    for (int i = 0; i < keys; ++i) script += "0.5 key\n";
    platform::HeadlessOptions options = Options(Screen{}, std::nullopt);
    std::string error;
    ASSERT_TRUE(platform::ParseEvents(script, "flood", options.script, error)) << error;
    Watchdog& backend = InstallFresh(std::make_unique<Watchdog>(std::move(options)));

    EXPECT_EQ(RunSaver(), 0);
    EXPECT_FALSE(backend.fired()) << "the saver ran on after the keys";
    EXPECT_GE(backend.elapsedMs(), keysAtMs);
    EXPECT_LT(backend.elapsedMs(), keysAtMs + 100);
    EXPECT_FALSE(IsWindow(hMainWindow));
    EXPECT_TRUE(DisplayMemoryReleased());
    EXPECT_EQ(HeldNow(), Held{});
}

// Still pictures, the moving clouds, psychedelic colours.
INSTANTIATE_TEST_SUITE_P(Effects, InputFlood, testing::Values(0, 1, 2));

}  // namespace
