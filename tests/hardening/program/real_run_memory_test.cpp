// A real run keeps nothing for tests: an hour of each effect, run as the
// built saver runs for a user, holds no more memory at its end than near
// its start. Colour cycling with no delay is the busiest: an animation of
// the palette every millisecond.
#include <gtest/gtest.h>

#include <string>

#include "hardening/in_process_saver.h"
#include "support/child_process.h"

namespace {

using namespace hardening;

constexpr uint64_t peakLimitKiB = 24 * 1024;

struct Effect {
    const char* name;
    const char* settings;
};

class RealRunMemory : public testing::TestWithParam<Effect> {};

TEST_P(RealRunMemory, AnHourAt320x200StaysUnder24MiB) {
    if (!residentSizeMeaningful) GTEST_SKIP() << "the resident size of a sanitized build says nothing";
    PrivateWindows windows(std::string("memory-") + GetParam().name);
    WriteFile(windows.file("control.ini"), std::string("[ScreenSaver.Selvane]\n") + GetParam().settings);
    const test_support::RunResult run = test_support::RunProgram(
        {std::string(SELVANE_BUILD_DIR) + "/selvane.scr", "/s", "--headless=320x200", "--run-for=3600",
         "--start-time=1700000000"},
        {.environment = {{"WINDIR", windows.dir().string()}}, .timeout = std::chrono::minutes(5)});
    ASSERT_TRUE(run.succeeded()) << run.describe() << "\n" << run.err;
    std::printf("%s: an hour of virtual time at 320 x 200, at most %llu KiB resident\n", GetParam().name,
                static_cast<unsigned long long>(run.peakResidentKiB));
    EXPECT_LT(run.peakResidentKiB, peakLimitKiB);
}

INSTANTIATE_TEST_SUITE_P(Effects, RealRunMemory,
                         testing::Values(Effect{"still", "TimeOnScreen=1\n"},
                                         Effect{"cycling", "SpecialEffects=2\nPsycheDelay=0\nTimeOnScreen=60\n"},
                                         Effect{"moving", "SpecialEffects=1\n"}),
                         [](const testing::TestParamInfo<Effect>& info) { return std::string(info.param.name); });

}  // namespace
