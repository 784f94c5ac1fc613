// The desktop windows of a dialog program: each top-level window that USER
// shows is a borderless window of the desktop over its rectangle, in its
// Windows 3.1 frame, raised and given the keyboard as USER's active window
// is. A window manager moves a window as its caption is dragged (the hit
// test tells it where the caption is); without one the backend drags it.
// When the program takes the whole screen (a saver at work), the windows
// go, the desktop picture is captured, and the mode becomes full screen.
#include <algorithm>
#include <cstdio>

#include "backend/sdl/desktop_picture.h"
#include "backend/sdl/each_monitor.h"
#include "backend/sdl/mode.h"
#include "backend/sdl/x11_server.h"

namespace platform::sdl {

namespace {

class DesktopWindows final : public Mode, public ShowsTopLevels {
public:
    DesktopWindows(RunState& run, const FullScreenPlan& plan, MonitorChoice choice)
        : run_(run), plan_(plan), choice_(choice) {}

    std::span<ScreenWindow> windows() override { return windows_; }
    // Each window appears as USER shows its top-level window.
    void show() override {}
    bool event(const SDL_Event& event) override;
    void topLevelWindowsChanged(const std::vector<TopLevelWindow>& windows) override;
    std::unique_ptr<Mode> takeWholeScreen() override;

private:
    // On X11 without a window manager the backend does what one would:
    // drags a window by its caption, and gives the focus.
    bool noWindowManager() const { return run_.x11 && !run_.facts.windowManager; }
    // A window for a top-level window, and the part of the screen it shows.
    bool open(const TopLevelWindow& shown, ScreenWindow& win, std::string& error);
    // A top-level window that is shown already, at its new place and size.
    void update(ScreenWindow& win, const TopLevelWindow& was, const TopLevelWindow& now);
    static Presenter::View TopLevelView(const Screen& screen, const ScreenRect& rect);
    static SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* point, void* data);
    void startDrag(const ScreenWindow& win, const TopLevelWindow& shown, int x, int y);
    void drag();
    // A window manager moved a window.
    void follow(const SDL_WindowEvent& event);
    // The window of top-level window `id` is at (left, top) of the screen
    // now; USER's window follows.
    void moved(ScreenWindow& win, uintptr_t id, int left, int top);

    RunState& run_;
    // The screen's place among the monitors (its `screen`), and the full
    // screen that the mode becomes.
    const FullScreenPlan plan_;
    const MonitorChoice choice_;
    // The windows, the topmost first, and the top-level window that each
    // shows, as USER last told.
    std::vector<ScreenWindow> windows_;
    std::vector<TopLevelWindow> topLevels_;
    // The window dragged by its caption, its id; the pointer's offset from its corner.
    uintptr_t dragging_ = 0;
    int dragX_ = 0, dragY_ = 0;
};

bool DesktopWindows::event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (!dragging_) return false;
        drag();
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The press and the release reach the program all the same.
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        if (event.type == SDL_MOUSEBUTTONUP && dragging_) {
            dragging_ = 0;
            SDL_CaptureMouse(SDL_FALSE);
        } else if (event.type == SDL_MOUSEBUTTONDOWN) {
            for (size_t i = 0; i < windows_.size(); ++i) {
                if (SDL_GetWindowID(windows_[i].window.get()) != event.button.windowID) continue;
                startDrag(windows_[i], topLevels_[i], event.button.x + windows_[i].left,
                          event.button.y + windows_[i].top);
                break;
            }
        }
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event != SDL_WINDOWEVENT_MOVED) return false;
        follow(event.window);
        return true;
    default: return false;
    }
}

Presenter::View DesktopWindows::TopLevelView(const Screen& screen, const ScreenRect& rect) {
    // The part of the window that lies on the screen shows it; the rest is black.
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, screen.width()), bottom = std::min(rect.bottom, screen.height());
    Presenter::View view;
    view.windowWidth = rect.right - rect.left;
    view.windowHeight = rect.bottom - rect.top;
    if (right > left && bottom > top) {
        view.source = SDL_Rect{left, top, right - left, bottom - top};
        view.dest = SDL_Rect{left - rect.left, top - rect.top, right - left, bottom - top};
    }
    return view;
}

