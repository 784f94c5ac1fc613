// The backends that the start-up can install, one entry each, as a video
// core keeps a table of drivers: a headless run takes the headless one,
// every other run the first real screen this build has.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "backend/backend.h"
#include "backend/run_kind.h"
#include "start/start.h"

namespace platform {

struct OpenedBackend {
    std::unique_ptr<Backend> backend;  // null when it could not be opened
    int exitCode = 0;                  // then the run's exit code,
    std::string error;                 // and what to tell the user
};

struct BackendDriver {
    const char* name;
    bool headless;  // a screen in memory, chosen by --headless
    // `sdlMode` is the mode that the start-up decided, were it SDL's.
    OpenedBackend (*open)(const StartOptions& options, SdlMode sdlMode);
    // What is left to do once the program has ended (null: nothing). False
    // makes a run that ended with code 0 end with code 1; `error` has been
    // reported already.
    bool (*finish)(Backend& backend, std::string& error);
};

std::span<const BackendDriver> BackendDrivers();

}  // namespace platform
