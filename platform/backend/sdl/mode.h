// The SDL backend's modes. The core (sdl_backend.cpp) keeps what every mode
// shares: SDL's library, the screen model, the refresh pacing, the pump and
// the wait, the clock, the keys and buttons held. A mode is the rest: which
// windows show the screen, and what of SDL's events reaches the program.
// The start-up decides the mode once (SdlMode); modes.cpp has the table of
// what opens each and what the run is in it.
//   desktop_windows.cpp  a dialog program: each top-level window a window of
//                        the desktop, until the program takes the whole screen
//   full_screen.cpp      the saver at work: full screen over the monitors
//   trial_window.cpp     --window: an ordinary window to try the saver in
//   host_window.cpp      the host window, a screen saver daemon's (--root,
//                        --window-id): it only shows
//   each_monitor*.cpp    a saver over each monitor (--monitors=each): the
//                        leader on the primary's full screen, which starts a
//                        follower for each other monitor and takes its input
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backend/desktop_host.h"
#include "backend/sdl/monitors.h"
#include "backend/sdl/run_state.h"
#include "backend/sdl/sdl_backend.h"

namespace platform::sdl {

class EachMonitorRole;

// What every mode does.
class Mode {
public:
    virtual ~Mode() = default;

    // The windows that show the screen now; the first one paces the
    // refreshes.
    virtual std::span<ScreenWindow> windows() = 0;
    // The windows appear, once the program shows something or waits for
    // the user (asked at every refresh): a program that ends at once, such
    // as a second copy of a saver, never takes the screen or the focus.
    virtual void show() = 0;
    // The mode's own part of one of SDL's events, before the common one:
    // true when the event is the mode's alone.
    virtual bool event(const SDL_Event& event) = 0;
};

// What a mode may do beyond that, each apart; the core asks the mode it
// has for each as the mode comes.

// What comes without an event of SDL's: looked for at every pump, and while
// the program waits at least once in pollInterval().
class Polls {
public:
    virtual ~Polls() = default;
    virtual void poll() = 0;
    virtual Clock::duration pollInterval() const = 0;
};

// Takes SDL's events once they have become input (RunState::input), before
// the program takes any: a follower sends it on, and its program sees none.
class TakesInput {
public:
    virtual ~TakesInput() = default;
    virtual void inputTaken() = 0;
};

// Shows the program's top-level windows on the desktop (DesktopHost's
// requests), until the program takes the whole screen.
class ShowsTopLevels {
public:
    virtual ~ShowsTopLevels() = default;
    virtual void topLevelWindowsChanged(const std::vector<TopLevelWindow>& windows) = 0;
    // The mode that taking the whole screen turns this one into.
    virtual std::unique_ptr<Mode> takeWholeScreen() = 0;
};

// Holds the keyboard and the pointer for a protected saver (true), and
// lets them go (false).
class HoldsInput {
public:
    virtual ~HoldsInput() = default;
    virtual void holdInput(bool hold) = 0;
};

// Its screen may take a new size from outside: asked once the program has
// ended, true when the program runs again at it (Backend::takeNewSize).
class TakesNewSize {
public:
    virtual ~TakesNewSize() = default;
    virtual bool takeNewSize() = 0;
};

// One monitor alone, of a saver over each monitor: the monitor (its place
// in FindMonitors' list) that the window keeps to as the monitors change,
// and whether it takes the keyboard's focus on X11 (the primary's does, a
// follower's not).
struct OneMonitor {
    size_t index;
    bool takesFocus;
};
// Full screen over the monitors of `plan`, which the desktop windows
// become, or over `alone`, with `role` in a saver over each monitor (the
// leader's or a follower's, which it shows through). When its windows
// cannot be opened it says so, and the program is asked to close: nothing
// can show it.
std::unique_ptr<Mode> OpenFullScreen(RunState& run, const FullScreenPlan& plan,
                                     std::optional<OneMonitor> alone = std::nullopt,
                                     std::unique_ptr<EachMonitorRole> role = nullptr);

// What is constant in a run of each mode, and what opens it.
struct ModeEntry {
    SdlMode mode;
    std::unique_ptr<Mode> (*open)(RunState& run, const SdlOptions& options, std::string& error);
    // The screen is an X window given by its id: SDL opens X alone, and
    // what the X server offers is not asked.
    bool givenXWindow = false;
    // DesktopHost's requests reach the mode, which shows the top-level
    // windows or, after, the whole screen.
    bool hostsDesktopWindows = false;
    // Nobody is at the screen to answer a message box (NobodyAnswers).
    bool nobodyAnswers = false;
    // The pointer over the windows is the program's to show or hide.
    bool ownsPointer = false;
    // Another program started this one, on a display that it has: a run in
    // memory is no way out of one that fails to open.
    bool startedByAnother = false;
};
const ModeEntry& ModeEntryOf(SdlMode mode);

}  // namespace platform::sdl
