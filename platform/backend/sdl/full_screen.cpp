// Full screen over the monitors: the saver at work. The screen is the
// bounding box of the monitors (or the primary one alone), one picture
// over them all. On X11, whose monitors share the desktop's coordinates,
// one window covers the box: under a window manager an override-redirect
// one, which the window manager leaves alone as it does screen savers'
// windows, and it takes the keyboard itself. Elsewhere (Wayland) each
// monitor has a full-screen window of its own, showing its part.
// A protected saver holds the keyboard and the pointer on X11, whatever
// other clients do (x11_hold.h). In a saver over each monitor the full
// screen of one monitor has the copy's role in it (each_monitor.h). On X11 the window covers the whole root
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

#include "backend/sdl/each_monitor.h"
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

class FullScreen final : public Mode, public Polls, public TakesInput, public HoldsInput {
public:
    FullScreen(RunState& run, std::optional<OneMonitor> alone, std::unique_ptr<EachMonitorRole> role)
        : run_(run), alone_(alone), role_(std::move(role)) {}
    // False, with the reason, when the windows cannot be opened; there are
    // then none.
    bool open(const FullScreenPlan& plan, std::string& error);

    std::span<ScreenWindow> windows() override { return windows_; }
    void show() override;
    bool event(const SDL_Event& event) override;
    void poll() override;
    Clock::duration pollInterval() const override;
    void inputTaken() override {
        if (role_) role_->inputTaken();
    }
    void holdInput(bool hold) override;

private:
    // Hidden windows over the areas of `plan`, the first one pacing.
    bool openWindows(const FullScreenPlan& plan, std::vector<ScreenWindow>& windows, std::string& error) const;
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

    RunState& run_;
    const std::optional<OneMonitor> alone_;
    const std::unique_ptr<EachMonitorRole> role_;
    // The plan that the windows keep to: the screen's place on the desktop,
    // and each window's area.
    FullScreenPlan plan_;
    // The first window paces the refreshes and takes the keyboard.
    std::vector<ScreenWindow> windows_;
    bool shown_ = false;
    // Let go before the windows.
    X11InputHold hold_;
    Clock::time_point lastHoldCheck_ = Clock::now();
    Clock::time_point lastMonitorCheck_ = Clock::now();
};

bool FullScreen::openWindows(const FullScreenPlan& plan, std::vector<ScreenWindow>& windows, std::string& error) const {
    const Uint32 flags = run_.fullScreenFlags();
    windows.clear();
    for (const WindowArea& w : plan.windows) {
        ScreenWindow win;
        // Only the first window waits for the display's refresh: one wait a
        // refresh, not one for each monitor.
        if (!run_.openWindow(win, w.area, flags, ViewIn(plan.screen, w.area), windows.empty(), error)) {
            windows.clear();
            return false;
        }
        win.left = w.area.x - plan.screen.x;
        win.top = w.area.y - plan.screen.y;
        windows.push_back(std::move(win));
    }
    return true;
}

bool FullScreen::open(const FullScreenPlan& given, std::string& error) {
    FullScreenPlan plan = given;
    if (run_.x11 && !alone_) CoverRoot(plan, run_.facts.root);
    if (!openWindows(plan, windows_, error)) return false;
    // What the X server tells of the windows' end comes as SDL's events.
    if (run_.x11) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    plan_ = plan;
    run_.shownVersion = run_.screen->version();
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
    if (run_.x11 && !alone_) {
        X11MonitorBounds(windows_.front().window.get(), bounds);
        X11RootBounds(windows_.front().window.get(), root);
    } else if (!run_.x11) {
        // SDL follows a Wayland monitor's place but keeps its first mode;
        // the compositor gives a full-screen window the monitor's size.
        for (const ScreenWindow& win : windows_) {
            const int display = SDL_GetWindowDisplayIndex(win.window.get());
            const auto at = std::find(monitors.displays.begin(), monitors.displays.end(), display);
            if (at == monitors.displays.end()) continue;
            SDL_Rect& b = bounds[static_cast<size_t>(at - monitors.displays.begin())];
            SDL_GetWindowSize(win.window.get(), &b.w, &b.h);
        }
    }
    if (alone_) {
        FullScreenPlan plan;
        plan.screen = plan_.screen;
        if (alone_->index < bounds.size())
            plan.windows.push_back(WindowArea{monitors.displays[alone_->index], bounds[alone_->index]});
        return plan;
    }
    FullScreenPlan plan = PlanFullScreen(bounds, MonitorChoice::all, run_.x11);
    if (run_.x11) CoverRoot(plan, root);
    plan.screen = plan_.screen;
    // A window is known by SDL's index of its monitor; the one window on
    // X11 keeps the index it has.
    for (WindowArea& w : plan.windows)
        w.display = run_.x11 ? plan_.windows.front().display : monitors.displays[static_cast<size_t>(w.display)];
    return plan;
}

