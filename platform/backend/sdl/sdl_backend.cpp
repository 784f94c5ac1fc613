// The real screen through SDL2: the screen model shown at each refresh,
// input from SDL's events, and a clock that is the machine's own. The
// screen is the desktop: each top-level window that the program shows is a
// borderless window of the desktop over its rectangle, until the program
// takes the whole screen (a screen saver at work), which is then shown full
// screen over every monitor. With --window it is an ordinary window, and
// with a daemon's window that window.
#include "backend/sdl/sdl_backend.h"

#include <errno.h>  // program_invocation_short_name

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <set>
#include <thread>
#include <vector>

#include "backend/code_page.h"
#include "backend/desktop_host.h"
#include "backend/scripted_run.h"
#include "backend/sdl/desktop.h"
#include "backend/sdl/beep.h"
#include "backend/sdl/foreign.h"
#include "backend/sdl/input.h"
#include "backend/sdl/monitors.h"
#include "backend/sdl/presenter.h"
#include "backend/wall_clock.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int defaultWindowWidth = 800;
constexpr int defaultWindowHeight = 600;
// How long SDL's events are drained in one go at most, so that a flood of
// motion cannot hold the program.
constexpr int eventsPerPump = 256;
constexpr auto pumpInterval = std::chrono::milliseconds(1);
// How often a foreign window's size is asked for, and the longest sleep
// there, so that a signal or a resize is seen soon.
constexpr auto foreignCheckInterval = std::chrono::milliseconds(100);
// How long the windows wait at the end for the release of the key or button
// that ended the program, at most.
constexpr auto releaseLimit = std::chrono::seconds(5);
constexpr int releasePollMs = 50;

// On a Wayland session the program is a Wayland client of its own, full
// screen on every output; SDL would choose X11 (Xwayland) first.
// SDL_VIDEODRIVER, when set, still chooses.
bool InitVideo(bool x11Only) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!x11Only && !(chosen && *chosen) && wayland && *wayland) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    return SDL_Init(SDL_INIT_VIDEO) == 0;
}

