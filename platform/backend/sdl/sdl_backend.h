// The real screen through SDL2.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/backend.h"
#include "backend/monitor_choice.h"
#include "backend/run_kind.h"

namespace platform {

struct SdlOptions {
    SdlMode mode = SdlMode::desktopWindows;
    DisplayKind display = DisplayKind::palette256;
    int width = 0, height = 0;                    // the trial window's size; 0: the default
    MonitorChoice monitors = MonitorChoice::all;  // what the full screen covers
    // A follower's monitor: SDL's order from 1, the primary first.
    int followerMonitor = 0;
    // The host window's id; 0: the root window.
    uint64_t hostWindowId = 0;
    std::optional<int64_t> startTimeMs;  // the wall clock at the start; the host's time when absent
};

// Opens the display in the mode of `options` (SdlMode). Null with a
// message for the user in `error` when there is no display to open.
std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string& error);
// Another program started a run of this mode, on a display that it has (a
// daemon's window, a follower's monitor).
bool SdlModeStartedByAnother(SdlMode mode);

// Once the program has ended: false when the display could no longer show
// it (the host window took a size that no screen may have); the reason has
// been reported.
bool SdlRunShown(Backend& backend);

}  // namespace platform