void FullScreen::show() {
    if (shown_) return;
    shown_ = true;
    run_.shown = true;
    ShowWindows(windows_);
    if (run_.x11 && (!alone_ || alone_->takesFocus) && !windows_.empty()) {
        SDL_Window* first = windows_.front().window.get();
        SDL_SetWindowInputFocus(first);
        // SDL's grab would let the hold's go.
        if (!hold_.holding()) SDL_SetWindowKeyboardGrab(first, SDL_TRUE);
    }
    run_.exposed = true;
    if (run_.holding) holdInput(true);
    if (role_) role_->shown();
}

// On X11, as a screen locker does: every key and the pointer come to this
// window alone. Taken once the window is shown.
void FullScreen::holdInput(bool hold) {
    if (!shown_ || !run_.x11 || windows_.empty()) return;
    SDL_Window* window = windows_.front().window.get();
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
    if (role_ && role_->event(event)) return true;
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

Clock::duration FullScreen::pollInterval() const { return hold_.holding() ? holdCheckInterval : monitorCheckInterval; }

void FullScreen::checkWindows() {
    if (!run_.x11 || windows_.empty()) return;
    bool taken = false;
    for (const ScreenWindow& win : windows_)
        if (X11WindowTaken(win.window.get())) {
            X11WindowUnmapped(win.window.get());
            taken = true;
        }
    if (!taken) return;
    if (!run_.holding) {
        std::fprintf(stderr, "%s: another program took the saver's window; the saver ends\n", ProgramName());
        run_.pushAtCursor(InputEvent::Kind::closeRequested);
        return;
    }
    std::fprintf(stderr, "%s: another program took the saver's window; the saver makes it again\n", ProgramName());
    std::string error;
    if (!replan(plan_, error, true)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        run_.lost = true;
    }
}

void FullScreen::followMonitors() {
    lastMonitorCheck_ = Clock::now();
    if (windows_.empty()) return;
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
        for (size_t i = 0; i < windows_.size(); ++i) {
            ScreenWindow& win = windows_[i];
            const SDL_Rect& area = plan.windows[i].area;
            if (run_.x11) {
                SDL_SetWindowPosition(win.window.get(), area.x, area.y);
                SDL_SetWindowSize(win.window.get(), area.w, area.h);
            }
            if (!win.presenter->setView(*run_.screen, ViewIn(plan.screen, area), error)) return false;
            win.left = area.x - plan.screen.x;
            win.top = area.y - plan.screen.y;
        }
    } else {
        // A monitor came or went, or a window was taken: a window for each
        // monitor anew. The old ones stay until the new ones are shown; the
        // hold on the input passes to the new first window without letting
        // go.
        std::vector<ScreenWindow> windows;
        if (!openWindows(plan, windows, error)) return false;
        if (shown_) ShowWindows(windows);
        if (hold_.holding()) hold_.start(windows.front().window.get());
        windows_ = std::move(windows);
        if (shown_) {
            shown_ = false;
            show();
        }
    }
    plan_ = plan;
    run_.exposed = true;
    return true;
}

}  // namespace

std::unique_ptr<Mode> OpenFullScreen(RunState& run, const FullScreenPlan& plan, std::optional<OneMonitor> alone,
                                     std::unique_ptr<EachMonitorRole> role) {
    auto mode = std::make_unique<FullScreen>(run, alone, std::move(role));
    std::string error;
    if (!mode->open(plan, error)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        run.pushAtCursor(InputEvent::Kind::closeRequested);
    }
    return mode;
}

}  // namespace platform::sdl
