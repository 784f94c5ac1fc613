// The real screen through SDL2: a full-screen borderless window (or an
// ordinary one with --window), the screen model shown at each refresh,
// input from SDL's events, and a clock that is the machine's own.
#include "backend/sdl/sdl_backend.h"

#include <errno.h>  // program_invocation_short_name

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>

#include "backend/sdl/desktop.h"
#include "backend/sdl/beep.h"
#include "backend/sdl/input.h"
#include "backend/sdl/presenter.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int defaultWindowWidth = 800;
constexpr int defaultWindowHeight = 600;
constexpr int largestSide = 16384;
// Where the display tells no refresh rate, and under Xvfb, which has none.
constexpr int defaultRefreshHz = 60;
// How long SDL's events are drained in one go at most, so that a flood of
// motion cannot hold the program.
constexpr int eventsPerPump = 256;
constexpr auto pumpInterval = std::chrono::milliseconds(1);

// SDL's library for the life of the backend.
class SdlVideo {
public:
    bool open(std::string& error) {
        // The platform ends on its own signals; SDL must not turn them into
        // a quit event that a saver would ignore.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // SDL keeps the desktop awake by default, as a video player would; a
        // screen saver must leave the idle time running, so that the
        // desktop's own blanking, power saving or lock still comes.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // A full-screen window must stay when a message box takes the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // SDL's software renderer draws into the window's own pixels; a
        // graphics context underneath them only costs time to set up.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Set before SDL starts as well as after: SDL keeps the handler it
        // finds and puts it back as it ends, when its last requests (a
        // wake-up sent to a window already gone) can still meet an error.
        sdl::SurviveXErrors();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("there is no display to open (") + SDL_GetError() + ")";
            return false;
        }
        open_ = true;
        sdl::SurviveXErrors();
        return true;
    }
    ~SdlVideo() {
        if (open_) SDL_Quit();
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

class SdlBackend final : public Backend {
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
    void holdInput(bool hold) override;

private:
    bool openWindow(const SdlOptions& options, std::string& error);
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

    SdlVideo video_;
    std::unique_ptr<SDL_Window, WindowDestroyer> window_;
    std::unique_ptr<sdl::Presenter> presenter_;
    std::unique_ptr<Screen> screen_;
    sdl::Beeper beeper_;
    std::deque<InputEvent> queue_;
    bool windowMode_ = false;
    bool x11_ = false;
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
    std::optional<int64_t> startWallMs_;
    std::optional<Clock::time_point> wallOrigin_;
    Clock::duration period_ = milliseconds(1000) / defaultRefreshHz;
    Clock::time_point due_ = Clock::now();
    Clock::time_point lastPump_ = Clock::now();
};

bool SdlBackend::open(const SdlOptions& options, std::string& error) {
    const char* report = std::getenv("SELVANE_SDL_REPORT");
    report_ = report && std::string(report) == "1";
    if (!video_.open(error)) return false;
    startWallMs_ = options.startTimeMs;
    if (!openWindow(options, error)) return false;
    if (report_) {
        std::fprintf(stderr, "sdl: %dx%d %s on %s, renderer %s%s, open after %lld ms\n", screen_->width(),
                     screen_->height(), DisplayKindName(screen_->kind()), SDL_GetCurrentVideoDriver(),
                     presenter_->rendererName(), presenter_->vsync() ? " with vsync" : "",
                     static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count()));
    }
    return true;
}

bool SdlBackend::openWindow(const SdlOptions& options, std::string& error) {
    windowMode_ = options.window;
    // The display the pointer is on is the one the user looks at.
    int displayIndex = 0;
    int pointerX = 0, pointerY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    const SDL_Point pointer{pointerX, pointerY};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) {
            displayIndex = i;
            break;
        }
    }
    SDL_Rect bounds{0, 0, defaultWindowWidth, defaultWindowHeight};
    SDL_GetDisplayBounds(displayIndex, &bounds);
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(displayIndex, &mode) == 0 && mode.refresh_rate > 0)
        period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / mode.refresh_rate));

    int width = bounds.w, height = bounds.h;
    if (windowMode_) {
        width = options.width > 0 ? options.width : defaultWindowWidth;
        height = options.height > 0 ? options.height : defaultWindowHeight;
    }
    if (width < 1 || height < 1 || width > largestSide || height > largestSide) {
        error = "the screen would be " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels; it can be 1x1 up to 16384x16384";
        return false;
    }
    screen_ = std::make_unique<Screen>(options.display, width, height);

    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::string(driver) == "x11";
    x11_ = x11;
    // The desktop as it stands, before the window covers it.
    if (!windowMode_ && x11) {
        std::string why;
        sdl::CaptureDesktop(*screen_, bounds.x, bounds.y, why);
    }

    const sdl::DesktopFacts facts = x11 ? sdl::ProbeDesktop() : sdl::DesktopFacts{};
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (windowMode_) {
        flags |= SDL_WINDOW_RESIZABLE;
    } else {
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
        if (facts.windowManager) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    const int x = windowMode_ ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex)) : bounds.x;
    const int y = windowMode_ ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex)) : bounds.y;
    window_.reset(SDL_CreateWindow(ProgramName(), x, y, width, height, flags));
    if (!window_) {
        error = std::string("the window cannot be opened: ") + SDL_GetError();
        return false;
    }
    presenter_ = sdl::Presenter::Create(window_.get(), width, height, !facts.directRendering, error);
    if (!presenter_) return false;

    // The texture starts as the desktop, which the window shows when it
    // appears.
    presenter_->uploadAll(*screen_);
    shownVersion_ = screen_->version();

    // Where the pointer is until it first moves, on the window's screen.
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window_.get(), &windowX, &windowY);
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    cursorX_ = pointerX - windowX;
    cursorY_ = pointerY - windowY;
    return true;
}