// SDL's library for the life of the backend.
class SdlVideo {
public:
    bool open(bool x11Only, std::string& error) {
        // The platform ends on its own signals; SDL must not turn them into
        // a quit event that a saver would ignore.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // SDL keeps the desktop awake by default, as a video player would; a
        // screen saver must leave the idle time running, so that the
        // desktop's own blanking, power saving or lock still comes.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // A full-screen window must stay when a message box takes the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // A window given by its id is an X window.
        if (x11Only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        // Set before SDL starts as well as after: SDL keeps the handler it
        // finds and puts it back as it ends, when its last requests (a
        // wake-up sent to a window already gone) can still meet an error.
        sdl::SurviveXErrors();
        if (!InitVideo(x11Only)) {
            error = std::string("there is no display to open (") + SDL_GetError() + ")";
            return false;
        }
        open_ = true;
        sdl::SurviveXErrors();
        // SDL's software renderer draws into the window's own pixels on
        // X11; a graphics context underneath them only costs time to set
        // up. Wayland has no such pixels: there it draws through one.
        if (IsX11()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return true;
    }
    ~SdlVideo() {
        if (open_) SDL_Quit();
    }
    static bool IsX11() {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::string(driver) == "x11";
    }

private:
    bool open_ = false;
};

struct WindowDestroyer {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// The name the window bears: the program's file name.
const char* ProgramName() {
    return program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name
                                                                           : "Selvane";
}

// In the daemon's window nobody can answer a message box: its text goes to
// standard error, and its default button answers it.
class NobodyAnswers final : public ScriptedRun {
public:
    int answerMessageBox(const MessageBoxShown& box) override {
        std::fprintf(stderr, "%s: %s: %s\n", ProgramName(), box.caption.c_str(), box.text.c_str());
        return box.defaultButton;
    }
    bool inputOver() const override { return true; }
};

class SdlBackend final : public Backend, public DesktopHost {
public:
    bool open(const SdlOptions& options, std::string& error);
    ~SdlBackend() override;

    Screen& screen() override { return *screen_; }
    uint32_t tickCount() override;
    int64_t wallClockMs() override;
    bool nextInput(InputEvent& event) override;
    bool waitForInput(uint32_t timeoutMs) override;
    void waitForRefresh() override;
    void cursorPosition(int& x, int& y) override;
    void setCursorVisible(bool visible) override;
    void beep(unsigned type) override;
    // Full screen and its desktop windows are the desktop's; the trial
    // window and the daemon's window have a screen of their own.
    DesktopHost* desktopHost() override { return foreign_ || windowMode_ ? nullptr : this; }
    ScriptedRun* scriptedRun() override { return foreign_ ? &nobodyAnswers_ : nullptr; }
    void holdInput(bool hold) override;
    void topLevelWindowsChanged(const std::vector<TopLevelWindow>& windows) override;
    void takeWholeScreen() override;

private:
    // One window of the screen: full screen on a monitor, over all of them,
    // the ordinary window of --window, or on the desktop a top-level window.
    struct Part {
        std::unique_ptr<SDL_Window, WindowDestroyer> window;
        std::unique_ptr<sdl::Presenter> presenter;
        int left = 0, top = 0;  // the window's top left corner on the screen
        // On the desktop: the top-level window it shows, as USER last told.
        TopLevelWindow shows;
    };

    bool openWindow(const SdlOptions& options, std::string& error);
    // SELVANE_SDL_REPORT's line on the windows and the renderer.
    void reportOpened();
    // The full-screen windows over the monitors.
    bool openWholeScreen(std::string& error);
    // On the desktop: a window for a top-level window, and the part of the
    // screen it shows.
    bool openDesktopPart(const TopLevelWindow& shown, std::string& error);
    static sdl::Presenter::View DesktopView(const Screen& screen, const ScreenRect& rect);
    static SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* point, void* data);
    // Drags a top-level window by its caption where no window manager does.
    bool startDrag(const Part& part, int x, int y);
    void drag();
    // Text that SDL's text input typed: the character of the key just
    // pressed, or key presses of their own.
    void typed(const char* utf8);
    // The screen as the foreign window, at the size it has now.
    bool openForeign(DisplayKind kind, std::string& error);
    // A foreign window's new size, once in a while: the program is asked to
    // close, and runs again at that size (takeNewSize).
    void checkForeign();
    bool takeNewSize() override;
    const Part* partOf(Uint32 windowId) const;
    bool haveFocus() const;
    void setKeyboardGrab(bool grab);
    // Keeps the windows until the keys and buttons pressed in them are up.
    void awaitReleases();
    void show();
    // Takes SDL's waiting events into the queue of input events; `fresh`
    // first asks the display for new ones.
    void pump(bool fresh);
    void translate(const SDL_Event& event, const SDL_Event* next, bool& tookNext);
    void push(InputEvent event) { queue_.push_back(event); }
    // The screen has something the display does not show yet.
    bool refreshPending() const;
    // A refresh: shows what changed, tells the screen model, and sets when
    // the next one may come.
    void refresh();
    void refreshIfDue();
    InputEvent pointerEvent(InputEvent::Kind kind, int x, int y) const;
    InputEvent pointerEvent(InputEvent::Kind kind, Uint32 windowId, int x, int y) const;

    SdlVideo video_;
    // The first window is the one that takes the keyboard and paces the
    // refreshes.
    std::vector<Part> parts_;
    std::unique_ptr<Screen> screen_;
    sdl::Beeper beeper_;
    std::deque<InputEvent> queue_;
    bool windowMode_ = false;
    // On the desktop, until the program takes the whole screen.
    bool desktop_ = false;
    SDL_Rect desktopArea_{0, 0, 0, 0};  // the screen's place among the monitors
    sdl::FullScreenPlan plan_;
    sdl::DesktopFacts facts_;
    // The window dragged by its caption, its id; the pointer's offset from its corner.
    uintptr_t dragging_ = 0;
    int dragX_ = 0, dragY_ = 0;
    // A key down in the queue waits for the text it types.
    bool keyAwaitsText_ = false;
    std::unique_ptr<sdl::ForeignWindow> foreign_;
    NobodyAnswers nobodyAnswers_;
    bool resized_ = false;
    bool closeAsked_ = false;
    Clock::time_point lastForeignCheck_ = Clock::now();
    bool x11_ = false;
    bool grabKeyboard_ = false;
    bool focused_ = false;
    std::set<SDL_Scancode> keysDown_;
    uint32_t buttonsDown_ = 0;
    bool holding_ = false;  // a protected saver holds the keyboard and pointer
    bool shown_ = false;
    bool exposed_ = false;
    uint64_t shownVersion_ = 0;
    int cursorX_ = 0, cursorY_ = 0;

    // SELVANE_SDL_REPORT=1: one line on standard error for the renderer,
    // and one when the first change reaches the display, for measuring the
    // start.
    bool report_ = false;
    bool reportedFirstChange_ = false;

    Clock::time_point start_ = Clock::now();
    WallClock wallClock_;
    Clock::duration period_{};
    Clock::time_point due_ = Clock::now();
    Clock::time_point lastPump_ = Clock::now();
};

bool SdlBackend::open(const SdlOptions& options, std::string& error) {
    const char* report = std::getenv("SELVANE_SDL_REPORT");
    report_ = report && std::string(report) == "1";
    if (!video_.open(options.foreignWindow, error)) return false;
    wallClock_.start(options.startTimeMs);
    if (options.foreignWindow) {
        foreign_ = std::make_unique<sdl::ForeignWindow>();
        if (!foreign_->open(options.foreignWindowId, error) || !openForeign(options.display, error)) return false;
        // The daemon ends its saver by a signal.
        sdl::CatchEndSignals();
    } else if (!openWindow(options, error)) {
        return false;
    }
    // On the desktop the windows come later.
    if (!parts_.empty()) reportOpened();
    return true;
}

void SdlBackend::reportOpened() {
    if (!report_) return;
    std::fprintf(stderr,
                 "sdl: %dx%d %s on %s in %zu window%s, renderer %s%s, pacing %.0f Hz, open after %lld ms\n",
                 screen_->width(), screen_->height(), DisplayKindName(screen_->kind()), SDL_GetCurrentVideoDriver(),
                 parts_.size(), parts_.size() == 1 ? "" : "s", parts_.front().presenter->rendererName(),
                 parts_.front().presenter->vsync() ? " with vsync" : "",
                 1.0 / std::chrono::duration<double>(period_).count(),
                 static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count()));
}

bool SdlBackend::openWindow(const SdlOptions& options, std::string& error) {
    windowMode_ = options.window;
    x11_ = SdlVideo::IsX11();
    // The monitors, the primary first, and the one the pointer is on, where
    // an ordinary window opens.
    std::vector<SDL_Rect> monitors;
    std::vector<int> displays;
    int pointerX = 0, pointerY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    const SDL_Point pointer{pointerX, pointerY};
    int pointerDisplay = 0;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0 || SDL_RectEmpty(&bounds)) continue;
        if (SDL_PointInRect(&pointer, &bounds) && pointerDisplay == 0) pointerDisplay = i;
        monitors.push_back(bounds);
        displays.push_back(i);
    }

    sdl::FullScreenPlan plan;
    if (windowMode_) {
        const int width = options.width > 0 ? options.width : defaultWindowWidth;
        const int height = options.height > 0 ? options.height : defaultWindowHeight;
        plan.screen = SDL_Rect{0, 0, width, height};
        plan.windows.push_back(sdl::WindowArea{pointerDisplay, plan.screen});
    } else {
        // On X11 the monitors share the desktop's coordinates, and one
        // window over their bounding box covers them all.
        plan = sdl::PlanFullScreen(monitors, options.primaryMonitorOnly ? sdl::MonitorChoice::primary
                                                                        : sdl::MonitorChoice::all, x11_);
        for (sdl::WindowArea& w : plan.windows) w.display = displays[static_cast<size_t>(w.display)];
        if (plan.windows.empty()) {
            plan.screen = SDL_Rect{0, 0, defaultWindowWidth, defaultWindowHeight};
            plan.windows.push_back(sdl::WindowArea{0, plan.screen});
        }
    }
    const int width = plan.screen.w, height = plan.screen.h;
    if (!Screen::sizeFits("the screen", width, height, error)) return false;
    screen_ = std::make_unique<Screen>(options.display, width, height);
    // Text, and the dialogs that follow it, grow on a high-DPI monitor.
    float dpi = 0;
    if (SDL_GetDisplayDPI(pointerDisplay, &dpi, nullptr, nullptr) != 0) dpi = 0;
    screen_->setScale(sdl::ScaleForDpi(dpi));

    // The refreshes keep to the monitors that show the screen.
    std::vector<int> rates;
    for (size_t i = 0; i < monitors.size(); ++i) {
        SDL_DisplayMode mode{};
        const bool shows =
            windowMode_ ? displays[i] == pointerDisplay : SDL_HasIntersection(&monitors[i], &plan.screen) == SDL_TRUE;
        if (shows && SDL_GetCurrentDisplayMode(displays[i], &mode) == 0) rates.push_back(mode.refresh_rate);
    }
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / sdl::PacingRate(rates)));

    facts_ = x11_ ? sdl::ProbeDesktop() : sdl::DesktopFacts{};
    plan_ = plan;
    desktopArea_ = plan.screen;
    // Where the pointer is until it first moves, on the screen.
    int originX = plan.screen.x, originY = plan.screen.y;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    if (!windowMode_) {
        // The windows come as the program shows them.
        desktop_ = true;
        cursorX_ = pointerX - originX;
        cursorY_ = pointerY - originY;
        shownVersion_ = screen_->version();
        return true;
    }
    if (!openWholeScreen(error)) return false;
    SDL_GetWindowPosition(parts_.front().window.get(), &originX, &originY);
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    cursorX_ = pointerX - originX;
    cursorY_ = pointerY - originY;
    return true;
}

