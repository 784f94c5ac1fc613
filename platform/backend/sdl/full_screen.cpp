// Full screen over the monitors: the saver at work. The screen is the
// bounding box of the monitors (or the primary one alone), one picture
// over them all. On X11, whose monitors share the desktop's coordinates,
// one window covers the box: under a window manager an override-redirect
// one, which the window manager leaves alone as it does screen savers'
// windows, and it takes the keyboard itself. Elsewhere (Wayland) each
// monitor has a full-screen window of its own, showing its part.
// A protected saver holds the keyboard and the pointer on X11, whatever
// other clients do (x11_hold.h). On X11 the window covers the whole root
// window, whatever monitors a client declares; when another client
// destroys it, or hides it inside a window of its own, a protected saver
// makes its windows again and holds on, and any other saver ends as on
// input: never a saver without a window.
//
// The monitors may change while the saver runs: one added or removed, moved
// or given another mode (the compositor applying its configuration just
// after the saver started, or the user). The windows follow: each monitor
// is covered again by a window showing its part of the screen, which keeps
// its size and its place on the desktop (the program runs on, a protected
// saver with its password prompt); what a monitor has beyond the screen is
// black.
#include <algorithm>
#include <cstdio>

#include "backend/sdl/mode.h"
#include "backend/sdl/x11_hold.h"
#include "backend/sdl/x11_server.h"

namespace platform::sdl {

namespace {

// How often a protected saver looks that it still holds the input and is
// on top, at the least.
constexpr auto holdCheckInterval = std::chrono::milliseconds(100);
// How often the monitors are looked at, at the least. SDL 2.26 tells of a
// monitor added or removed, but not of one moved or given another mode.
constexpr auto monitorCheckInterval = std::chrono::milliseconds(500);

// How a window of `area` shows the screen at `screen` (both in the
// desktop's coordinates).
Presenter::View ViewIn(const SDL_Rect& screen, const SDL_Rect& area) {
    const WindowView view = ViewOf(screen, area);
    return Presenter::View{area.w, area.h, view.source, view.dest};
}

// On X11 the one window over the monitors covers the root window whole:
// what the monitors leave out is shown black.
void CoverRoot(FullScreenPlan& plan, const SDL_Rect& root) {
    if (plan.windows.size() != 1 || root.w <= 0 || root.h <= 0) return;
    SDL_UnionRect(&plan.windows.front().area, &root, &plan.windows.front().area);
}

// The same window: on the same monitor, over the same area.
bool SameWindow(const WindowArea& a, const WindowArea& b) {
    return a.display == b.display && SDL_RectEquals(&a.area, &b.area) == SDL_TRUE;
}

class FullScreen final : public Mode {
public:
    FullScreen(Core& core, std::optional<OneMonitor> alone) : core_(core), alone_(alone) {}
    // False, with the reason, when the windows cannot be opened; there are
    // then none.
    bool open(const FullScreenPlan& plan, std::string& error);

    std::span<Part> parts() override { return parts_; }
    void show() override;
    bool event(const SDL_Event& event) override;
    void poll() override;
    std::optional<Clock::duration> pollInterval() const override;
    bool hostsDesktopWindows() const override { return true; }
    void holdInput(bool hold) override;

private:
    // Hidden windows over the areas of `plan`, the first one pacing.
    bool openParts(const FullScreenPlan& plan, std::vector<Part>& parts, std::string& error) const;
    // The plan of the windows for the monitors as they lie now, over the
    // same screen; asked while there are windows.
    FullScreenPlan planNow() const;
    // Where the monitors changed, the windows follow.
    void followMonitors();
    // `anew`: new windows, whether or not the monitors changed.
    bool replan(const FullScreenPlan& plan, std::string& error, bool anew = false);
    // On X11, where another client has taken a window: a protected saver
    // makes them again, any other is asked to close.
    void checkWindows();