void SdlBackend::show() {
    // The window appears only when the program shows something or waits
    // for the user: a program that ends at once, such as a second copy of a
    // saver, never takes the screen or the focus from the first.
    if (shown_) return;
    shown_ = true;
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    exposed_ = true;
    if (holding_) holdInput(true);
}

// On X11 full screen, as a screen locker does: every key and the pointer
// come to this window alone. Taken once the window is shown.
void SdlBackend::holdInput(bool hold) {
    holding_ = hold;
    if (!shown_ || windowMode_ || !x11_) return;
    SDL_SetWindowKeyboardGrab(window_.get(), hold ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowMouseGrab(window_.get(), hold ? SDL_TRUE : SDL_FALSE);
}

SdlBackend::~SdlBackend() {
    presenter_.reset();
    window_.reset();
}

uint32_t SdlBackend::tickCount() {
    const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count();
    return static_cast<uint32_t>(elapsed);
}

int64_t SdlBackend::wallClockMs() {
    if (!startWallMs_) {
        return std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
    // A given start time is what the program's first look at the clock
    // reads, wherever the start-up's own work has brought the real clock:
    // the same start time then seeds the same pictures here and headless.
    const auto now = Clock::now();
    if (!wallOrigin_) wallOrigin_ = now;
    return *startWallMs_ + std::chrono::duration_cast<milliseconds>(now - *wallOrigin_).count();
}

InputEvent SdlBackend::pointerEvent(InputEvent::Kind kind, int x, int y) const {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

void SdlBackend::translate(const SDL_Event& event, const SDL_Event* next, bool& tookNext) {
    tookNext = false;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        // In a window the pointer passes over the screen on its way
        // elsewhere; only on the full screen is a move the user's wish to
        // be back. In a window the program sees the pointer stand still, in
        // its messages and in GetCursorPos alike, so that no other test of
        // the position (when the window loses the focus, say) finds a move.
        if (windowMode_) break;
        cursorX_ = event.motion.x;
        cursorY_ = event.motion.y;
        push(pointerEvent(InputEvent::Kind::mouseMove, cursorX_, cursorY_));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        InputEvent e = pointerEvent(
            event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::buttonDown : InputEvent::Kind::buttonUp,
            event.button.x, event.button.y);
        // The original's mouse had three buttons; the extra ones count as
        // the middle one, so that they too end a saver.
        e.button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        cursorX_ = event.button.x;
        cursorY_ = event.button.y;
        push(e);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        InputEvent e;
        e.kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
        e.key = sdl::VirtualKey(event.key.keysym.sym);
        if (event.type == SDL_KEYDOWN) {
            // SDL reports the text a key types as an event of its own right
            // after the key; it knows the keyboard's layout and Shift.
            if (next && next->type == SDL_TEXTINPUT) {
                e.character = sdl::CharacterFromUtf8(next->text.text);
                tookNext = true;
            } else {
                e.character = sdl::KeyCharacter(event.key.keysym);
            }
        }
        push(e);
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: push(pointerEvent(InputEvent::Kind::focusLost, cursorX_, cursorY_)); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            push(pointerEvent(InputEvent::Kind::focusGained, cursorX_, cursorY_));
            break;
        case SDL_WINDOWEVENT_CLOSE: push(pointerEvent(InputEvent::Kind::closeRequested, cursorX_, cursorY_)); break;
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
        presenter_->uploadAll(*screen_);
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
    const bool changed = presenter_->upload(*screen_);
    if (changed || exposed_) presenter_->present();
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

void SdlBackend::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlBackend::beep(unsigned type) { beeper_.beep(type); }

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string& error) {
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->open(options, error)) return nullptr;
    return backend;
}

}  // namespace platform
