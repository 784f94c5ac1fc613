// The wall clock of a backend on a real clock: the system's time, or, with a
// start time given, that time at the program's first look at the clock and
// the real time that passes from there. The start-up's own work then does
// not move the start, and the same start time seeds the same pictures as a
// headless run.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

class WallClock {
public:
    void start(std::optional<int64_t> startMs) {
        startMs_ = startMs;
        origin_.reset();
    }
    // Milliseconds since 1970.
    int64_t nowMs() {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        if (!startMs_) return duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        const auto now = std::chrono::steady_clock::now();
        if (!origin_) origin_ = now;
        return *startMs_ + duration_cast<milliseconds>(now - *origin_).count();
    }

private:
    std::optional<int64_t> startMs_;
    std::optional<std::chrono::steady_clock::time_point> origin_;
};

}  // namespace platform
