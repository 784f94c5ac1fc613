// What the backend asks of the X server itself, through Xlib, beside SDL:
// what the server offers, where the pointer is, how its errors are met, and
// a protected saver's hold on the input. Every function does nothing (or
// gives SDL's answer) where there is no Xlib.
#pragma once

#include <SDL_rect.h>

#include <vector>

union SDL_Event;
struct SDL_Window;

namespace platform::sdl {

// What the X server offers, learnt before the windows are made.
struct X11Facts {
    // Without a window manager nobody acts on a request for full screen,
    // and SDL waits in vain for the answer; a borderless window over the
    // whole display is then full screen already.
    bool windowManager = true;
    // Without direct rendering (Xvfb, a remote display) OpenGL would draw
    // in software too, slower than SDL's own software renderer and much
    // slower to start.
    bool directRendering = true;
};
X11Facts ProbeX11Facts();

// Where the pointer is on the X screen now, in the root window's
// coordinates, asked of the X server that shows `window` (SDL's own answer
// can lag behind a pointer moved by a test's tool); SDL's where there is
// no X server.
void GlobalPointer(SDL_Window* window, int& x, int& y);

// The monitors of the X server that shows `window` as they lie now, in the
// root window's coordinates, asked of its RandR extension: SDL 2.26 keeps
// the places and sizes that it found at its start. False where the server
// cannot tell (no RandR 1.5) or there is none, `bounds` then untouched.
bool X11MonitorBounds(SDL_Window* window, std::vector<SDL_Rect>& bounds);

// From now on an X error that a request meets is written to standard error
// and the program goes on, where Xlib's own handler would end it: a request
// that races with the end of a window (the server has destroyed it, a
// reply comes late) must not turn a clean end into a failure. When the X
// server itself is gone the program says so and ends at once, with code 1.
void SurviveXErrors();

// A protected saver's hold on the keyboard and the pointer, as a screen
// locker's. SDL lets its grabs go whenever its window loses the focus, and
// another client can take the focus at any time; a saver may let nothing
// go. So the hold grabs both itself, for the window, on SDL's own
// connection (their events still come through SDL), and takes them back
// whenever SDL or anything else may have let them go, and now and then,
// trying on while another client holds them. It maps the window again when
// another client unmaps it, and raises it over any window mapped over it.
class X11InputHold {
public:
    X11InputHold() = default;
    X11InputHold(const X11InputHold&) = delete;
    X11InputHold& operator=(const X11InputHold&) = delete;
    ~X11InputHold() { stop(); }

    // Holds the input for `window`; false, holding nothing, where it is no
    // window of an X server.
    bool start(SDL_Window* window);
    // Lets the pointer go. The keyboard stays with the window, whose own it
    // is on the full screen.
    void stop();
    bool holding() const { return window_ != nullptr; }
    // One of SDL's events, seen before the program's share of it: what may
    // have cost the hold takes it back. True when the event was the hold's
    // alone (what the X server tells of the window).
    bool event(const SDL_Event& event);
    // Grabs the keyboard and the pointer again (nothing changes while they
    // are held), maps the window where it is unmapped, and raises it where
    // another window is over it.
    void takeBack();

private:
    void raise();

    SDL_Window* window_ = nullptr;
    void* display_ = nullptr;     // SDL's connection
    unsigned long xWindow_ = 0;   // the window
    unsigned long topLevel_ = 0;  // it or its ancestor among the root window's children
};

}  // namespace platform::sdl