bool SdlBackend::openWholeScreen(std::string& error) {
    const sdl::FullScreenPlan& plan = plan_;
    const sdl::DesktopFacts& facts = facts_;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (windowMode_) {
        flags |= SDL_WINDOW_RESIZABLE;
    } else {
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
        // A window manager would make a full-screen window cover one
        // monitor; on X11 the window over them all is the window manager's
        // to leave alone, as screen savers' windows are, and takes the
        // keyboard itself. Elsewhere each monitor's window is full screen.
        if (x11_) {
            SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, facts.windowManager ? "1" : "0");
            grabKeyboard_ = true;
        } else {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
    }
    for (const sdl::WindowArea& w : plan.windows) {
        const int x = windowMode_ ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(w.display)) : w.area.x;
        const int y = windowMode_ ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(w.display)) : w.area.y;
        Part part;
        part.window.reset(SDL_CreateWindow(ProgramName(), x, y, w.area.w, w.area.h, flags));
        if (!part.window) {
            error = std::string("the window cannot be opened: ") + SDL_GetError();
            return false;
        }
        const sdl::WindowView view = sdl::ViewOf(plan.screen, w.area);
        // Only the first window waits for the display's refresh: one wait a
        // refresh, not one for each monitor.
        part.presenter = sdl::Presenter::Create(part.window.get(), {w.area.w, w.area.h, view.source, view.dest},
                                                !facts.directRendering, parts_.empty(), error);
        if (!part.presenter) return false;
        part.left = w.area.x - plan.screen.x;
        part.top = w.area.y - plan.screen.y;
        // The texture starts as the desktop, which the window shows when it
        // appears.
        part.presenter->uploadAll(*screen_);
        parts_.push_back(std::move(part));
    }
    shownVersion_ = screen_->version();
    return true;
}

