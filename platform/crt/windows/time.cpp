// The time with milliseconds, on Windows: the system's clock.
#include <windows.h>

#include <crt.h>

namespace {

// The system's clock counts 100-nanosecond steps from 1601.
constexpr int64_t stepsPerMs = 10000;
constexpr int64_t msFrom1601To1970 = 11644473600000;

}  // namespace

extern "C" void crt_ftime(struct crt_timeb* tp) noexcept {
    if (tp == nullptr) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const int64_t steps = (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const int64_t ms = steps / stepsPerMs - msFrom1601To1970;
    tp->time = ms / 1000;
    tp->millitm = static_cast<unsigned short>(ms % 1000);

    // Minutes west of Greenwich, without the summer-time hour.
    TIME_ZONE_INFORMATION zone;
    const DWORD kind = GetTimeZoneInformation(&zone);
    tp->timezone = static_cast<short>(kind == TIME_ZONE_ID_INVALID ? 0 : zone.Bias);
    tp->dstflag = static_cast<short>(kind == TIME_ZONE_ID_DAYLIGHT ? 1 : 0);
}
