// The X server through Xlib, for what SDL does not tell.
#include "backend/sdl/x11.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include <SDL.h>
#include <SDL_syswm.h>

#include "backend/sdl/mode.h"

#ifdef SELVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#ifdef SELVANE_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#endif

namespace platform::sdl {

void GlobalPointer(SDL_Window* window, int& x, int& y) {
#if defined(SELVANE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned mask = 0;
        if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX,
                          &windowY, &mask)) {
            x = rootX;
            y = rootY;
            return;
        }
    }
#else
    (void)window;
#endif
    SDL_GetGlobalMouseState(&x, &y);
}

bool X11MonitorBounds(SDL_Window* window, std::vector<SDL_Rect>& bounds) {
#if defined(SELVANE_HAVE_XRANDR) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* d = info.info.x11.display;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(d, &event, &error) || !XRRQueryVersion(d, &major, &minor) || major * 100 + minor < 105)
        return false;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
    if (!monitors) return false;
    std::vector<SDL_Rect> found;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        if (m.width > 0 && m.height > 0) found.push_back(SDL_Rect{m.x, m.y, m.width, m.height});
    }
    XRRFreeMonitors(monitors);
    if (found.empty()) return false;
    bounds = std::move(found);
    return true;
#else
    (void)window;
    (void)bounds;
    return false;
#endif
}

#ifdef SELVANE_HAVE_X11

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

int ReportXError(Display* display, XErrorEvent* event) {
    char text[160];
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "X error (request %d, resource 0x%lx): %s; going on\n", event->request_code,
                 static_cast<unsigned long>(event->resourceid), text);
    return 0;
}

// The X server is gone (it ended, or the connection broke): nothing can be
// shown any more. Xlib's own handler would exit(), whose clean-up asks the
// dead connection for the end of SDL's windows and waits for ever at a
// whole core; the program ends at once instead, with code 1.
int EndWithTheXServer(Display* display) {
    std::fprintf(stderr, "%s: the X server %s is gone; the program ends\n", ProgramName(), DisplayString(display));
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

X11Facts ProbeX11Facts() {
    X11Facts facts;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) return facts;
    Display* d = display.get();

    // A window manager after the desktop conventions names its check window
    // on the root window.
    facts.windowManager = false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                              &items, &after, &data);
        facts.windowManager = status == Success && type == XA_WINDOW && items == 1;
        if (data) XFree(data);
    }

    // The graphics card is reached through DRI, or through NVIDIA's own GLX.
    facts.directRendering = false;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(d, extension, &opcode, &event, &error)) facts.directRendering = true;
    }
    return facts;
}

void SurviveXErrors() {
    XSetErrorHandler(ReportXError);
    XSetIOErrorHandler(EndWithTheXServer);
}

#else

X11Facts ProbeX11Facts() { return X11Facts{}; }

void SurviveXErrors() {}

#endif

#if defined(SELVANE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

bool X11InputHold::start(SDL_Window* window) {
    stop();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* d = info.info.x11.display;
    window_ = window;
    display_ = d;
    xWindow_ = info.info.x11.window;
    // The window among the root window's children, whose order is the
    // stacking order.
    topLevel_ = xWindow_;
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, topLevel_, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        topLevel_ = parent;
    }
    // A window mapped over this one is told at once: SDL does not ask for
    // that, and hands on what the X server tells once asked to.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, xWindow_, &attributes))
        XSelectInput(d, xWindow_, attributes.your_event_mask | VisibilityChangeMask);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    takeBack();
    return true;
}

void X11InputHold::stop() {
    if (!window_) return;
    auto* d = static_cast<Display*>(display_);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    XUngrabPointer(d, CurrentTime);
    XFlush(d);
    window_ = nullptr;
}

void X11InputHold::takeBack() {
    if (!window_) return;
    auto* d = static_cast<Display*>(display_);
    // Owner events: the keys and the pointer go to the program's window as
    // they would without the grab.
    const int keyboard = XGrabKeyboard(d, xWindow_, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer = XGrabPointer(d, xWindow_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    // Unmapped by another client, before SDL has told: mapped again; the
    // grabs follow once it shows.
    if (keyboard == GrabNotViewable || pointer == GrabNotViewable) XMapRaised(d, xWindow_);
    raise();
    XFlush(d);
}

void X11InputHold::raise() {
    auto* d = static_cast<Display*>(display_);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return;
    const bool onTop = count > 0 && children[count - 1] == topLevel_;
    if (children) XFree(children);
    if (!onTop) XRaiseWindow(d, topLevel_);
}

bool X11InputHold::event(const SDL_Event& event) {
    if (!window_) return false;
    switch (event.type) {
    case SDL_SYSWMEVENT: {
        const SDL_SysWMmsg* msg = event.syswm.msg;
        if (msg && msg->subsystem == SDL_SYSWM_X11) {
            const XEvent& x = msg->msg.x11.event;
            if (x.type == VisibilityNotify && x.xvisibility.window == xWindow_ &&
                x.xvisibility.state != VisibilityUnobscured) {
                raise();
                XFlush(static_cast<Display*>(display_));
            }
        }
        return true;
    }
    case SDL_WINDOWEVENT:
        if (event.window.windowID != SDL_GetWindowID(window_)) return false;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_HIDDEN:
            // Another client unmapped the window, and the X server let the
            // grabs go with it.
            SDL_ShowWindow(window_);
            SDL_RaiseWindow(window_);
            takeBack();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Another client took the focus, and SDL let its grabs go.
            SDL_SetWindowInputFocus(window_);
            takeBack();
            break;
        // SDL lets the pointer go, or the keyboard, as it takes in the
        // focus or the pointer's coming and going.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_SHOWN: takeBack(); break;
        default: break;
        }
        return false;
    case SDL_MOUSEBUTTONUP:
        // SDL's capture of the pointer for a press ends with the release.
        takeBack();
        return false;
    default: return false;
    }
}

#else

bool X11InputHold::start(SDL_Window*) { return false; }
void X11InputHold::stop() {}
bool X11InputHold::event(const SDL_Event&) { return false; }
void X11InputHold::takeBack() {}
void X11InputHold::raise() {}

#endif

}  // namespace platform::sdl