void SdlBackend::takeWholeScreen() {
    if (!desktop_) return;
    desktop_ = false;
    dragging_ = 0;
    parts_.clear();
    // The desktop as it stands, before the window covers it. Wayland does
    // not give it: there the first picture grows on black.
    if (x11_) {
        std::string why;
        sdl::CaptureDesktop(*screen_, plan_.screen.x, plan_.screen.y, why);
    }
    std::string error;
    if (!openWholeScreen(error)) {
        // Nothing can show the program: it is asked to close.
        parts_.clear();
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        push(pointerEvent(InputEvent::Kind::closeRequested, cursorX_, cursorY_));
        return;
    }
    reportOpened();
}

sdl::Presenter::View SdlBackend::DesktopView(const Screen& screen, const ScreenRect& rect) {
    // The part of the window that lies on the screen shows it; the rest is black.
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, screen.width()), bottom = std::min(rect.bottom, screen.height());
    sdl::Presenter::View view;
    view.windowWidth = rect.right - rect.left;
    view.windowHeight = rect.bottom - rect.top;
    if (right > left && bottom > top) {
        view.source = SDL_Rect{left, top, right - left, bottom - top};
        view.dest = SDL_Rect{left - rect.left, top - rect.top, right - left, bottom - top};
    }
    return view;
}

SDL_HitTestResult SdlBackend::HitTest(SDL_Window* window, const SDL_Point* point, void* data) {
    const auto* self = static_cast<const SdlBackend*>(data);
    for (const Part& part : self->parts_) {
        if (part.window.get() != window) continue;
        const ScreenRect& r = part.shows.dragArea;
        const int x = point->x + part.left, y = point->y + part.top;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return SDL_HITTEST_DRAGGABLE;
    }
    return SDL_HITTEST_NORMAL;
}

bool SdlBackend::openDesktopPart(const TopLevelWindow& shown, std::string& error) {
    const ScreenRect& r = shown.rect;
    const int width = std::min(r.right - r.left, Screen::largestSide), height = std::min(r.bottom - r.top, Screen::largestSide);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    // A window without a caption (a menu) is no window of the task bar's.
    if (shown.dragArea.empty()) flags |= SDL_WINDOW_SKIP_TASKBAR;
    Part part;
    part.window.reset(SDL_CreateWindow(ProgramName(), desktopArea_.x + r.left, desktopArea_.y + r.top, width, height,
                                       flags));
    if (!part.window) {
        error = std::string("the window cannot be opened: ") + SDL_GetError();
        return false;
    }
    part.presenter =
        sdl::Presenter::Create(part.window.get(), DesktopView(*screen_, r), !facts_.directRendering, false, error);
    if (!part.presenter) return false;
    part.left = r.left;
    part.top = r.top;
    part.shows = shown;
    part.presenter->uploadAll(*screen_);
    // A window manager moves the window as its caption is dragged;
    // without one the backend does.
    if (!x11_ || facts_.windowManager) SDL_SetWindowHitTest(part.window.get(), HitTest, this);
    parts_.push_back(std::move(part));
    return true;
}

