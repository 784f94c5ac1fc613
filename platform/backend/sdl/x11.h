// What the backend asks of the X server itself, through Xlib, beside SDL:
// what the server offers, where the pointer is, and how its errors are met.
// Every function does nothing (or gives SDL's answer) where there is no
// Xlib.
#pragma once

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

// From now on an X error that a request meets is written to standard error
// and the program goes on, where Xlib's own handler would end it: a request
// that races with the end of a window (the server has destroyed it, a
// reply comes late) must not turn a clean end into a failure.
void SurviveXErrors();

}  // namespace platform::sdl
