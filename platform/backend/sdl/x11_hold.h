// A protected saver's hold on the keyboard and the pointer on X11, as a
// screen locker's. Where there is no Xlib it holds nothing.
//
// The hold grabs both on the root window, on SDL's own connection, so that
// their events still come through SDL: the root window is always viewable,
// and no client can end the grab by unmapping, destroying or hiding the
// saver's window. It is held without a gap, never let go to be taken again:
// a grab made again while held only confirms it. SDL itself grabs and lets
// go as its window gains or loses the focus, is mapped or destroyed, or a
// button is pressed; to take them back after would leave a moment in which
// another client gets them. So while the hold lasts SDL's own grab requests
// on that connection leave the hold as it is, and SDL sees no change of
// the focus or of the window's mapping (Xlib hands it the connection's
// events, and the hold takes those out first): the hold answers them
// itself, the focus taken back, the window mapped again. A key typed while
// another client has the focus comes to the grab, and goes to the saver's
// window all the same. Whenever another window's place in the stacking
// order changes, the saver's window is raised over it again.
//
// SDL must never be asked to show the held window: SDL_ShowWindow would
// wait for a mapping that it is not told of.
#pragma once

union SDL_Event;
struct SDL_Window;

namespace platform::sdl {

class X11InputHold {
public:
    X11InputHold() = default;
    X11InputHold(const X11InputHold&) = delete;
    X11InputHold& operator=(const X11InputHold&) = delete;
    ~X11InputHold() { stop(); }

    // Holds the input for `window`; false, holding nothing, where it is no
    // window of an X server. Already holding for another window of the
    // same connection, the hold passes to this one without letting go.
    bool start(SDL_Window* window);
    // Lets the input go.
    void stop();
    bool holding() const { return window_ != nullptr; }
    // One of SDL's events, seen before the program's share of it: what the
    // X server tells of the stacking order and what the hold took out of
    // SDL's sight are answered. True when the event was the hold's alone.
    bool event(const SDL_Event& event);
    // Grabs the keyboard and the pointer again (nothing changes while they
    // are held, and another client's hold is tried on), maps the window
    // where it is unmapped, takes the focus back and raises the window
    // where another one is over it.
    void takeBack();

private:
    void attach(SDL_Window* window);
    void raise();

    SDL_Window* window_ = nullptr;
    void* display_ = nullptr;     // SDL's connection
    unsigned long xWindow_ = 0;   // the window
    unsigned long topLevel_ = 0;  // it or its ancestor among the root window's children
    long rootMask_ = 0;           // what the connection asked of the root window before
};

}  // namespace platform::sdl
