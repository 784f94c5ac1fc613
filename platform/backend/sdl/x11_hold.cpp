// The hold on the input through Xlib, on SDL's connection.
#include "backend/sdl/x11_hold.h"

#include <dlfcn.h>

#include <atomic>

#include <SDL.h>
#include <SDL_syswm.h>

#include "backend/sdl/x11_server.h"

#if defined(SELVANE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
// XESetWireToEvent: the events of the connection, seen as Xlib reads them.
#include <X11/Xlibint.h>
#endif

namespace platform::sdl {

#if defined(SELVANE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// What the hold watches, shared with the conversion of the connection's
// events, which Xlib runs wherever it reads them. One hold at a time.
struct Watch {
    Display* display = nullptr;
    ::Window root = 0;
    std::atomic<unsigned long> window{0};
    // An event of SDL's own kind asks for the hold's answer at once: one at
    // a time in SDL's queue.
    Uint32 wakeEvent = 0;
    std::atomic<bool> wakePending{false};
};
Watch watch;

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
// The events taken out of SDL's sight, and Xlib's own conversion of each.
constexpr int watchedTypes[] = {KeyPress, KeyRelease, FocusIn, FocusOut, UnmapNotify, MapNotify};
WireToEvent previous[LASTEvent] = {};

// Xlib's own grabs, beside the program's below.
struct Grabs {
    decltype(&XGrabKeyboard) grabKeyboard = nullptr;
    decltype(&XGrabPointer) grabPointer = nullptr;
    decltype(&XUngrabKeyboard) ungrabKeyboard = nullptr;
    decltype(&XUngrabPointer) ungrabPointer = nullptr;
};
Grabs RealGrabs() {
    Grabs grabs;
    grabs.grabKeyboard = reinterpret_cast<decltype(&XGrabKeyboard)>(dlsym(RTLD_NEXT, "XGrabKeyboard"));
    grabs.grabPointer = reinterpret_cast<decltype(&XGrabPointer)>(dlsym(RTLD_NEXT, "XGrabPointer"));
    grabs.ungrabKeyboard = reinterpret_cast<decltype(&XUngrabKeyboard)>(dlsym(RTLD_NEXT, "XUngrabKeyboard"));
    grabs.ungrabPointer = reinterpret_cast<decltype(&XUngrabPointer)>(dlsym(RTLD_NEXT, "XUngrabPointer"));
    return grabs;
}
const Grabs real = RealGrabs();

// While the hold lasts on that connection.
bool Held(Display* display) { return watch.window != 0 && display == watch.display; }

void Wake() {
    if (watch.wakePending.exchange(true)) return;
    SDL_Event event{};
    event.type = watch.wakeEvent;
    SDL_PushEvent(&event);
}

// Xlib's conversion of an event, then the hold's share: false takes the
// event out of the connection's queue. Runs inside Xlib: no request may be
// made here.
Bool Convert(Display* display, XEvent* event, xEvent* wire) {
    const WireToEvent convert = previous[wire->u.u.type & 0x7f];
    if (!convert || !convert(display, event, wire)) return False;
    const ::Window window = watch.window;
    if (display != watch.display || window == 0) return True;
    switch (event->type) {
    case FocusIn: return False;
    case FocusOut:
        // The hold's own grab moves the focus too (NotifyGrab): no loss.
        if (event->xfocus.window == window && event->xfocus.mode != NotifyGrab && event->xfocus.mode != NotifyUngrab)
            Wake();
        return False;
    case UnmapNotify:
        if (event->xunmap.event != window) return True;
        Wake();
        return False;
    case MapNotify: return event->xmap.event == window ? False : True;
    case KeyPress:
    case KeyRelease:
        // Another window has the focus: the key came to the grab, and is
        // the saver's all the same.
        if (event->xkey.window == watch.root) {
            event->xkey.window = window;
            event->xkey.subwindow = None;
        }
        return True;
    default: return True;
    }
}

}  // namespace

bool X11InputHold::start(SDL_Window* window) {
    X11Window x11;
    if (!X11WindowOf(window, x11)) {
        stop();
        return false;
    }
    if (window_ && x11.display != display_) stop();
    auto* d = static_cast<Display*>(x11.display);
    if (!window_) {
        display_ = d;
        watch.display = d;
        watch.root = DefaultRootWindow(d);
        if (watch.wakeEvent == 0) watch.wakeEvent = SDL_RegisterEvents(1);
        // Every change of the stacking order among the root window's
        // children is told (SDL hands it on as its own kind of event).
        XWindowAttributes root;
        rootMask_ = XGetWindowAttributes(d, watch.root, &root) ? root.your_event_mask : 0;
        XSelectInput(d, watch.root, rootMask_ | SubstructureNotifyMask);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        // SDL would take the pointer for itself while a button is down,
        // and let it go with the button.
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
        for (const int type : watchedTypes) previous[type] = XESetWireToEvent(d, type, Convert);
        // What Xlib had read before is out of SDL's sight too.
        XSync(d, False);
        XEvent dropped;
        while (XCheckTypedEvent(d, FocusIn, &dropped) || XCheckTypedEvent(d, FocusOut, &dropped)) {
        }
    }
    attach(window);
    takeBack();
    return true;
}

