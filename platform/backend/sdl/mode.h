// The SDL backend's modes. The core (sdl_backend.cpp) keeps what every mode
// shares: SDL's library, the screen model, the refresh pacing, the pump and
// the wait, the clock, the keys and buttons held. A mode is the rest: which
// windows show the screen, and what of SDL's events reaches the program.
//   desktop_windows.cpp  a dialog program: each top-level window a window of
//                        the desktop, until the program takes the whole screen
//   full_screen.cpp      the saver at work: full screen over the monitors
//   trial_window.cpp     --window: an ordinary window to try the saver in
//   host_window.cpp      the host window, a screen saver daemon's (--root,
//                        --window-id): it only shows
//   each_monitor.cpp     a saver over each monitor (--monitors=each): the
//                        primary's full screen, which starts a copy of the
//                        saver for each other monitor and takes their input
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/desktop_host.h"
#include "backend/input_queue.h"
#include "backend/program_name.h"
#include "backend/scripted_run.h"
#include "backend/screen.h"
#include "backend/sdl/monitors.h"
#include "backend/sdl/presenter.h"
#include "backend/sdl/sdl_backend.h"
#include "backend/sdl/x11.h"

namespace platform::sdl {

using Clock = std::chrono::steady_clock;

struct WindowDestroyer {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// One window that shows the screen, or a part of it: full screen on a
// monitor or over all of them, the trial window, the host window, or on
// the desktop a top-level window.
struct Part {
    std::unique_ptr<SDL_Window, WindowDestroyer> window;
    std::unique_ptr<Presenter> presenter;
    int left = 0, top = 0;  // the window's top left corner on the screen
};

// The screen's size where SDL finds no monitor, and the trial window's
// where none is given.
constexpr int defaultWidth = 800;
constexpr int defaultHeight = 600;

// The monitors as SDL finds them, the primary first.
struct Monitors {
    std::vector<SDL_Rect> bounds;  // in the desktop's coordinates
    std::vector<int> displays;     // SDL's index of each
    int pointerDisplay = 0;        // SDL's index of the one the pointer is on
};
Monitors FindMonitors();

// What every mode shares with the core.
struct Core {
    std::unique_ptr<Screen> screen;
    InputQueue input;
    // Where the program sees the pointer, on the screen.
    int cursorX = 0, cursorY = 0;
    // What the X server offers, on X11; not asked in the host window.
    bool x11 = false;
    X11Facts facts;
    // The time from one refresh to the next; 0: no pacing.
    Clock::duration period{};
    bool shown = false;         // a window has appeared for the user
    bool exposed = false;       // the windows are to be drawn again whole
    uint64_t shownVersion = 0;  // the screen's version that the windows show
    bool holding = false;       // a protected saver holds the keyboard and the pointer
    bool lost = false;          // the display can show the program no more: the run fails

    // An event at the pointer's place, such as a close request.
    void pushAtCursor(InputEvent::Kind kind);
    // The screen model of `kind` over `area` of the desktop, at the scale of
    // the monitor the pointer is on (text grows on a high-DPI monitor), its
    // refreshes keeping to the monitors `showing` (SDL's indexes). False,
    // with the reason, when it is too large.
    bool openScreen(DisplayKind kind, const SDL_Rect& area, const Monitors& monitors, std::span<const int> showing,
                    std::string& error);
    // A hidden window of `flags` over `area` of the desktop, its presenter
    // showing `view` of the screen (the software renderer where there is no
    // direct rendering; waiting for the display's refresh with `vsync`),
    // its texture the screen as it stands. False, with the reason, when
    // either cannot be made.
    bool openPart(Part& part, const SDL_Rect& area, Uint32 flags, const Presenter::View& view, bool vsync,
                  std::string& error) const;
};

// The part shown in SDL's window of that id; null when it is none of them.
Part* PartOf(std::span<Part> parts, Uint32 windowId);
// Shows the windows and raises them, the first one last, on top.
void ShowParts(std::span<Part> parts);

// Where nobody can answer a message box (a daemon's window, a follower of a
// saver over each monitor): its text goes to standard error, and its
// default button answers it.
class NobodyAnswers final : public ScriptedRun {
public:
    int answerMessageBox(const MessageBoxShown& box) override;
    bool inputOver() const override { return true; }
};

class Mode {
public:
    virtual ~Mode() = default;