SDL_HitTestResult DesktopWindows::HitTest(SDL_Window* window, const SDL_Point* point, void* data) {
    const auto* self = static_cast<const DesktopWindows*>(data);
    for (size_t i = 0; i < self->windows_.size(); ++i) {
        const ScreenWindow& win = self->windows_[i];
        if (win.window.get() != window) continue;
        const ScreenRect& r = self->topLevels_[i].dragArea;
        const int x = point->x + win.left, y = point->y + win.top;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return SDL_HITTEST_DRAGGABLE;
    }
    return SDL_HITTEST_NORMAL;
}

bool DesktopWindows::open(const TopLevelWindow& shown, ScreenWindow& win, std::string& error) {
    const ScreenRect& r = shown.rect;
    const int width = std::min(r.right - r.left, Screen::largestSide),
              height = std::min(r.bottom - r.top, Screen::largestSide);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    // A window without a caption (a menu) is no window of the task bar's.
    if (shown.dragArea.empty()) flags |= SDL_WINDOW_SKIP_TASKBAR;
    const SDL_Rect area{plan_.screen.x + r.left, plan_.screen.y + r.top, width, height};
    if (!run_.openWindow(win, area, flags, TopLevelView(*run_.screen, r), false, error)) return false;
    win.left = r.left;
    win.top = r.top;
    // A window manager moves the window as its caption is dragged;
    // without one the backend does.
    if (!noWindowManager()) SDL_SetWindowHitTest(win.window.get(), HitTest, this);
    return true;
}

void DesktopWindows::update(ScreenWindow& win, const TopLevelWindow& was, const TopLevelWindow& now) {
    const ScreenRect &from = was.rect, &to = now.rect;
    const bool sized = from.right - from.left != to.right - to.left || from.bottom - from.top != to.bottom - to.top;
    const bool moved = from.left != to.left || from.top != to.top;
    // A move that the window made itself (the user dragged it) is where it is already.
    if (moved && (win.left != to.left || win.top != to.top)) {
        SDL_SetWindowPosition(win.window.get(), plan_.screen.x + to.left, plan_.screen.y + to.top);
        win.left = to.left;
        win.top = to.top;
    }
    if (sized) SDL_SetWindowSize(win.window.get(), to.right - to.left, to.bottom - to.top);
    std::string error;
    if ((moved || sized) && !win.presenter->setView(*run_.screen, TopLevelView(*run_.screen, to), error))
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
}

