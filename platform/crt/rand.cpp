// The run time's pseudo-random generator, exactly the original's linear
// congruential one, and the fixed numbers that tests can feed in its place.
#include <crt.h>

#include <cstdint>
#include <vector>

#include "crt/crt_controls.h"

namespace {

constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;

struct RandState {
    uint32_t state = 1;  // the state a program starts with before any srand
    std::vector<int> fed;
    size_t nextFed = 0;
};

RandState& State() {
    static RandState s;
    return s;
}

}  // namespace

extern "C" {

int crt_rand(void) noexcept {
    RandState& s = State();
    if (s.nextFed < s.fed.size()) {
        int n = s.fed[s.nextFed++] % 32768;
        return n < 0 ? n + 32768 : n;
    }
    s.state = s.state * kMultiplier + kIncrement;
    return static_cast<int>((s.state >> 16) & 0x7FFFu);
}

void crt_srand(unsigned int seed) noexcept { State().state = seed; }

int crt_get_rand_state(unsigned int* state) noexcept {
    const RandState& s = State();
    if (state == nullptr || s.nextFed < s.fed.size()) return 0;
    *state = s.state;
    return 1;
}

void crt_set_rand_state(unsigned int state) noexcept { State().state = state; }

int crt_rand_is_fed(void) noexcept {
    const RandState& s = State();
    return s.nextFed < s.fed.size() ? 1 : 0;
}

}  // extern "C"

namespace platform::crt {

void FeedRandom(std::vector<int> numbers) {
    RandState& s = State();
    s.fed = std::move(numbers);
    s.nextFed = 0;
}

size_t FedRandomLeft() {
    const RandState& s = State();
    return s.fed.size() - s.nextFed;
}

void Reset() { State() = RandState(); }

}  // namespace platform::crt
