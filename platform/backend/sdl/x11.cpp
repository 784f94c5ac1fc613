// The X server through Xlib, for what SDL does not tell.
#include "backend/sdl/x11.h"

#include <cstdio>
#include <memory>

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef SELVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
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

void SurviveXErrors() { XSetErrorHandler(ReportXError); }

#else

X11Facts ProbeX11Facts() { return X11Facts{}; }

void SurviveXErrors() {}

#endif

}  // namespace platform::sdl
