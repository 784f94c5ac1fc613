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
};

// Opens the display: full screen over every monitor (one picture over
// their bounding box), or an ordinary window. Null with a message for the user in `error` when there is no
// display to open.
std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string& error);

}  // namespace platform
