// Whether anybody can see the windows: the monitors' power on X11, the
// compositor's frame callbacks on Wayland, and what SDL and the X server
// tell of a window's mapping and covering.
#include "backend/sdl/outputs_seen.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "backend/sdl/mode.h"

#if defined(SELVANE_HAVE_WAYLAND) && defined(SDL_VIDEO_DRIVER_WAYLAND)
#define SELVANE_WATCH_FRAMES 1
#include <wayland-client.h>
#endif
#if defined(SELVANE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#define SELVANE_WATCH_X11 1
#include <X11/Xlib.h>
#ifdef SELVANE_HAVE_DPMS
#include <X11/extensions/dpms.h>
#endif
#endif

namespace platform::sdl {

namespace {

using namespace std::chrono_literals;

// A frame asked with a present and unanswered this long: the compositor
// shows the window nowhere. Well beyond a refresh of any monitor, and
// beyond the wait for a frame within SDL's own present (three refreshes).
constexpr auto frameStarved = 250ms;
// A window's first frame is answered once the compositor has mapped it,
// which may take longer.
constexpr auto firstFrameStarved = 2s;
// How often the monitors' power is asked: seldom while they are on (off is
// seen at the latest this much later), often while they are off, so that
// the picture is shown again at once.
constexpr auto powerCheckOn = 500ms;
constexpr auto powerCheckOff = 100ms;

}  // namespace

struct OutputsSeen::Window {
    bool watched = false;
    bool hidden = false;   // unmapped or minimized
    bool covered = false;  // another window over it whole
    bool missed = false;   // a refresh went by while nobody saw it
    bool wasSeen = true;   // as last reported
    uint64_t presents = 0;
    unsigned long xWindow = 0;
    Uint32 wakeEvent = 0;
#ifdef SELVANE_WATCH_FRAMES
    wl_surface* surface = nullptr;
    wl_callback* frame = nullptr;  // asked with a present, not yet answered
#endif
    Clock::time_point askedAt{};
    bool answered = false;  // a frame has been answered
    // How long a frame may go unanswered while somebody sees the window.
    Clock::duration starvedAfter() const { return answered ? Clock::duration(frameStarved) : firstFrameStarved; }

    ~Window() {
#ifdef SELVANE_WATCH_FRAMES
        if (frame) wl_callback_destroy(frame);
#endif
    }
};

namespace {

#ifdef SELVANE_WATCH_FRAMES
void FrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* window = static_cast<OutputsSeen::Window*>(data);
    wl_callback_destroy(callback);
    window->frame = nullptr;
    const bool starved = OutputsSeen::Clock::now() - window->askedAt > window->starvedAfter();
    window->answered = true;
    // Nobody saw the window until now: whoever waits for that is woken.
    if (starved) {
        SDL_Event wake{};
        wake.type = window->wakeEvent;
        SDL_PushEvent(&wake);
    }
}
const wl_callback_listener frameListener{FrameDone};
#endif

bool WmInfo(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info);
}

}  // namespace

OutputsSeen::OutputsSeen() = default;
OutputsSeen::~OutputsSeen() = default;

void OutputsSeen::start(bool coverable, bool report) {
    started_ = true;
    coverable_ = coverable;
    report_ = report;
    const char* driver = SDL_GetCurrentVideoDriver();
    x11_ = driver && std::string(driver) == "x11";
    wayland_ = driver && std::string(driver) == "wayland";
    wakeEvent_ = SDL_RegisterEvents(1);
}

OutputsSeen::Window& OutputsSeen::windowOf(const ScreenWindow& win) {
    std::unique_ptr<Window>& window = windows_[SDL_GetWindowID(win.window.get())];
    if (!window) {
        window = std::make_unique<Window>();
        window->wakeEvent = wakeEvent_;
    }
    return *window;
}

void OutputsSeen::watch(Window& window, const ScreenWindow& win) {
    window.watched = true;
    SDL_SysWMinfo info;
    if (!WmInfo(win.window.get(), info)) return;
#ifdef SELVANE_WATCH_FRAMES
    if (info.subsystem == SDL_SYSWM_WAYLAND) window.surface = info.info.wl.surface;
#endif
#ifdef SELVANE_WATCH_X11
    if (info.subsystem == SDL_SYSWM_X11 && coverable_) {
        // The X server tells of the covering, and of a host window's
        // mapping (SDL asks nothing of a window it did not make), once
        // asked to; SDL hands it on.
        Display* d = info.info.x11.display;
        window.xWindow = info.info.x11.window;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(d, window.xWindow, &attributes)) {
            XSelectInput(d, window.xWindow, attributes.your_event_mask | VisibilityChangeMask | StructureNotifyMask);
            window.hidden = attributes.map_state != IsViewable &&
                            (SDL_GetWindowFlags(win.window.get()) & SDL_WINDOW_FOREIGN) != 0;
        }
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
#endif
}

