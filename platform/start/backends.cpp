// The table of backends.
#include "start/backends.h"

#include "backend/headless/headless.h"
#ifdef SELVANE_HAVE_SDL
#include "backend/sdl/sdl_backend.h"
#endif

namespace platform {

namespace {

OpenedBackend OpenHeadless(const StartOptions& options) {
    HeadlessOptions h;
    h.width = options.width;
    h.height = options.height;
    h.display = options.display;
    h.scale = options.scale;
    h.startTimeMs = options.startTimeMs;
    h.runForMs = options.runForMs;
    h.snapshot = options.snapshot;
    OpenedBackend opened;
    if (!options.events.empty() && !LoadEventsFile(options.events, h.script, opened.error)) {
        opened.exitCode = 2;
        return opened;
    }
    opened.backend = std::make_unique<HeadlessBackend>(std::move(h));
    return opened;
}

bool FinishHeadless(Backend& backend, std::string& error) {
    return static_cast<HeadlessBackend&>(backend).finish(error);
}

#ifdef SELVANE_HAVE_SDL
OpenedBackend OpenSdl(const StartOptions& options) {
    SdlOptions s;
    s.display = options.display;
    s.window = options.window;
    s.width = options.width;
    s.height = options.height;
    s.startTimeMs = options.startTimeMs;
    OpenedBackend opened;
    opened.backend = CreateSdlBackend(s, opened.error);
    if (!opened.backend) {
        opened.exitCode = 1;
        opened.error += "\nwithout a display, run on a screen in memory with --headless=WIDTHxHEIGHT";
    }
    return opened;
}
#endif

constexpr BackendDriver drivers[] = {
    {"headless", true, OpenHeadless, FinishHeadless},
#ifdef SELVANE_HAVE_SDL
    {"sdl", false, OpenSdl, nullptr},
#endif
};

}  // namespace

std::span<const BackendDriver> BackendDrivers() { return drivers; }

}  // namespace platform
