// The host window through Xlib, and the signals that end a daemon's saver.
#include "backend/sdl/host_window_x11.h"

#include <signal.h>

#include <cstdio>

#ifdef SELVANE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform::sdl {

namespace {

// One flag serves both signals and holds no count, so several signals before a take are reported
// as one. The type lets the handler store it whole while the program reads it.
volatile sig_atomic_t endSignal = 0;

// Only stores the flag, because little else may be done safely inside a signal handler.
void RememberEndSignal(int) { endSignal = 1; }

#ifdef SELVANE_HAVE_X11
// The errors of one request, quietly: a window that is gone is an answer.
bool failedRequest = false;
// Takes the place of Xlib's default handler, which would print the error and end the process. Xlib
// ignores the value returned.
int NoteXError(Display*, XErrorEvent*) {
    failedRequest = true;
    return 0;
}

// The window's attributes, or false when the server says there is no such window.
bool Attributes(Display* display, Window window, XWindowAttributes& attributes) {
    // Errors of earlier requests arrive here, while the previous handler is still set, and so are
    // not taken for this request's.
    XSync(display, False);
    failedRequest = false;
    auto previous = XSetErrorHandler(NoteXError);
    const Status status = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    // The handler is one for the whole process, SDL's connection included, so it is replaced only
    // for this request.
    XSetErrorHandler(previous);
    return status != 0 && !failedRequest;
}
#endif

}  // namespace

void CatchEndSignals() {
    struct sigaction action {};
    action.sa_handler = RememberEndSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TakeEndSignal() {
    if (!endSignal) return false;
    endSignal = 0;
    return true;
}

#ifdef SELVANE_HAVE_X11

HostWindowX11::~HostWindowX11() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool HostWindowX11::open(uint64_t id, std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "there is no X display to open (DISPLAY is unset or names no server)";
        return false;
    }
    // Kept before the window is looked for, so that the destructor closes the connection when the
    // window is missing too.
    display_ = display;
    id_ = id ? id : static_cast<uint64_t>(DefaultRootWindow(display));
    XWindowAttributes attributes;
    if (!Attributes(display, static_cast<Window>(id_), attributes)) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id_));
        error = std::string("there is no window ") + text + " on the X display";
        return false;
    }
    return true;
}

bool HostWindowX11::size(int& width, int& height) {
    XWindowAttributes attributes;
    // Without a connection, before open() or after it failed to get one, the answer is false and
    // width and height stay untouched.
    if (!display_ || !Attributes(static_cast<Display*>(display_), static_cast<Window>(id_), attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

#else

HostWindowX11::~HostWindowX11() = default;

bool HostWindowX11::open(uint64_t, std::string& error) {
    error = "this build draws into another program's window only on X (Xlib was not found when it was built)";
    return false;
}

bool HostWindowX11::size(int&, int&) { return false; }

#endif

}  // namespace platform::sdl
