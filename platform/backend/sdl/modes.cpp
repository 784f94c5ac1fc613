// The table of the SDL backend's modes: what opens each, and what the run
// is in it.
#include "backend/sdl/mode.h"

namespace platform::sdl {

// The modes, each in a file of its own, known here alone. Each opens its
// windows (the desktop windows come later, as the program shows its own);
// null, with the reason, where it cannot.
std::unique_ptr<Mode> OpenDesktopWindows(RunState& run, const SdlOptions& options, std::string& error);
std::unique_ptr<Mode> OpenTrialWindow(RunState& run, const SdlOptions& options, std::string& error);
std::unique_ptr<Mode> OpenHostWindow(RunState& run, const SdlOptions& options, std::string& error);
// A follower of a saver over each monitor: full screen on monitor
// options.followerMonitor alone (each_monitor_follower.cpp).
std::unique_ptr<Mode> OpenFollower(RunState& run, const SdlOptions& options, std::string& error);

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