void X11InputHold::attach(SDL_Window* window) {
    auto* d = static_cast<Display*>(display_);
    X11Window x11;
    X11WindowOf(window, x11);
    window_ = window;
    xWindow_ = x11.id;
    watch.window = xWindow_;
    XEvent dropped;
    while (XCheckTypedWindowEvent(d, xWindow_, MapNotify, &dropped) ||
           XCheckTypedWindowEvent(d, xWindow_, UnmapNotify, &dropped)) {
    }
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
}

void X11InputHold::stop() {
    if (!window_) return;
    auto* d = static_cast<Display*>(display_);
    for (const int type : watchedTypes) XESetWireToEvent(d, type, previous[type]);
    watch.window = 0;
    watch.display = nullptr;
    XSelectInput(d, DefaultRootWindow(d), rootMask_);
    SDL_ResetHint(SDL_HINT_MOUSE_AUTO_CAPTURE);
    // The keyboard stays with the window, whose own it is on the full
    // screen.
    real.ungrabPointer(d, CurrentTime);
    XFlush(d);
    window_ = nullptr;
}

void X11InputHold::takeBack() {
    if (!window_) return;
    auto* d = static_cast<Display*>(display_);
    const ::Window root = DefaultRootWindow(d);
    // Owner events: the keys and the pointer go to the program's window as
    // they would without the grab.
    real.grabKeyboard(d, root, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    real.grabPointer(d, root, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, xWindow_, &attributes)) {
        if (attributes.map_state == IsUnmapped) {
            XMapRaised(d, xWindow_);
            XGetWindowAttributes(d, xWindow_, &attributes);
        }
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (attributes.map_state == IsViewable && focus != xWindow_)
            XSetInputFocus(d, xWindow_, RevertToParent, CurrentTime);
    }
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
    if (event.type == watch.wakeEvent) {
        watch.wakePending = false;
        takeBack();
        return true;
    }
    switch (event.type) {
    case SDL_SYSWMEVENT: {
        const SDL_SysWMmsg* msg = event.syswm.msg;
        if (!msg || msg->subsystem != SDL_SYSWM_X11) return true;
        const XEvent& x = msg->msg.x11.event;
        auto* d = static_cast<Display*>(display_);
        const ::Window root = DefaultRootWindow(d);
        // Another window has come over this one, or may have: a change of
        // the stacking order among the root window's children.
        const bool over = (x.type == VisibilityNotify && x.xvisibility.window == xWindow_ &&
                           x.xvisibility.state != VisibilityUnobscured) ||
                          (x.type == ConfigureNotify && x.xconfigure.event == root &&
                           x.xconfigure.window != topLevel_) ||
                          (x.type == MapNotify && x.xmap.event == root && x.xmap.window != topLevel_) ||
                          (x.type == CirculateNotify && x.xcirculate.event == root && x.xcirculate.window != topLevel_);
        if (over) {
            XRaiseWindow(d, topLevel_);
            XFlush(d);
        }
        return true;
    }
    case SDL_WINDOWEVENT:
        // A change of the focus that SDL saw before the hold began, and
        // takes in only now: SDL has let the input go.
        if (event.window.windowID == SDL_GetWindowID(window_) &&
            (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
            takeBack();
        return false;
    default: return false;
    }
}

}  // namespace platform::sdl

// SDL grabs the keyboard and the pointer for its window, and lets them go,
// as its window gains or loses the focus, is mapped, is destroyed, or a
// button is pressed and released; on the hold's connection each of those
// would open a moment in which another client takes them. While the hold
// lasts, SDL's requests (which call these, where SDL is linked to Xlib)
// find them held already, and leave them held.
extern "C" {

int XGrabKeyboard(Display* display, Window window, Bool ownerEvents, int pointerMode, int keyboardMode, Time time) {
    using platform::sdl::real;
    if (platform::sdl::Held(display)) return GrabSuccess;
    return real.grabKeyboard ? real.grabKeyboard(display, window, ownerEvents, pointerMode, keyboardMode, time)
                             : GrabNotViewable;
}

int XGrabPointer(Display* display, Window window, Bool ownerEvents, unsigned int eventMask, int pointerMode,
                 int keyboardMode, Window confineTo, Cursor cursor, Time time) {
    using platform::sdl::real;
    if (platform::sdl::Held(display)) return GrabSuccess;
    return real.grabPointer ? real.grabPointer(display, window, ownerEvents, eventMask, pointerMode, keyboardMode,
                                               confineTo, cursor, time)
                            : GrabNotViewable;
}

int XUngrabKeyboard(Display* display, Time time) {
    using platform::sdl::real;
    if (platform::sdl::Held(display)) return 1;
    return real.ungrabKeyboard ? real.ungrabKeyboard(display, time) : 0;
}

int XUngrabPointer(Display* display, Time time) {
    using platform::sdl::real;
    if (platform::sdl::Held(display)) return 1;
    return real.ungrabPointer ? real.ungrabPointer(display, time) : 0;
}

}  // extern "C"

namespace platform::sdl {

#else

bool X11InputHold::start(SDL_Window*) { return false; }
void X11InputHold::stop() {}
bool X11InputHold::event(const SDL_Event&) { return false; }
void X11InputHold::takeBack() {}
void X11InputHold::attach(SDL_Window*) {}
void X11InputHold::raise() {}

#endif

}  // namespace platform::sdl