void SdlBackend::topLevelWindowsChanged(const std::vector<TopLevelWindow>& windows) {
    if (!desktop_) return;
    auto listed = [&windows](uintptr_t id) {
        return std::any_of(windows.begin(), windows.end(), [id](const TopLevelWindow& w) { return w.id == id; });
    };
    const uintptr_t topBefore = parts_.empty() ? 0 : parts_.front().shows.id;
    std::erase_if(parts_, [&listed](const Part& p) { return !listed(p.shows.id); });
    if (dragging_ && !listed(dragging_)) dragging_ = 0;
    std::vector<Part> ordered;
    bool opened = false;
    for (const TopLevelWindow& w : windows) {
        auto found = std::find_if(parts_.begin(), parts_.end(), [&w](const Part& p) { return p.shows.id == w.id; });
        if (found == parts_.end()) {
            std::string error;
            if (!openDesktopPart(w, error)) {
                std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
                continue;
            }
            found = parts_.end() - 1;
            SDL_ShowWindow(found->window.get());
            opened = true;
        } else {
            Part& part = *found;
            const ScreenRect& was = part.shows.rect;
            const bool sized =
                was.right - was.left != w.rect.right - w.rect.left || was.bottom - was.top != w.rect.bottom - w.rect.top;
            const bool moved = was.left != w.rect.left || was.top != w.rect.top;
            // A move that the window made itself (the user dragged it) is where it is already.
            if (moved && (part.left != w.rect.left || part.top != w.rect.top)) {
                SDL_SetWindowPosition(part.window.get(), desktopArea_.x + w.rect.left, desktopArea_.y + w.rect.top);
                part.left = w.rect.left;
                part.top = w.rect.top;
            }
            if (sized) SDL_SetWindowSize(part.window.get(), w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
            std::string error;
            if ((moved || sized) && !part.presenter->setView(*screen_, DesktopView(*screen_, w.rect), error))
                std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
            part.shows = w;
        }
        ordered.push_back(std::move(*found));
        parts_.erase(found);
    }
    parts_ = std::move(ordered);
    shown_ = shown_ || !parts_.empty();
    exposed_ = true;
    // The topmost window comes to the front with the keyboard, as USER's
    // active window has it.
    if (!parts_.empty() && (opened || parts_.front().shows.id != topBefore)) {
        SDL_Window* top = parts_.front().window.get();
        SDL_RaiseWindow(top);
        if (x11_ && !facts_.windowManager) SDL_SetWindowInputFocus(top);
    }
}

bool SdlBackend::startDrag(const Part& part, int x, int y) {
    if (!x11_ || facts_.windowManager) return false;
    const ScreenRect& r = part.shows.dragArea;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
    dragging_ = part.shows.id;
    dragX_ = x - part.left;
    dragY_ = y - part.top;
    SDL_CaptureMouse(SDL_TRUE);
    return true;
}

void SdlBackend::drag() {
    auto part = std::find_if(parts_.begin(), parts_.end(), [this](const Part& p) { return p.shows.id == dragging_; });
    if (part == parts_.end()) return;
    // Where the pointer is on the desktop, whatever the window's place was
    // when the motion was reported.
    int x = 0, y = 0;
    sdl::PointerOnDesktop(part->window.get(), x, y);
    const int left = x - desktopArea_.x - dragX_, top = y - desktopArea_.y - dragY_;
    if (left == part->left && top == part->top) return;
    SDL_SetWindowPosition(part->window.get(), desktopArea_.x + left, desktopArea_.y + top);
    part->left = left;
    part->top = top;
    InputEvent e = pointerEvent(InputEvent::Kind::windowMoved, left, top);
    e.window = dragging_;
    push(e);
}

void SdlBackend::typed(const char* utf8) {
    for (char32_t c : TypedCharacters(utf8 ? utf8 : "")) {
        if (keyAwaitsText_ && !queue_.empty() && queue_.back().kind == InputEvent::Kind::keyDown) {
            SetTyped(queue_.back(), c);
            keyAwaitsText_ = false;
            continue;
        }
        // Text of no key of its own (composed, or the key already taken):
        // a press and release that type it.
        InputEvent e;
        e.kind = InputEvent::Kind::keyDown;
        e.key = 0;
        SetTyped(e, c);
        push(e);
        InputEvent up;
        up.kind = InputEvent::Kind::keyUp;
        push(up);
    }
    keyAwaitsText_ = false;
}

bool SdlBackend::openForeign(DisplayKind kind, std::string& error) {
    parts_.clear();
    // SDL never destroys a window it did not make, nor maps or raises it;
    // the window is the daemon's, shown as the daemon chooses.
    Part part;
    part.window.reset(SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(foreign_->id()))));
    if (!part.window) {
        error = std::string("the window cannot be drawn into: ") + SDL_GetError();
        return false;
    }
    int width = 0, height = 0;
    if (!foreign_->size(width, height)) SDL_GetWindowSize(part.window.get(), &width, &height);
    if (!Screen::sizeFits("the window", width, height, error)) return false;
    screen_ = std::make_unique<Screen>(kind, width, height);
    // SDL's own renderer: a graphics context on another's window could
    // change what that window is.
    part.presenter = sdl::Presenter::Create(part.window.get(), sdl::Presenter::WholeScreen(width, height), true,
                                            true, error);
    if (!part.presenter) return false;
    part.presenter->uploadAll(*screen_);
    parts_.push_back(std::move(part));
    shownVersion_ = screen_->version();
    shown_ = true;
    exposed_ = true;
    return true;
}

