// The time with milliseconds. It comes from the installed backend's wall
// clock, so that a headless run started at a given time, and the tests,
// see the time they set; without a backend, from the host's clock.
#include <crt.h>

#include <time.h>

#include "backend/backend.h"

namespace {

int64_t HostClockMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

extern "C" void crt_ftime(struct crt_timeb* tp) noexcept {
    if (tp == nullptr) return;
    const int64_t ms = platform::TheBackend() ? platform::TheBackend()->wallClockMs() : HostClockMs();
    // Floor division, so that a time before 1970 still has 0..999 milliseconds.
    int64_t seconds = ms / 1000;
    int64_t millis = ms % 1000;
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    tp->time = seconds;
    tp->millitm = static_cast<unsigned short>(millis);

    const time_t t = static_cast<time_t>(seconds);
    tm local{};
    if (localtime_r(&t, &local) != nullptr) {
        // Minutes west of Greenwich, without the summer-time hour, as the
        // original reports it.
        long offset = local.tm_gmtoff - (local.tm_isdst > 0 ? 3600 : 0);
        tp->timezone = static_cast<short>(-offset / 60);
        tp->dstflag = static_cast<short>(local.tm_isdst > 0 ? 1 : 0);
    } else {
        tp->timezone = 0;
        tp->dstflag = 0;
    }
}
