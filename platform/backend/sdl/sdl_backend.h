// The real screen through SDL2.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/backend.h"

namespace platform {

struct SdlOptions {
    DisplayKind display = DisplayKind::palette256;
    bool window = false;                 // an ordinary window in place of the full screen
    int width = 0, height = 0;           // the window's size; 0: the default
    bool primaryMonitorOnly = false;     // full screen on the primary monitor, the others black
    std::optional<int64_t> startTimeMs;  // the wall clock at the start; the host's time when absent
    // A window that another program made (a screen saver daemon): the
    // screen is that window, at its size, following its resizes; no window
    // of the backend's own is mapped, no input is delivered, and SIGTERM
    // or SIGINT asks the program to close. foreignWindowId 0: the root window.
    bool foreignWindow = false;
    uint64_t foreignWindowId = 0;
};

// Opens the display: full screen over every monitor (one picture over
// their bounding box), an ordinary window, or the foreign window. Null with
// a message for the user in `error` when there is no
// display to open.
std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string& error);

}  // namespace platform
