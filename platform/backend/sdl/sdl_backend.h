// The real screen through SDL2.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/backend.h"
#include "backend/monitor_choice.h"

namespace platform {

struct SdlOptions {
    DisplayKind display = DisplayKind::palette256;
    bool window = false;                          // an ordinary window in place of the full screen
    int width = 0, height = 0;                    // the window's size; 0: the default
    MonitorChoice monitors = MonitorChoice::all;  // what the full screen covers
    // A follower of a saver over each monitor: full screen on monitor
    // `follower` (SDL's order from 1, the primary first) alone; it shows
    // only, sends its input to the saver on the primary monitor, connected
    // on standard input, and asks the program to close when that one ends.
    // 0: none.
    int follower = 0;
    std::optional<int64_t> startTimeMs;  // the wall clock at the start; the host's time when absent
    // The host window, which a screen saver daemon made: the screen is
    // that window, at its size, following its resizes; no window of the
    // backend's own is mapped, no input is delivered, and SIGTERM or SIGINT
    // asks the program to close. hostWindowId 0: the root window.
    bool hostWindow = false;
    uint64_t hostWindowId = 0;
};

// Opens the display in one of its modes: the desktop windows of a dialog
// program (which become full screen over every monitor, one picture over
// their bounding box, when the program takes the whole screen), the trial
// window, or the host window. Null with a message for the user in `error`
// when there is no display to open.
std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string& error);

// Once the program has ended: false when the display could no longer show
// it (the host window took a size that no screen may have); the reason has
// been reported.
bool SdlRunShown(Backend& backend);

}  // namespace platform