void SdlBackend::checkForeign() {
    const auto now = Clock::now();
    if (sdl::TakeEndSignal() && !closeAsked_) {
        closeAsked_ = true;
        push(pointerEvent(InputEvent::Kind::closeRequested, cursorX_, cursorY_));
    }
    if (now - lastForeignCheck_ < foreignCheckInterval || closeAsked_) return;
    lastForeignCheck_ = now;
    int width = 0, height = 0;
    if (!foreign_->size(width, height)) {
        // The window is gone: nothing is left to draw into.
        closeAsked_ = true;
        push(pointerEvent(InputEvent::Kind::closeRequested, cursorX_, cursorY_));
    } else if (width != screen_->width() || height != screen_->height()) {
        resized_ = true;
        closeAsked_ = true;
        push(pointerEvent(InputEvent::Kind::closeRequested, cursorX_, cursorY_));
    }
}

bool SdlBackend::takeNewSize() {
    if (!foreign_ || !resized_) return false;
    resized_ = false;
    closeAsked_ = false;
    // A signal that came while the program closed ends it for good.
    if (sdl::TakeEndSignal()) return false;
    std::string error;
    const DisplayKind kind = screen_->kind();
    if (!openForeign(kind, error)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        return false;
    }
    return true;
}

const SdlBackend::Part* SdlBackend::partOf(Uint32 windowId) const {
    for (const Part& part : parts_)
        if (SDL_GetWindowID(part.window.get()) == windowId) return &part;
    return nullptr;
}

bool SdlBackend::haveFocus() const {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    return std::any_of(parts_.begin(), parts_.end(), [focus](const Part& p) { return p.window.get() == focus; });
}

