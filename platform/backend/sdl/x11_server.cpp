// The X server through Xlib, for what SDL does not tell.
#include "backend/sdl/x11_server.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>
#include <tuple>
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

bool X11WindowOf(SDL_Window* window, X11Window& x11) {
#if defined(SELVANE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    x11.display = info.info.x11.display;
    x11.id = info.info.x11.window;
    return true;
#else
    (void)window;
    (void)x11;
    return false;
#endif
}

#ifdef SELVANE_HAVE_X11

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// While above 0, an error is the answer to a question (X11WindowTaken),
// not told.
int quietErrors = 0;

// The errors told so far, by error, request and resource: each is told
// once. At most so many are kept; past them, none is told any more.
using ToldError = std::tuple<int, int, unsigned long>;
std::set<ToldError> toldErrors;
constexpr size_t mostErrorsTold = 64;

int ReportXError(Display* display, XErrorEvent* event) {
    if (quietErrors > 0) return 0;
    const ToldError error{event->error_code, event->request_code, static_cast<unsigned long>(event->resourceid)};
    if (toldErrors.size() > mostErrorsTold || !toldErrors.insert(error).second) return 0;
    char text[160];
    XGetErrorText(display, event->error_code, text, sizeof text);
    if (toldErrors.size() > mostErrorsTold)
        std::fprintf(stderr, "X error (request %d, resource 0x%lx): %s; going on, and no further X error is told\n",
                     event->request_code, static_cast<unsigned long>(event->resourceid), text);
    else
        std::fprintf(stderr, "X error (request %d, resource 0x%lx): %s; going on\n", event->request_code,
                     static_cast<unsigned long>(event->resourceid), text);
    return 0;
}

// The connection has ended: nothing can be shown any more. Either the X
// server is gone (it ended, or the network broke), or it still runs and
// the connection alone was closed (another client may close any client's,
// XKillClient); a new connection tells which. Xlib's own handler would
// exit(), whose clean-up asks the dead connection for the end of SDL's
// windows and waits for ever at a whole core; the program ends at once
// instead, with code 1.
int EndWithTheConnection(Display* display) {
    const char* name = DisplayString(display);
    if (Display* again = XOpenDisplay(name)) {
        XCloseDisplay(again);
        std::fprintf(stderr, "%s: the connection to the X server %s was closed; the program ends\n", ProgramName(),
                     name);
    } else {
        std::fprintf(stderr, "%s: the X server %s is gone; the program ends\n", ProgramName(), name);
    }
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

#endif

void GlobalPointer(SDL_Window* window, int& x, int& y) {
#ifdef SELVANE_HAVE_X11
    X11Window x11;
    if (X11WindowOf(window, x11)) {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned mask = 0;
        if (XQueryPointer(static_cast<Display*>(x11.display), x11.id, &root, &child, &rootX, &rootY, &windowX, &windowY,
                          &mask)) {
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
#if defined(SELVANE_HAVE_X11) && defined(SELVANE_HAVE_XRANDR)
    X11Window x11;
    if (!X11WindowOf(window, x11)) return false;
    auto* d = static_cast<Display*>(x11.display);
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

bool X11RootBounds(SDL_Window* window, SDL_Rect& root) {
    X11Window x11;
    if (!X11WindowOf(window, x11)) return false;
    auto* d = static_cast<Display*>(x11.display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, DefaultRootWindow(d), &attributes)) return false;
    root = SDL_Rect{0, 0, attributes.width, attributes.height};
    return true;
}

bool X11WindowTaken(SDL_Window* window) {
    X11Window x11;
    if (!X11WindowOf(window, x11)) return false;
    auto* d = static_cast<Display*>(x11.display);
    // The errors of earlier requests are told as ever.
    XSync(d, False);
    ++quietErrors;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    const Status known = XQueryTree(d, x11.id, &root, &parent, &children, &count);
    if (children) XFree(children);
    XSync(d, False);
    --quietErrors;
    return !known || parent != root;
}

void X11WindowUnmapped(SDL_Window* window) {
    X11Window x11;
    if (!X11WindowOf(window, x11)) return;
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = static_cast<Display*>(x11.display);
    unmapped.xunmap.event = x11.id;
    unmapped.xunmap.window = x11.id;
    XPutBackEvent(unmapped.xunmap.display, &unmapped);
}

bool X11WindowMayBeTaken(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const int type = event.syswm.msg->msg.x11.event.type;
    return type == DestroyNotify || type == ReparentNotify;
}

X11Facts ProbeX11Facts() {
    X11Facts facts;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) return facts;
    Display* d = display.get();
    facts.root = SDL_Rect{0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};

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
    XSetIOErrorHandler(EndWithTheConnection);
}

#else

bool X11RootBounds(SDL_Window*, SDL_Rect&) { return false; }
bool X11WindowTaken(SDL_Window*) { return false; }
void X11WindowUnmapped(SDL_Window*) {}
bool X11WindowMayBeTaken(const SDL_Event&) { return false; }
X11Facts ProbeX11Facts() { return X11Facts{}; }
void SurviveXErrors() {}

#endif

}  // namespace platform::sdl
