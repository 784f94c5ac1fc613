/*
 * Acts as a second X client on a connection of its own, making each attempt out of plain Xlib
 * requests. The request methods use display_ without testing it, so connected() has to be true
 * before they are called. Short-lived windows come from ownWindow() and are destroyed by the
 * method that asked for them. The methods end in a round trip to the server, so that their
 * requests have been handled, and any errors delivered, before the caller looks at the screen. The
 * timed ones keep the caller's thread until their length is over.
 */
#include "e2e/x_intruder.h"

#ifdef SELVANE_E2E_XLIB

#include <thread>

#if __has_include(<X11/extensions/Xrandr.h>)
#include <X11/extensions/Xrandr.h>
#define SELVANE_E2E_XRANDR 1
#endif

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The intruder's own requests may meet the end of the saver's window; an
// error is no reason for the test to end.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

Intruder::Intruder(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    // Xlib has one error handler for the whole process: this replaces the default, which would
    // exit, for every connection in the test program, and stays set after the intruder is gone.
    XSetErrorHandler(IgnoreError);
}

Intruder::~Intruder() {
    if (display_) XCloseDisplay(display_);
}

Window Intruder::ownWindow(bool overrideRedirect, int width, int height) {
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    // With override-redirect a window manager neither places nor decorates the window, which
    // raiseOverFor() needs to cover the screen from 0,0.
    attributes.override_redirect = overrideRedirect ? True : False;
    attributes.background_pixel = WhitePixel(display_, screen);
    const Window window = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window);
    XSync(display_, False);
    return window;
}

int Intruder::unmapAndGrabKeyboard(Window target) {
    const Window own = ownWindow(false, 50, 50);
    XUnmapWindow(display_, target);
    // The grab waits for its reply: the unmap goes out with it.
    const int grab = XGrabKeyboard(display_, own, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // Sent whatever the outcome, since an ungrab from a client without the grab does nothing. The
    // result was stored before, so AlreadyGrabbed, for example, still reaches the caller.
    XUngrabKeyboard(display_, CurrentTime);
    XDestroyWindow(display_, own);
    XSync(display_, False);
    return grab;
}

bool Intruder::grabsAnything() {
    const Window root = DefaultRootWindow(display_);
    const int keyboard = XGrabKeyboard(display_, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer = XGrabPointer(display_, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                     CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    XSync(display_, False);
    // Both grabs are tried before either is judged: a keyboard already grabbed and a pointer that
    // is free still give true.
    return keyboard == GrabSuccess || pointer == GrabSuccess;
}

void Intruder::takeFocusFor(std::chrono::milliseconds length) {
    const Window own = ownWindow(false, 50, 50);
    for (const auto end = Clock::now() + length; Clock::now() < end;) {
        // RevertToParent decides where the focus goes once the window is destroyed below: to its
        // nearest viewable ancestor.
        XSetInputFocus(display_, own, RevertToParent, CurrentTime);
        // Waiting for the server on each pass keeps requests from piling up in the buffer and
        // running on after `length`.
        XSync(display_, False);
    }
    XDestroyWindow(display_, own);
    XSync(display_, False);
}

int Intruder::grabKeyboardFor(std::chrono::milliseconds length) {
    const Window root = DefaultRootWindow(display_);
    int got = 0;
    for (const auto end = Clock::now() + length; Clock::now() < end;) {
        if (XGrabKeyboard(display_, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
            ++got;
            XUngrabKeyboard(display_, CurrentTime);
        }
    }
    // An ungrab stays in Xlib's buffer until the next grab or this sync sends it; without the sync
    // the last grab could outlast the call.
    XSync(display_, False);
    return got;
}

void Intruder::destroy(Window target) {
    XDestroyWindow(display_, target);
    XSync(display_, False);
}

void Intruder::hideInside(Window target) {
    const int screen = DefaultScreen(display_);
    const Window hidden = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 10, 10, 0,
                                              BlackPixel(display_, screen), BlackPixel(display_, screen));
    // The new parent is never mapped, so the target cannot be seen even while it counts as mapped
    // itself. The parent must stay: destroying it would destroy the target, now its child, as
    // well.
    XReparentWindow(display_, target, hidden, 0, 0);
    XSync(display_, False);
}

void Intruder::raiseOverFor(std::chrono::milliseconds length) {
    const int screen = DefaultScreen(display_);
    const Window over = ownWindow(true, DisplayWidth(display_, screen), DisplayHeight(display_, screen));
    for (const auto end = Clock::now() + length; Clock::now() < end;) {
        XRaiseWindow(display_, over);
        // A flush sends the raise without waiting for an answer; the sleep sets the pace.
        XFlush(display_);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XDestroyWindow(display_, over);
    XSync(display_, False);
}

void Intruder::killClientOf(Window target) {
    XKillClient(display_, target);
    XSync(display_, False);
}

bool Intruder::declareMonitor(int x, int y, int width, int height) {
#ifdef SELVANE_E2E_XRANDR
    int event = 0, error = 0, major = 0, minor = 0;
    // Version 1.4 gives 104 and is refused, 1.5 gives 105 and passes, as does 2.0 with 200.
    if (!XRRQueryExtension(display_, &event, &error) || !XRRQueryVersion(display_, &major, &minor) ||
        major * 100 + minor < 105)
        return false;
    // Over the first output, whose own monitor it then stands in for.
    XRRScreenResources* resources = XRRGetScreenResources(display_, DefaultRootWindow(display_));
    if (!resources) return false;
    const bool output = resources->noutput > 0;
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, output ? 1 : 0);
    if (monitor && output) monitor->outputs[0] = resources->outputs[0];
    // The output's id has been copied by now, and freeing before the null test below covers both
    // ways out.
    XRRFreeScreenResources(resources);
    if (!monitor) return false;
    monitor->name = XInternAtom(display_, "INTRUDER", False);
    monitor->primary = True;
    monitor->x = x;
    monitor->y = y;
    monitor->width = width;
    monitor->height = height;
    // The physical size is in millimetres, taken as four pixels to one: a width of 1024 gives 256.
    monitor->mwidth = width / 4;
    monitor->mheight = height / 4;
    XRRSetMonitor(display_, DefaultRootWindow(display_), monitor);
    XRRFreeMonitors(monitor);
    XSync(display_, False);
    return true;
#else
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    return false;
#endif
}

}  // namespace e2e

#endif