void SdlBackend::setKeyboardGrab(bool grab) {
    if (grabKeyboard_) SDL_SetWindowKeyboardGrab(parts_.front().window.get(), grab ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::show() {
    // The window appears only when the program shows something or waits
    // for the user: a program that ends at once, such as a second copy of a
    // saver, never takes the screen or the focus from the first. On the
    // desktop the windows come and go with the program's own.
    if (shown_ || desktop_) return;
    shown_ = true;
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) {
        SDL_ShowWindow(part->window.get());
        SDL_RaiseWindow(part->window.get());
    }
    if (grabKeyboard_) {
        SDL_SetWindowInputFocus(parts_.front().window.get());
        setKeyboardGrab(true);
    }
    exposed_ = true;
    if (holding_) holdInput(true);
}

// On X11 full screen, as a screen locker does: every key and the pointer
// come to this window alone. Taken once the window is shown.
void SdlBackend::holdInput(bool hold) {
    holding_ = hold;
    if (!shown_ || windowMode_ || foreign_ || !x11_) return;
    SDL_Window* window = parts_.front().window.get();
    SDL_SetWindowKeyboardGrab(window, hold || grabKeyboard_ ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowMouseGrab(window, hold ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::awaitReleases() {
    // The key or button that ended the program is most likely still down:
    // were the windows gone, its release would reach the program
    // underneath. They keep the keyboard and the pointer until it comes.
    const auto deadline = Clock::now() + releaseLimit;
    while ((!keysDown_.empty() || buttonsDown_ != 0) && Clock::now() < deadline) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, releasePollMs)) continue;
        if (event.type == SDL_KEYUP) keysDown_.erase(event.key.keysym.scancode);
        if (event.type == SDL_MOUSEBUTTONUP) buttonsDown_ &= ~(1u << event.button.button);
        // Elsewhere the releases no longer come here.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !haveFocus()) break;
    }
}

SdlBackend::~SdlBackend() {
    if (shown_) awaitReleases();
    parts_.clear();
}

uint32_t SdlBackend::tickCount() {
    const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count();
    return static_cast<uint32_t>(elapsed);
}

int64_t SdlBackend::wallClockMs() { return wallClock_.nowMs(); }

InputEvent SdlBackend::pointerEvent(InputEvent::Kind kind, int x, int y) const {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

// A place in a window, on the screen.
InputEvent SdlBackend::pointerEvent(InputEvent::Kind kind, Uint32 windowId, int x, int y) const {
    const Part* part = partOf(windowId);
    return pointerEvent(kind, part ? x + part->left : x, part ? y + part->top : y);
}

void SdlBackend::translate(const SDL_Event& event, const SDL_Event* next, bool& tookNext) {
    tookNext = false;
    // The daemon keeps the input: none of it reaches the program.
    if (foreign_ && event.type != SDL_WINDOWEVENT && event.type != SDL_RENDER_TARGETS_RESET &&
        event.type != SDL_RENDER_DEVICE_RESET)
        return;
    if (foreign_ && event.type == SDL_WINDOWEVENT && event.window.event != SDL_WINDOWEVENT_EXPOSED) return;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        // In a window the pointer passes over the screen on its way
        // elsewhere; only on the full screen is a move the user's wish to
        // be back. In a window the program sees the pointer stand still, in
        // its messages and in GetCursorPos alike, so that no other test of
        // the position (when the window loses the focus, say) finds a move.
        if (windowMode_) break;
        if (dragging_) {
            drag();
            break;
        }
        push(pointerEvent(InputEvent::Kind::mouseMove, event.motion.windowID, event.motion.x, event.motion.y));
        cursorX_ = queue_.back().x;
        cursorY_ = queue_.back().y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        InputEvent e = pointerEvent(
            event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::buttonDown : InputEvent::Kind::buttonUp,
            event.button.windowID, event.button.x, event.button.y);
        if (event.button.button < 32) {
            if (event.type == SDL_MOUSEBUTTONDOWN)
                buttonsDown_ |= 1u << event.button.button;
            else
                buttonsDown_ &= ~(1u << event.button.button);
        }
        // The original's mouse had three buttons; the extra ones count as
        // the middle one, so that they too end a saver.
        e.button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        if (desktop_ && e.button == 0) {
            if (event.type == SDL_MOUSEBUTTONUP && dragging_) {
                dragging_ = 0;
                SDL_CaptureMouse(SDL_FALSE);
            } else if (const Part* part = partOf(event.button.windowID); part && event.type == SDL_MOUSEBUTTONDOWN) {
                startDrag(*part, e.x, e.y);
            }
        }
        cursorX_ = e.x;
        cursorY_ = e.y;
        push(e);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        InputEvent e;
        e.kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
        e.key = sdl::VirtualKey(event.key.keysym.sym);
        if (event.type == SDL_KEYDOWN)
            keysDown_.insert(event.key.keysym.scancode);
        else
            keysDown_.erase(event.key.keysym.scancode);
        keyAwaitsText_ = false;
        if (event.type == SDL_KEYDOWN) {
            // SDL reports the text a key types as an event of its own,
            // mostly right after the key; it knows the keyboard's layout,
            // Shift and the dead keys. The control characters it leaves out.
            e.character = sdl::ControlCharacter(event.key.keysym);
            push(e);
            if (e.character == 0) keyAwaitsText_ = true;
            if (next && next->type == SDL_TEXTINPUT) {
                tookNext = true;
                if (e.character == 0) typed(next->text.text);
                keyAwaitsText_ = false;
            }
            break;
        }
        push(e);
        break;
    }
    case SDL_TEXTINPUT: typed(event.text.text); break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // The focus passing between the program's own windows is no change.
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (focused_ && !haveFocus()) {
                focused_ = false;
                keysDown_.clear();
                buttonsDown_ = 0;
                push(pointerEvent(InputEvent::Kind::focusLost, cursorX_, cursorY_));
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!focused_) {
                focused_ = true;
                push(pointerEvent(InputEvent::Kind::focusGained, cursorX_, cursorY_));
            }
            break;
        case SDL_WINDOWEVENT_CLOSE: push(pointerEvent(InputEvent::Kind::closeRequested, cursorX_, cursorY_)); break;
        case SDL_WINDOWEVENT_MOVED:
            // A window manager moved a top-level window (its caption was
            // dragged): USER's window follows. Where the backend drags, it
            // has told USER already.
            if (desktop_ && (!x11_ || facts_.windowManager)) {
                for (Part& part : parts_) {
                    if (SDL_GetWindowID(part.window.get()) != event.window.windowID) continue;
                    const int left = event.window.data1 - desktopArea_.x, top = event.window.data2 - desktopArea_.y;
                    if (left == part.left && top == part.top) break;
                    part.left = left;
                    part.top = top;
                    InputEvent e = pointerEvent(InputEvent::Kind::windowMoved, left, top);
                    e.window = part.shows.id;
                    push(e);
                }
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: exposed_ = true; break;
        default: break;
        }
        break;
    case SDL_QUIT:
        // SDL sends this after the last window's close; one request is enough.
        if (queue_.empty() || queue_.back().kind != InputEvent::Kind::closeRequested)
            push(pointerEvent(InputEvent::Kind::closeRequested, cursorX_, cursorY_));
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The texture's contents are gone; the next refresh sends them again.
        for (Part& part : parts_) part.presenter->uploadAll(*screen_);
        exposed_ = true;
        break;
    default: break;
    }
}

