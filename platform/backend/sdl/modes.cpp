// The table of the SDL backend's modes: what opens each, and what the run
// is in it.
#include "backend/sdl/mode.h"

namespace platform::sdl {

namespace {

constexpr ModeEntry modes[] = {
    {.mode = SdlMode::desktopWindows, .open = OpenDesktopWindows, .hostsDesktopWindows = true, .ownsPointer = true},
    {.mode = SdlMode::trialWindow, .open = OpenTrialWindow, .ownsPointer = true},
    {.mode = SdlMode::hostWindow,
     .open = OpenHostWindow,
     .givenXWindow = true,
     .nobodyAnswers = true,
     .startedByAnother = true},
    {.mode = SdlMode::follower,
     .open = OpenFollower,
     .nobodyAnswers = true,
     .ownsPointer = true,
     .startedByAnother = true},
};

}  // namespace

const ModeEntry& ModeEntryOf(SdlMode mode) {
    for (const ModeEntry& entry : modes)
        if (entry.mode == mode) return entry;
    return modes[0];
}

}  // namespace platform::sdl