    // The windows that show the screen now; the first one paces the
    // refreshes.
    virtual std::span<Part> parts() = 0;
    // The windows appear, once the program shows something or waits for
    // the user (asked at every refresh): a program that ends at once, such
    // as a second copy of a saver, never takes the screen or the focus.
    virtual void show() {}
    // The mode's own part of one of SDL's events, before the common one:
    // true when the event is the mode's alone.
    virtual bool event(const SDL_Event& event) {
        (void)event;
        return false;
    }
    // What comes without an event of SDL's: looked for at every pump, and
    // while the program waits at least once in pollInterval().
    virtual void poll() {}
    virtual std::optional<Clock::duration> pollInterval() const { return std::nullopt; }
    // After SDL's events have become input (Core::input), before the
    // program takes any: a follower sends it on, and its program sees none.
    virtual void inputTaken() {}
    // The pointer over the windows is the program's to show or hide.
    virtual bool ownsPointer() const { return true; }
    // Asked once the program has ended: the screen has a new size, and the
    // program runs again at it (Backend::takeNewSize).
    virtual bool takeNewSize() { return false; }

    // What the backend hands out in this mode: a host of desktop windows
    // (DesktopHost) in the desktop windows and on the full screen they
    // become, a scripted run in the host window.
    virtual bool hostsDesktopWindows() const { return false; }
    virtual ScriptedRun* scriptedRun() { return nullptr; }
    // DesktopHost's requests, in the modes that host desktop windows.
    virtual void topLevelWindowsChanged(const std::vector<TopLevelWindow>& windows) { (void)windows; }
    // The mode that taking the whole screen turns this one into; null when
    // it has the whole screen, or never takes it.
    virtual std::unique_ptr<Mode> takeWholeScreen() { return nullptr; }
    virtual void holdInput(bool hold) { (void)hold; }
};

// The modes. Each opens its windows (the desktop windows come later, as
// the program shows its own); null, with the reason, where it cannot.
std::unique_ptr<Mode> OpenDesktopWindows(Core& core, const SdlOptions& options, std::string& error);
std::unique_ptr<Mode> OpenTrialWindow(Core& core, const SdlOptions& options, std::string& error);
std::unique_ptr<Mode> OpenHostWindow(Core& core, const SdlOptions& options, std::string& error);
// One monitor alone, of a saver over each monitor: the monitor (its place
// in FindMonitors' list) that the window keeps to as the monitors change,
// and whether it takes the keyboard's focus on X11 (the primary's does, a
// follower's not).
struct OneMonitor {
    size_t index;
    bool takesFocus;
};
// Full screen over the monitors of `plan`, which the desktop windows
// become, or over `alone`. When its windows cannot be opened it says so,
// and the program is asked to close: nothing can show it.
std::unique_ptr<Mode> OpenFullScreen(Core& core, const FullScreenPlan& plan,
                                     std::optional<OneMonitor> alone = std::nullopt);
// The full screen of a saver over each monitor, on the primary monitor,
// which `primary` shows: it starts a follower for every other monitor and
// takes their input as its own.
std::unique_ptr<Mode> LeadEachMonitor(Core& core, std::unique_ptr<Mode> primary);
// A follower: full screen on monitor options.follower alone; null, with
// the reason, where it cannot be.
std::unique_ptr<Mode> OpenFollower(Core& core, const SdlOptions& options, std::string& error);

}  // namespace platform::sdl
