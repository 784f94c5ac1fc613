// Another client of the X server, one that tries what an intruder can do to
// a protected saver's window with no privilege: unmap it and grab the
// keyboard in one flush, take the focus and the keyboard in a loop,
// destroy the window or hide it inside a window of its own, keep a window
// of its own raised over it, or close the saver's connection. Where the
// build has no Xlib there is none (SELVANE_E2E_XLIB unset).
#pragma once

#include "e2e/x_window.h"

#ifdef SELVANE_E2E_XLIB

#include <chrono>
#include <string>

namespace e2e {

class Intruder {
public:
    explicit Intruder(const std::string& display);
    ~Intruder();
    Intruder(const Intruder&) = delete;
    Intruder& operator=(const Intruder&) = delete;

    bool connected() const { return display_ != nullptr; }
    Display* display() const { return display_; }

    // Unmaps `target` and grabs the keyboard for a window of its own, both
    // in one flush: the grab's outcome (GrabSuccess when it got the keys).
    int unmapAndGrabKeyboard(Window target);
    // Grabs the keyboard and the pointer on the root window now: whether it
    // got either; what it got is let go at once.
    bool grabsAnything();
    // For `length`, as fast as the X server answers: the focus taken to a
    // window of its own again and again; the keyboard grabbed again and
    // again, let go at once when got, and the number of grabs it got.
    void takeFocusFor(std::chrono::milliseconds length);
    int grabKeyboardFor(std::chrono::milliseconds length);

    void destroy(Window target);
    // Reparents `target` into an unmapped window of its own.
    void hideInside(Window target);
    // An override-redirect window over the whole screen, raised every
    // millisecond for `length`.
    void raiseOverFor(std::chrono::milliseconds length);
    // Closes the connection of the client that made `target` (XKillClient).
    void killClientOf(Window target);
    // Declares a monitor of its own, the primary, over that part of the
    // screen, in the place of the first output's (xrandr --setmonitor NAME
    // GEOMETRY OUTPUT, as any client may); the X server forgets
    // it with the intruder's connection. False where the server has no
    // RandR 1.5 or the build no Xrandr.
    bool declareMonitor(int x, int y, int width, int height);

private:
    // A plain window of its own, mapped, over the top left corner.
    Window ownWindow(bool overrideRedirect, int width, int height);

    Display* display_ = nullptr;
};

}  // namespace e2e

#endif
