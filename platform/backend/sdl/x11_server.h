// What the X server says, asked through Xlib beside SDL: what it offers,
// where the pointer is, where the monitors and the root window lie, what
// became of a window of the program's, and how its errors and the end of
// the connection are met. Every function does nothing (or gives SDL's
// answer) where there is no Xlib.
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
    // The root window, in its own coordinates; empty where it is not known.
    SDL_Rect root{0, 0, 0, 0};
};
X11Facts ProbeX11Facts();

// A window of SDL's as the X server knows it: SDL's connection (a Display)
// and the window's id. False where `window` is no window of an X server.
struct X11Window {
    void* display = nullptr;
    unsigned long id = 0;
};
bool X11WindowOf(SDL_Window* window, X11Window& x11);

// Where the pointer is on the X screen now, in the root window's
// coordinates, asked of the X server that shows `window` (SDL's own answer
// can lag behind a pointer moved by a test's tool); SDL's where there is
// no X server.
void GlobalPointer(SDL_Window* window, int& x, int& y);

// The monitors of the X server that shows `window` as they lie now, in the
// root window's coordinates, asked of its RandR extension: SDL 2.26 keeps
// the places and sizes that it found at its start. False where the server
// cannot tell (no RandR 1.5) or there is none, `bounds` then untouched.
// Any client may declare monitors: they say where pictures go, never what
// a screen saver may leave uncovered.
bool X11MonitorBounds(SDL_Window* window, std::vector<SDL_Rect>& bounds);

// The root window of the X server that shows `window` as it is now; false,
// `root` untouched, where there is none.
bool X11RootBounds(SDL_Window* window, SDL_Rect& root);

// Whether another client has taken `window` from the program: destroyed it
// (xdotool windowclose), or put it inside a window of its own, where it
// shows no more. Asked of the X server; an error that the asking meets is
// the answer, not told.
bool X11WindowTaken(SDL_Window* window);
// Tells SDL, as the X server would, that `window` is no longer mapped: for
// a window that another client has taken, which SDL would otherwise wait
// for in vain to see unmapped as it lets go of it.
void X11WindowUnmapped(SDL_Window* window);
// Whether one of SDL's events (SDL_SYSWMEVENT) tells that a window has been
// destroyed or has changed its parent, and X11WindowTaken may now say yes.
bool X11WindowMayBeTaken(const SDL_Event& event);

// From now on an X error that a request meets is written to standard error
// and the program goes on, where Xlib's own handler would end it: a request
// that races with the end of a window (the server has destroyed it, a
// reply comes late) must not turn a clean end into a failure. The same
// error of the same request on the same resource is told once: a window
// taken by another client must not fill the log. When the connection ends
// the program says whether the X server is gone or it closed the
// connection (another client can, with XKillClient), and ends at once,
// with code 1.
void SurviveXErrors();

}  // namespace platform::sdl