void SdlBackend::pump(bool fresh) {
    if (fresh) {
        SDL_PumpEvents();
        lastPump_ = Clock::now();
    }
    if (foreign_) checkForeign();
    SDL_Event events[eventsPerPump];
    const int count = SDL_PeepEvents(events, eventsPerPump, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < count; ++i) {
        bool tookNext = false;
        translate(events[i], i + 1 < count ? &events[i + 1] : nullptr, tookNext);
        if (tookNext) ++i;
    }
}

bool SdlBackend::refreshPending() const { return exposed_ || screen_->version() != shownVersion_; }

void SdlBackend::refresh() {
    show();
    bool changed = false;
    // The first window last: its present waits for the display's refresh.
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) {
        const bool partChanged = part->presenter->upload(*screen_);
        if (partChanged || exposed_) part->presenter->present();
        changed = changed || partChanged;
    }
    if (changed && report_ && !reportedFirstChange_) {
        reportedFirstChange_ = true;
        std::fprintf(stderr, "sdl: first change shown %lld ms after the start of the display\n",
                     static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count()));
    }
    exposed_ = false;
    shownVersion_ = screen_->version();
    screen_->refreshed();
    // The next refresh a period after this one. With vsync the present has
    // just waited for the display, so the next wait starts a little before
    // its next refresh and the present waits for the rest; without it the
    // refreshes keep to a steady grid, restarted when the program fell
    // behind it.
    const auto now = Clock::now();
    const auto margin = period_ / 4;
    due_ = std::max(due_ + period_, now + period_ - margin);
}

void SdlBackend::refreshIfDue() {
    if (refreshPending() && Clock::now() >= due_) refresh();
}

bool SdlBackend::nextInput(InputEvent& event) {
    // A program that polls asks many times a millisecond; the display is
    // asked at most once in that time, and SDL's own queue read otherwise.
    if (queue_.empty()) pump(Clock::now() - lastPump_ >= pumpInterval);
    refreshIfDue();
    if (queue_.empty()) return false;
    event = queue_.front();
    queue_.pop_front();
    return true;
}

bool SdlBackend::waitForInput(uint32_t timeoutMs) {
    const bool forever = timeoutMs == waitForever;
    const auto deadline = Clock::now() + milliseconds(forever ? 0 : timeoutMs);
    if (!shown_) {
        show();
        refresh();
    }
    bool fresh = true;
    for (;;) {
        // After a wait SDL has fetched what arrived already.
        pump(fresh);
        fresh = false;
        if (!queue_.empty()) return true;
        refreshIfDue();
        const auto now = Clock::now();
        if (!forever && now >= deadline) return true;
        // Sleep in SDL until an event comes, the time is up, or the next
        // refresh is due for something that changed.
        std::optional<Clock::time_point> until;
        if (!forever) until = deadline;
        if (refreshPending()) until = until ? std::min(*until, due_) : due_;
        // A foreign window's program looks out for its signals and its
        // window's size now and then.
        if (foreign_) {
            const auto check = now + foreignCheckInterval;
            until = until ? std::min(*until, check) : check;
        }
        if (!until) {
            SDL_WaitEvent(nullptr);
            continue;
        }
        if (*until <= now) {
            fresh = true;
            continue;
        }
        // Rounded up, so that the wait does not end just short of its time
        // and go round again.
        const auto ms = std::chrono::ceil<milliseconds>(*until - now).count();
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<int64_t>(ms, INT32_MAX)));
    }
}

void SdlBackend::waitForRefresh() {
    std::this_thread::sleep_until(due_);
    refresh();
}

void SdlBackend::cursorPosition(int& x, int& y) {
    x = cursorX_;
    y = cursorY_;
}

void SdlBackend::setCursorVisible(bool visible) {
    // The pointer over the daemon's window is the daemon's.
    if (!foreign_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::beep(unsigned type) { beeper_.beep(type); }

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string& error) {
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->open(options, error)) return nullptr;
    return backend;
}

}  // namespace platform
