// The run time's controls for tests: fixed random numbers. Programs never see these.
#pragma once

#include <cstddef>
#include <vector>

// Nonzero while fed numbers are waiting: rand() returns them, not the
// generator's.
extern "C" int crt_rand_is_fed(void) noexcept;

namespace platform::crt {

// From now on rand() returns these numbers in order (each taken modulo
// 32768), then goes back to the generator, whose state they leave untouched.
void FeedRandom(std::vector<int> numbers);
// How many fed numbers are still waiting.
size_t FedRandomLeft();
// Drops any fed numbers and sets the generator's state to 1.
void Reset();

}  // namespace platform::crt
