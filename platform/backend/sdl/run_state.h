// What the SDL backend and its mode share: the run's state (the screen
// model, the input, the pointer, the pacing), the windows that show the
// screen, and the monitors as SDL finds them.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "backend/input_queue.h"
#include "backend/program_name.h"
#include "backend/screen.h"
#include "backend/sdl/presenter.h"
#include "backend/sdl/x11_server.h"

namespace platform::sdl {

using Clock = std::chrono::steady_clock;

struct WindowDestroyer {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// One window of SDL's that shows the screen, or a part of it: full screen
// on a monitor or over all of them, the trial window, the host window, or
// on the desktop a top-level window.
struct ScreenWindow {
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

// The run's state, which the backend and its mode share.
struct RunState {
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
    bool openWindow(ScreenWindow& win, const SDL_Rect& area, Uint32 flags, const Presenter::View& view, bool vsync,
                    std::string& error) const;
    // The flags of a hidden window full screen over the area it is opened
    // at: on X11 one that no window manager moves (which the next window
    // made has too), elsewhere one full screen on its monitor.
    Uint32 fullScreenFlags() const;
};

// The window that is SDL's window of that id; null when it is none of them.
ScreenWindow* WindowOf(std::span<ScreenWindow> windows, Uint32 windowId);
// Shows the windows and raises them, the first one last, on top.
void ShowWindows(std::span<ScreenWindow> windows);

}  // namespace platform::sdl
