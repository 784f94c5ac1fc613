// The run time: the original's generator, fed numbers, and the clock.
#include <crt.h>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <vector>

#include "backend/backend.h"
#include "crt/crt_controls.h"
#include "support/fake_backend.h"

namespace {

// Checks the C run time's random generator and the time it reports. The generator's state and the
// queue of fed numbers outlive a test, so both are reset before and after each one; otherwise a
// test would draw on from where the last one stopped.
class CrtTest : public testing::Test {
protected:
    void SetUp() override { platform::crt::Reset(); }
    void TearDown() override { platform::crt::Reset(); }
};

std::vector<int> Draw(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(rand());
    return out;
}

TEST_F(CrtTest, GeneratorStartsAsTheOriginalDoes) {
    // Without srand the state is 1; srand(1) starts the same sequence again.
    const std::vector<int> fromOne = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    EXPECT_EQ(Draw(10), fromOne);
    srand(1);
    EXPECT_EQ(Draw(10), fromOne);
    unsigned state = 0;
    EXPECT_NE(crt_get_rand_state(&state), 0);
    // The tenth draw can be read off this state: 3750785579 >> 16 is 57232, and its low 15 bits
    // are 24464.
    EXPECT_EQ(state, 3750785579u);
}

TEST_F(CrtTest, KnownSeeds) {
    srand(12345);
    EXPECT_EQ(Draw(5), (std::vector<int>{7584, 19164, 25795, 22125, 5828}));
    srand(0xFFFFFFFFu);  // the state wraps modulo 2^32
    EXPECT_EQ(Draw(3), (std::vector<int>{35, 29739, 3374}));
}

TEST_F(CrtTest, StateCanBeTakenAndGivenBack) {
    srand(777);
    rand();
    unsigned state = 0;
    // Taken after one draw, so this is a point inside the sequence and not the seed itself.
    ASSERT_NE(crt_get_rand_state(&state), 0);
    const std::vector<int> next = Draw(4);
    crt_set_rand_state(state);
    EXPECT_EQ(Draw(4), next);
}

TEST_F(CrtTest, FedNumbersComeFirstAndLeaveTheStateAlone) {
    srand(5);
    const std::vector<int> unfed = Draw(3);
    srand(5);
    platform::crt::FeedRandom({5, 40000, -1});
    EXPECT_TRUE(crt_rand_is_fed());
    EXPECT_EQ(platform::crt::FedRandomLeft(), 3u);
    // While numbers are fed the state is not handed out: code that steps
    // the generator itself would miss them.
    unsigned state = 12345;
    EXPECT_EQ(crt_get_rand_state(&state), 0);
    EXPECT_EQ(state, 12345u);
    // A fed number is cut to its low 15 bits, the range of rand: 40000 gives 7232 and -1 gives
    // 32767.
    EXPECT_EQ(Draw(3), (std::vector<int>{5, 40000 % 32768, 32767}));
    EXPECT_FALSE(crt_rand_is_fed());
    EXPECT_NE(crt_get_rand_state(&state), 0);
    EXPECT_EQ(state, 5u) << "the fed numbers left the state alone";
    EXPECT_EQ(platform::crt::FedRandomLeft(), 0u);
    EXPECT_EQ(Draw(3), unfed);

    platform::crt::FeedRandom({1, 2});
    platform::crt::Reset();
    EXPECT_EQ(platform::crt::FedRandomLeft(), 0u);
    // 41 is the first number from state 1, so Reset undid the seed as well as the queue.
    EXPECT_EQ(rand(), 41);
}

// A backend that only keeps a wall clock.
std::unique_ptr<platform::Backend> ClockBackend(int64_t ms) {
    return std::make_unique<test_support::FakeBackend>(test_support::FakeDisplay{.wallClock = ms});
}

TEST_F(CrtTest, TimeComesFromTheBackendsClock) {
    platform::InstallBackend(ClockBackend(1700000000123));
    crt_timeb t{};
    _ftime(&t);
    EXPECT_EQ(t.time, 1700000000);
    EXPECT_EQ(t.millitm, 123);

    platform::InstallBackend(ClockBackend(-1));  // a millisecond before 1970
    _ftime(&t);
    // The seconds round down, not towards zero, so that the milliseconds stay within 0 to 999: -1
    // * 1000 + 999 = -1.
    EXPECT_EQ(t.time, -1);
    EXPECT_EQ(t.millitm, 999);
    // The backend is taken out again because the fixture does not do it, and the next test needs
    // there to be none.
    platform::InstallBackend(nullptr);
}

TEST_F(CrtTest, WithoutBackendTheHostsClock) {
    ASSERT_EQ(platform::TheBackend(), nullptr);
    crt_timeb t{};
    // The host's clock is read on both sides of the call, so the check holds even when a second
    // turns over in between.
    const std::time_t before = std::time(nullptr);
    _ftime(&t);
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(t.time, before);
    EXPECT_LE(t.time, after);
    EXPECT_LT(t.millitm, 1000);
}

}  // namespace
