// The screen in a web page: the screen model drawn to a <canvas> at the
// page's animation frames, input from the page's key and mouse events, and
// the page's clock. Built with emscripten; the page's side is the glue in
// selvane_glue.js. The program's waits sleep in the page (Asyncify), so a
// held picture costs the tab nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/backend.h"

namespace platform {

struct WebOptions {
    DisplayKind display = DisplayKind::palette256;
    // A canvas of this size in the page; 0: the whole of the page's window.
    int width = 0, height = 0;
    std::optional<int64_t> startTimeMs;  // the wall clock at the start; the page's time when absent
};

std::unique_ptr<Backend> CreateWebBackend(const WebOptions& options, std::string& error);

// The program has ended: the page keeps its last picture, keeps the files
// of the Windows directory in its storage, and offers to start again.
void EndWebRun(Backend& backend);

}  // namespace platform