bool OutputsSeen::event(const SDL_Event& event) {
    if (!started_) return false;
    if (event.type == wakeEvent_) return true;
    if (event.type == SDL_WINDOWEVENT) {
        auto found = windows_.find(event.window.windowID);
        if (found == windows_.end()) return false;
        Window& window = *found->second;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: window.hidden = true; break;
        case SDL_WINDOWEVENT_EXPOSED: window.covered = false; [[fallthrough]];
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: window.hidden = false; break;
        default: break;
        }
        return false;
    }
#ifdef SELVANE_WATCH_X11
    if (event.type == SDL_SYSWMEVENT && event.syswm.msg && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        for (auto& [id, window] : windows_) {
            if (!window->xWindow) continue;
            if (x.type == VisibilityNotify && x.xvisibility.window == window->xWindow)
                window->covered = x.xvisibility.state == VisibilityFullyObscured;
            else if (x.type == UnmapNotify && x.xunmap.window == window->xWindow)
                window->hidden = true;
            else if (x.type == MapNotify && x.xmap.window == window->xWindow)
                window->hidden = false;
        }
    }
#endif
    return false;
}

void OutputsSeen::askPower(const ScreenWindow& win) {
#if defined(SELVANE_WATCH_X11) && defined(SELVANE_HAVE_DPMS)
    SDL_SysWMinfo info;
    if (!WmInfo(win.window.get(), info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* d = info.info.x11.display;
    if (!powerKnown_) {
        powerKnown_ = true;
        int event = 0, error = 0;
        powerCapable_ = DPMSQueryExtension(d, &event, &error) && DPMSCapable(d);
    }
    if (!powerCapable_) return;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    // Standby and suspend darken the monitors as off does.
    if (DPMSInfo(d, &level, &enabled)) powerOff_ = enabled && level != DPMSModeOn;
#else
    (void)win;
#endif
}

void OutputsSeen::poll(std::span<ScreenWindow> windows) {
    if (!started_ || windows.empty()) return;
    // The watch of windows gone ends with them.
    std::erase_if(windows_, [windows](const auto& entry) {
        return std::none_of(windows.begin(), windows.end(),
                            [&](const ScreenWindow& win) { return SDL_GetWindowID(win.window.get()) == entry.first; });
    });
    for (const ScreenWindow& win : windows) {
        Window& window = windowOf(win);
        if (!window.watched) watch(window, win);
    }
    if (!x11_ || (powerKnown_ && !powerCapable_)) return;
    const auto now = Clock::now();
    if (now < nextPowerCheck_) return;
    askPower(windows.front());
    nextPowerCheck_ = now + (powerOff_ ? powerCheckOff : powerCheckOn);
}

std::optional<OutputsSeen::Clock::duration> OutputsSeen::pollInterval() const {
    if (powerOff_) return powerCheckOff;
    return std::nullopt;
}

bool OutputsSeen::seen(Window& window, Clock::time_point now) const {
    if (powerOff_ || window.hidden || window.covered) return false;
#ifdef SELVANE_WATCH_FRAMES
    if (window.frame && now - window.askedAt > window.starvedAfter()) return false;
#else
    (void)now;
#endif
    return true;
}

bool OutputsSeen::anySeen(std::span<ScreenWindow> windows) {
    if (!started_ || windows.empty()) return true;
    const auto now = Clock::now();
    bool any = false;
    for (size_t i = 0; i < windows.size(); ++i) {
        Window& window = windowOf(windows[i]);
        const bool seenNow = seen(window, now);
        any = any || seenNow;
        if (seenNow == window.wasSeen) continue;
        window.wasSeen = seenNow;
        if (report_ && windows.size() > 1)
            std::fprintf(stderr, "sdl: window %zu of %zu %s after its %llu presents\n", i + 1, windows.size(),
                         seenNow ? "seen again" : "seen by nobody", static_cast<unsigned long long>(window.presents));
    }
    if (any != anySeen_) {
        anySeen_ = any;
        if (report_)
            std::fprintf(stderr, "sdl: %s after %llu presents\n", any ? "seen again" : "nobody sees the windows",
                         static_cast<unsigned long long>(presents_));
    }
    return any;
}

OutputsSeen::Draw OutputsSeen::drawOf(const ScreenWindow& win) {
    if (!started_) return Draw::changes;
    Window& window = windowOf(win);
    if (!seen(window, Clock::now())) {
        window.missed = true;
        return Draw::nothing;
    }
    if (!window.missed) return Draw::changes;
    window.missed = false;
    return Draw::whole;
}

void OutputsSeen::presenting(const ScreenWindow& win) {
    ++presents_;
    if (!started_) return;
    Window& window = windowOf(win);
    ++window.presents;
    if (!wayland_) return;
#ifdef SELVANE_WATCH_FRAMES
    if (!window.watched) watch(window, win);
    // One frame asked at a time: how long the oldest present has waited
    // for the compositor's answer is what tells.
    if (!window.surface || window.frame) return;
    window.frame = wl_surface_frame(window.surface);
    if (!window.frame) return;
    wl_callback_add_listener(window.frame, &frameListener, &window);
    window.askedAt = Clock::now();
#endif
}

}  // namespace platform::sdl
