// The table of backends.
#include "start/backends.h"

#include <cstdint>
#include <optional>

#ifndef SELVANE_NO_HEADLESS
#include "backend/headless/headless.h"
#endif
#ifdef SELVANE_HAVE_WEB
#include "backend/web/web_backend.h"
#endif
#ifdef SELVANE_HAVE_SDL
#include "backend/sdl/sdl_backend.h"
#endif

namespace platform {

namespace {

#ifndef SELVANE_NO_HEADLESS
// The SdlMode goes unnamed because a run in memory has no use for it; it is there so that the
// function fits BackendDriver::open. Failure is told by a null backend, with the exit code and the
// message beside it.
OpenedBackend OpenHeadless(const StartOptions& options, SdlMode) {
    HeadlessOptions h;
    h.width = options.width;
    h.height = options.height;
    h.display = options.display;
    h.scale = options.scale;
    h.startTimeMs = options.startTimeMs;
    h.runForMs = options.runForMs;
    h.snapshot = options.snapshot;
    h.exportFile = options.exportFile;
    // exportFrames is 1 by default, so the file name decides whether there is an export: a plain
    // --headless run passes 0, while an export with --frames=3 passes 3.
    h.exportFrames = options.exportFile.empty() ? 0 : options.exportFrames;
    OpenedBackend opened;
    // A run without --events skips the loading and keeps the script as HeadlessOptions made it. A
    // file that does not load ends the run with 2, the same code as a malformed option.
    if (!options.events.empty() && !LoadEventsFile(options.events, h.script, opened.error)) {
        opened.exitCode = 2;
        return opened;
    }
    opened.backend = std::make_unique<HeadlessBackend>(std::move(h));
    return opened;
}

// The cast is unchecked. It holds because the table pairs this function with OpenHeadless, and
// RunProgram hands a driver's finish the backend that the same driver opened.
bool FinishHeadless(Backend& backend, std::string& error) {
    return static_cast<HeadlessBackend&>(backend).finish(error);
}
#endif

#ifdef SELVANE_HAVE_WEB
// The page: the whole of its window, or a canvas of the size of --window.
OpenedBackend OpenWeb(const StartOptions& options, SdlMode) {
    WebOptions w;
    w.display = options.display;
    if (options.window) {
        w.width = options.width;
        w.height = options.height;
    }
    w.startTimeMs = options.startTimeMs;
    OpenedBackend opened;
    opened.backend = CreateWebBackend(w, opened.error);
    if (!opened.backend) opened.exitCode = 1;
    return opened;
}

// Returning true leaves the program's own exit code as it is.
bool FinishWeb(Backend& backend, std::string&) {
    EndWebRun(backend);
    return true;
}
#endif

#ifdef SELVANE_HAVE_SDL
// A window id as X gives it: hexadecimal with 0x, else decimal; never 0.
std::optional<uint64_t> ParseWindowId(const std::string& text) {
    // Asking for more than two characters leaves a bare "0x" to the decimal branch, where the 'x'
    // is refused as no digit.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Limiting the digits first keeps the sum below far from overflow: at most 0xFFFFFFFF in
    // hexadecimal or 9999999999 in decimal. Leading zeros count towards the limit.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // "0x1a00007" has the digits 1, a, 0, 0, 0, 0, 7 and gives 27262983, which is within X's
        // range.
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    // X's ids have 29 bits.
    if (value == 0 || value > 0x1FFFFFFFu) return std::nullopt;
    return value;
}

OpenedBackend OpenSdl(const StartOptions& options, SdlMode sdlMode) {
    SdlOptions s;
    s.mode = sdlMode;
    s.display = options.display;
    s.width = options.width;
    s.height = options.height;
    s.monitors = options.monitors;
    s.followerMonitor = options.follower;
    s.startTimeMs = options.startTimeMs;
    OpenedBackend opened;
    // The id is checked here and not while the options are parsed, so a bad one ends the run with
    // 1 and not 2. An empty one, which stands for the root window, leaves the field at its
    // default.
    if (sdlMode == SdlMode::hostWindow) {
        if (!options.hostWindowId.empty()) {
            std::optional<uint64_t> id = ParseWindowId(options.hostWindowId);
            if (!id) {
                opened.exitCode = 1;
                opened.error = "\"" + options.hostWindowId +
                               "\" is not a window's id: a number, hexadecimal with 0x (such as 0x1a00007) or decimal";
                return opened;
            }
            s.hostWindowId = *id;
        }
    }
    opened.backend = CreateSdlBackend(s, opened.error);
    if (!opened.backend) {
        opened.exitCode = 1;
        // A daemon's window, or a follower's monitor, is on a display that
        // its starter has: a run in memory is no way out there.
        if (!SdlModeStartedByAnother(sdlMode))
            opened.error += "\nwithout a display, run on a screen in memory with --headless=WIDTHxHEIGHT";
    }
    return opened;
}

bool FinishSdl(Backend& backend, std::string&) { return SdlRunShown(backend); }
#endif

// The order matters: ChooseDriver takes the first entry whose headless flag fits the run, so a
// build with both real screens uses the web one.
constexpr BackendDriver drivers[] = {
#ifndef SELVANE_NO_HEADLESS
    {"headless", true, OpenHeadless, FinishHeadless},
#endif
#ifdef SELVANE_HAVE_WEB
    {"web", false, OpenWeb, FinishWeb},
#endif
#ifdef SELVANE_HAVE_SDL
    {"sdl", false, OpenSdl, FinishSdl},
#endif
};

}  // namespace

std::span<const BackendDriver> BackendDrivers() { return drivers; }

}  // namespace platform