    Core& core_;
    const std::optional<OneMonitor> alone_;
    // The plan that the windows keep to: the screen's place on the desktop,
    // and each window's area.
    FullScreenPlan plan_;
    // The first window paces the refreshes and takes the keyboard.
    std::vector<Part> parts_;
    bool shown_ = false;
    // Let go before the windows.
    X11InputHold hold_;
    Clock::time_point lastHoldCheck_ = Clock::now();
    Clock::time_point lastMonitorCheck_ = Clock::now();
};

bool FullScreen::openParts(const FullScreenPlan& plan, std::vector<Part>& parts, std::string& error) const {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    // A window manager would make a full-screen window cover one monitor.
    if (core_.x11)
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, core_.facts.windowManager ? "1" : "0");
    else
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    parts.clear();
    for (const WindowArea& w : plan.windows) {
        Part part;
        // Only the first window waits for the display's refresh: one wait a
        // refresh, not one for each monitor.
        if (!core_.openPart(part, w.area, flags, ViewIn(plan.screen, w.area), parts.empty(), error)) {
            parts.clear();
            return false;
        }
        part.left = w.area.x - plan.screen.x;
        part.top = w.area.y - plan.screen.y;
        parts.push_back(std::move(part));
    }
    return true;
}

bool FullScreen::open(const FullScreenPlan& given, std::string& error) {
    FullScreenPlan plan = given;
    if (core_.x11 && !alone_) CoverRoot(plan, core_.facts.root);
    if (!openParts(plan, parts_, error)) return false;
    // What the X server tells of the windows' end comes as SDL's events.
    if (core_.x11) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    plan_ = plan;
    core_.shownVersion = core_.screen->version();
    return true;
}

FullScreenPlan FullScreen::planNow() const {
    const Monitors monitors = FindMonitors();
    std::vector<SDL_Rect> bounds = monitors.bounds;
    // On X11 one window covers the monitors' bounding box and the root
    // window: which monitor is which does not matter, only where they lie,
    // which SDL does not learn after its start. (One monitor alone keeps to
    // SDL's list, which says which one it is.)
    SDL_Rect root{0, 0, 0, 0};
    if (core_.x11 && !alone_) {
        X11MonitorBounds(parts_.front().window.get(), bounds);
        X11RootBounds(parts_.front().window.get(), root);
    } else if (!core_.x11) {
        // SDL follows a Wayland monitor's place but keeps its first mode;
        // the compositor gives a full-screen window the monitor's size.
        for (const Part& part : parts_) {
            const int display = SDL_GetWindowDisplayIndex(part.window.get());
            const auto at = std::find(monitors.displays.begin(), monitors.displays.end(), display);
            if (at == monitors.displays.end()) continue;
            SDL_Rect& b = bounds[static_cast<size_t>(at - monitors.displays.begin())];
            SDL_GetWindowSize(part.window.get(), &b.w, &b.h);
        }
    }
    if (alone_) {
        FullScreenPlan plan;
        plan.screen = plan_.screen;
        if (alone_->index < bounds.size())
            plan.windows.push_back(WindowArea{monitors.displays[alone_->index], bounds[alone_->index]});
        return plan;
    }
    FullScreenPlan plan = PlanFullScreen(bounds, MonitorChoice::all, core_.x11);
    if (core_.x11) CoverRoot(plan, root);
    plan.screen = plan_.screen;
    // A window is known by SDL's index of its monitor; the one window on
    // X11 keeps the index it has.
    for (WindowArea& w : plan.windows)
        w.display = core_.x11 ? plan_.windows.front().display : monitors.displays[static_cast<size_t>(w.display)];
    return plan;
}

void FullScreen::show() {
    if (shown_) return;
    shown_ = true;
    core_.shown = true;
    ShowParts(parts_);
    if (core_.x11 && (!alone_ || alone_->takesFocus) && !parts_.empty()) {
        SDL_Window* first = parts_.front().window.get();
        SDL_SetWindowInputFocus(first);
        // SDL's grab would let the hold's go.
        if (!hold_.holding()) SDL_SetWindowKeyboardGrab(first, SDL_TRUE);
    }
    core_.exposed = true;
    if (core_.holding) holdInput(true);
}

// On X11, as a screen locker does: every key and the pointer come to this
// window alone. Taken once the window is shown.
void FullScreen::holdInput(bool hold) {
    if (!shown_ || !core_.x11 || parts_.empty()) return;
    SDL_Window* window = parts_.front().window.get();
    if (!hold) {
        hold_.stop();
        SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
        SDL_SetWindowMouseGrab(window, SDL_FALSE);
        return;
    }
    if (!hold_.holding()) SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
    // SDL's own grab, which lets go with the focus, only where the hold
    // cannot be had.
    if (!hold_.start(window)) SDL_SetWindowMouseGrab(window, SDL_TRUE);
    lastHoldCheck_ = Clock::now();
}

bool FullScreen::event(const SDL_Event& event) {
    // A monitor added or removed, or a window that the compositor gave
    // another size with its monitor's mode: the windows follow at once.
    if (event.type == SDL_DISPLAYEVENT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        followMonitors();
    if (event.type == SDL_SYSWMEVENT && X11WindowMayBeTaken(event)) checkWindows();
    return hold_.event(event) || event.type == SDL_SYSWMEVENT;
}

void FullScreen::poll() {
    const auto now = Clock::now();
    if (now - lastMonitorCheck_ >= monitorCheckInterval) {
        checkWindows();
        followMonitors();
    }
    if (!hold_.holding() || now - lastHoldCheck_ < holdCheckInterval) return;
    lastHoldCheck_ = now;
    hold_.takeBack();
}

std::optional<Clock::duration> FullScreen::pollInterval() const {
    return hold_.holding() ? holdCheckInterval : monitorCheckInterval;
}

void FullScreen::checkWindows() {
    if (!core_.x11 || parts_.empty()) return;
    bool taken = false;
    for (const Part& part : parts_)
        if (X11WindowTaken(part.window.get())) {
            X11WindowUnmapped(part.window.get());
            taken = true;
        }
    if (!taken) return;
    if (!core_.holding) {
        std::fprintf(stderr, "%s: another program took the saver's window; the saver ends\n", ProgramName());
        core_.pushAtCursor(InputEvent::Kind::closeRequested);
        return;
    }
    std::fprintf(stderr, "%s: another program took the saver's window; the saver makes it again\n", ProgramName());
    std::string error;
    if (!replan(plan_, error, true)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        core_.lost = true;
    }
}

void FullScreen::followMonitors() {
    lastMonitorCheck_ = Clock::now();
    if (parts_.empty()) return;
    const FullScreenPlan now = planNow();
    // No monitor at all, as they come and go: the windows wait where they are.
    if (now.windows.empty()) return;
    if (std::equal(now.windows.begin(), now.windows.end(), plan_.windows.begin(), plan_.windows.end(), SameWindow))
        return;
    std::string error;
    if (!replan(now, error)) std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
}

bool FullScreen::replan(const FullScreenPlan& plan, std::string& error, bool anew) {
    const bool sameMonitors = !anew && plan.windows.size() == plan_.windows.size() &&
                              std::equal(plan.windows.begin(), plan.windows.end(), plan_.windows.begin(),
                                         [](const WindowArea& a, const WindowArea& b) {
                                             return a.display == b.display;
                                         });
    if (sameMonitors) {
        // Each window stays, showing its monitor's part as it lies now. On
        // X11 the one window moves over the box; a Wayland full-screen
        // window stays on its monitor, which gives it its size.
        for (size_t i = 0; i < parts_.size(); ++i) {
            Part& part = parts_[i];
            const SDL_Rect& area = plan.windows[i].area;
            if (core_.x11) {
                SDL_SetWindowPosition(part.window.get(), area.x, area.y);
                SDL_SetWindowSize(part.window.get(), area.w, area.h);
            }
            if (!part.presenter->setView(*core_.screen, ViewIn(plan.screen, area), error)) return false;
            part.left = area.x - plan.screen.x;
            part.top = area.y - plan.screen.y;
        }
    } else {
        // A monitor came or went, or a window was taken: a window for each
        // monitor anew. The old ones stay until the new ones are shown; the
        // hold on the input passes to the new first window without letting
        // go.
        std::vector<Part> parts;
        if (!openParts(plan, parts, error)) return false;
        if (shown_) ShowParts(parts);
        if (hold_.holding()) hold_.start(parts.front().window.get());
        parts_ = std::move(parts);
        if (shown_) {
            shown_ = false;
            show();
        }
    }
    plan_ = plan;
    core_.exposed = true;
    return true;
}

}  // namespace

std::unique_ptr<Mode> OpenFullScreen(Core& core, const FullScreenPlan& plan, std::optional<OneMonitor> alone) {
    auto mode = std::make_unique<FullScreen>(core, alone);
    std::string error;
    if (!mode->open(plan, error)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        core.pushAtCursor(InputEvent::Kind::closeRequested);
    }
    return mode;
}

}  // namespace platform::sdl