void DesktopWindows::topLevelWindowsChanged(const std::vector<TopLevelWindow>& windows) {
    auto listed = [&windows](uintptr_t id) {
        return std::any_of(windows.begin(), windows.end(), [id](const TopLevelWindow& w) { return w.id == id; });
    };
    const uintptr_t topBefore = topLevels_.empty() ? 0 : topLevels_.front().id;
    // The windows no longer shown go first.
    for (size_t i = windows_.size(); i-- > 0;) {
        if (listed(topLevels_[i].id)) continue;
        windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
        topLevels_.erase(topLevels_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (dragging_ && !listed(dragging_)) dragging_ = 0;
    std::vector<ScreenWindow> windowsNow;
    std::vector<TopLevelWindow> topLevelsNow;
    bool opened = false;
    for (const TopLevelWindow& w : windows) {
        const auto found = std::find_if(topLevels_.begin(), topLevels_.end(),
                                        [&w](const TopLevelWindow& s) { return s.id == w.id; });
        ScreenWindow win;
        if (found == topLevels_.end()) {
            std::string error;
            if (!open(w, win, error)) {
                std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
                continue;
            }
            SDL_ShowWindow(win.window.get());
            opened = true;
        } else {
            win = std::move(windows_[static_cast<size_t>(found - topLevels_.begin())]);
            update(win, *found, w);
        }
        windowsNow.push_back(std::move(win));
        topLevelsNow.push_back(w);
    }
    windows_ = std::move(windowsNow);
    topLevels_ = std::move(topLevelsNow);
    run_.shown = run_.shown || !windows_.empty();
    run_.exposed = true;
    // The topmost window comes to the front with the keyboard, as USER's
    // active window has it.
    if (!windows_.empty() && (opened || topLevels_.front().id != topBefore)) {
        SDL_Window* top = windows_.front().window.get();
        SDL_RaiseWindow(top);
        if (noWindowManager()) SDL_SetWindowInputFocus(top);
    }
}

void DesktopWindows::startDrag(const ScreenWindow& win, const TopLevelWindow& shown, int x, int y) {
    if (!noWindowManager()) return;
    const ScreenRect& r = shown.dragArea;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return;
    dragging_ = shown.id;
    dragX_ = x - win.left;
    dragY_ = y - win.top;
    SDL_CaptureMouse(SDL_TRUE);
}

void DesktopWindows::drag() {
    const auto shown = std::find_if(topLevels_.begin(), topLevels_.end(),
                                    [this](const TopLevelWindow& s) { return s.id == dragging_; });
    if (shown == topLevels_.end()) return;
    ScreenWindow& win = windows_[static_cast<size_t>(shown - topLevels_.begin())];
    // Where the pointer is on the desktop, whatever the window's place was
    // when the motion was reported.
    int x = 0, y = 0;
    GlobalPointer(win.window.get(), x, y);
    const int left = x - plan_.screen.x - dragX_, top = y - plan_.screen.y - dragY_;
    if (left == win.left && top == win.top) return;
    SDL_SetWindowPosition(win.window.get(), plan_.screen.x + left, plan_.screen.y + top);
    moved(win, dragging_, left, top);
}

void DesktopWindows::follow(const SDL_WindowEvent& event) {
    // A window manager moved a top-level window (its caption was dragged):
    // USER's window follows. Where the backend drags, it has told USER
    // already.
    if (noWindowManager()) return;
    for (size_t i = 0; i < windows_.size(); ++i) {
        ScreenWindow& win = windows_[i];
        if (SDL_GetWindowID(win.window.get()) != event.windowID) continue;
        const int left = event.data1 - plan_.screen.x, top = event.data2 - plan_.screen.y;
        if (left == win.left && top == win.top) break;
        moved(win, topLevels_[i].id, left, top);
    }
}

void DesktopWindows::moved(ScreenWindow& win, uintptr_t id, int left, int top) {
    win.left = left;
    win.top = top;
    InputEvent e;
    e.kind = InputEvent::Kind::windowMoved;
    e.x = left;
    e.y = top;
    e.window = id;
    run_.input.push(e);
}

std::unique_ptr<Mode> DesktopWindows::takeWholeScreen() {
    dragging_ = 0;
    windows_.clear();
    topLevels_.clear();
    // The desktop picture as it stands, before the window covers it.
    // Wayland does not give it: there the first picture grows on black.
    if (run_.x11) {
        std::string why;
        CaptureDesktopPicture(*run_.screen, plan_.screen.x, plan_.screen.y, why);
    }
    if (choice_ != MonitorChoice::each) return OpenFullScreen(run_, plan_);
    return OpenFullScreen(run_, plan_, OneMonitor{0, true}, LeaderRole(run_));
}

}  // namespace

std::unique_ptr<Mode> OpenDesktopWindows(RunState& run, const SdlOptions& options, std::string& error) {
    const Monitors monitors = FindMonitors();
    // The screen is the full screen's that the program may take: on X11,
    // whose monitors share the desktop's coordinates, one window over
    // their bounding box covers them all.
    FullScreenPlan plan = PlanFullScreen(monitors.bounds, options.monitors, run.x11);
    for (WindowArea& w : plan.windows) w.display = monitors.displays[static_cast<size_t>(w.display)];
    if (plan.windows.empty()) {
        plan.screen = SDL_Rect{0, 0, defaultWidth, defaultHeight};
        plan.windows.push_back(WindowArea{0, plan.screen});
    }
    // The refreshes keep to the monitors that show the screen.
    std::vector<int> showing;
    for (size_t i = 0; i < monitors.bounds.size(); ++i)
        if (SDL_HasIntersection(&monitors.bounds[i], &plan.screen) == SDL_TRUE) showing.push_back(monitors.displays[i]);
    if (!run.openScreen(options.display, plan.screen, monitors, showing, error)) return nullptr;
    // Where the pointer is until it first moves, on the screen.
    int pointerX = 0, pointerY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    run.cursorX = pointerX - plan.screen.x;
    run.cursorY = pointerY - plan.screen.y;
    run.shownVersion = run.screen->version();
    return std::make_unique<DesktopWindows>(run, plan, options.monitors);
}

}  // namespace platform::sdl
