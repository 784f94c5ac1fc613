// Test controls of the run time: fixed random numbers.
#pragma once

#include <cstddef>
#include <vector>

namespace platform::crt {

// From now on rand() returns these numbers in order (each taken modulo
// 32768), then goes back to the generator, whose state they leave untouched.
void FeedRandom(std::vector<int> numbers);
// How many fed numbers are still waiting.
size_t FedRandomLeft();
// Drops any fed numbers and sets the generator's state to 1.
void Reset();

}  // namespace platform::crt
