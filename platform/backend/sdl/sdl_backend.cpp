// The real screen through SDL2: the screen model shown at each refresh,
// input from SDL's events, and a clock that is the machine's own. This is
// the core that every mode shares; which windows show the screen, and what
// of the events reaches the program, is the mode's (mode.h): the desktop
// windows of a dialog program, the full screen of a saver at work, the
// trial window of --window, the host window of a screen saver daemon, or a
// follower of a saver over each monitor. The start-up chooses the mode
// (SdlOptions::mode); the table of modes (modes.cpp) opens it.
#include "backend/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "backend/code_page.h"
#include "backend/desktop_host.h"
#include "backend/sdl/beep.h"
#include "backend/sdl/input.h"
#include "backend/sdl/mode.h"
#include "backend/sdl/nobody_answers.h"
#include "backend/sdl/outputs_seen.h"
#include "backend/sdl/x11_server.h"
#include "backend/wall_clock.h"

namespace platform {

namespace {

using sdl::Clock;
using sdl::ScreenWindow;
using std::chrono::milliseconds;

// How long SDL's events are drained in one go at most, so that a flood of
// motion cannot hold the program.
constexpr int eventsPerPump = 256;
constexpr auto pumpInterval = std::chrono::milliseconds(1);
// The shortest wait for input while nobody sees the windows.
constexpr uint32_t unseenPollMs = 50;
// How long the windows wait at the end for the release of the key or button
// that ended the program, at most.
constexpr auto releaseLimit = std::chrono::seconds(5);
constexpr int releasePollMs = 50;

// On a Wayland session the program is a Wayland client of its own, full
// screen on every output; SDL would choose X11 (Xwayland) first. Only the
// displays that the environment names are tried: where none opens, SDL
// would go on to its offscreen driver and run a saver that nobody sees, for
// ever. A window given by its id is an X window. SDL_VIDEODRIVER, when
// set, still chooses, any driver.
bool InitVideo(bool x11Only, std::string& error) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        error = std::string("no display: SDL_VIDEODRIVER=") + chosen + " cannot be opened (" + SDL_GetError() + ")";
        return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = x11Only ? nullptr : std::getenv("WAYLAND_DISPLAY");
    const bool haveX11 = x11 && *x11, haveWayland = wayland && *wayland;
    if (!haveX11 && !haveWayland) {
        error = x11Only ? "no display: DISPLAY is not set" : "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // What could not be opened, each display named.
    std::string failed;
    const auto tryDriver = [&failed](const char* driver, const char* kind, const char* name) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        failed += std::string(failed.empty() ? "the " : "; nor can the ") + kind + " display " + name +
                  (failed.empty() ? " cannot be opened (" : " (") + SDL_GetError() + ")";
        return false;
    };
    if (haveWayland && tryDriver("wayland", "Wayland", wayland)) return true;
    if (haveX11 && tryDriver("x11", "X", x11)) return true;
    error = "no display: " + failed;
    return false;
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
        // Set before SDL starts as well as after: SDL keeps the handler it
        // finds and puts it back as it ends, when its last requests (a
        // wake-up sent to a window already gone) can still meet an error.
        sdl::SurviveXErrors();
        if (!InitVideo(x11Only, error)) return false;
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

class SdlBackend final : public Backend, public DesktopHost {
public:
    bool shownToTheEnd() const { return !run_.lost; }
    bool open(const SdlOptions& options, std::string& error);
    ~SdlBackend() override;

    Screen& screen() override { return *run_.screen; }
    bool takeNewSize() override { return takesNewSize_ && takesNewSize_->takeNewSize(); }
    uint32_t tickCount() override;
    int64_t wallClockMs() override { return wallClock_.nowMs(); }
    bool nextInput(InputEvent& event) override;
    bool waitForInput(uint32_t timeoutMs) override;
    void waitForRefresh() override;
    void cursorPosition(int& x, int& y) override;
    void setCursorVisible(bool visible) override;
    void beep(unsigned type) override { beeper_.beep(type); }
    DesktopHost* desktopHost() override { return entry_->hostsDesktopWindows ? this : nullptr; }
    ScriptedRun* scriptedRun() override { return entry_->nobodyAnswers ? &nobodyAnswers_ : nullptr; }

    void topLevelWindowsChanged(const std::vector<TopLevelWindow>& windows) override {
        if (showsTopLevels_) showsTopLevels_->topLevelWindowsChanged(windows);
    }
    void takeWholeScreen() override;
    void holdInput(bool hold) override;

private:
    // The mode from now on, and what it does beyond every mode's part.
    void setMode(std::unique_ptr<sdl::Mode> mode);
    // SELVANE_SDL_REPORT's line on the windows and the renderer.
    void reportOpened();
    // The text that keys type, as a window takes the keyboard.
    void startTextInput();
    bool haveFocus();
    // Keeps the windows until the keys and buttons pressed in them are up.
    void awaitReleases();
    // Takes SDL's waiting events into the queue of input events; `fresh`
    // first asks the display for new ones.
    void pump(bool fresh);
    void translate(const SDL_Event& event, const SDL_Event* next, bool& tookNext);
    // A place in one of the windows, as an event at that place on the screen.
    InputEvent pointerEvent(InputEvent::Kind kind, Uint32 windowId, int x, int y);
    // The screen has something the display does not show yet, and somebody
    // may see it.
    bool refreshPending();
    // What the program waits for beside SDL's events: the mode's and the
    // watch of who sees the windows, looked for at least this often.
    std::optional<Clock::duration> pollInterval() const;
    // A refresh: shows what changed, tells the screen model, and sets when
    // the next one may come.
    void refresh();
    void refreshIfDue();

    // SDL's library outlives the mode's windows.
    SdlVideo video_;
    sdl::RunState run_;
    const sdl::ModeEntry* entry_ = nullptr;
    std::unique_ptr<sdl::Mode> mode_;
    sdl::Polls* polls_ = nullptr;
    sdl::TakesInput* takesInput_ = nullptr;
    sdl::ShowsTopLevels* showsTopLevels_ = nullptr;
    sdl::HoldsInput* holdsInput_ = nullptr;
    sdl::TakesNewSize* takesNewSize_ = nullptr;
    sdl::NobodyAnswers nobodyAnswers_;
    sdl::Beeper beeper_;
    // Whether anybody can see the windows: nothing is drawn while nobody can.
    sdl::OutputsSeen seen_;
    bool focused_ = false;
    std::set<SDL_Scancode> keysDown_;
    uint32_t buttonsDown_ = 0;

    // SELVANE_SDL_REPORT=1: one line on standard error for the renderer,
    // and one when the first change reaches the display, for measuring the
    // start.
    bool report_ = false;
    bool reportedFirstChange_ = false;

    Clock::time_point start_ = Clock::now();
    WallClock wallClock_;
    Clock::time_point due_ = Clock::now();
    Clock::time_point lastPump_ = Clock::now();
};

bool SdlBackend::open(const SdlOptions& options, std::string& error) {
    const char* report = std::getenv("SELVANE_SDL_REPORT");
    report_ = report && std::string(report) == "1";
    entry_ = &sdl::ModeEntryOf(options.mode);
    if (!video_.open(entry_->givenXWindow, error)) return false;
    seen_.start(options.mode == SdlMode::trialWindow || options.mode == SdlMode::hostWindow, report_);
    wallClock_.start(options.startTimeMs);
    if (!entry_->givenXWindow) {
        run_.x11 = SdlVideo::IsX11();
        run_.facts = run_.x11 ? sdl::ProbeX11Facts() : sdl::X11Facts{};
    }
    std::unique_ptr<sdl::Mode> mode = entry_->open(run_, options, error);
    if (!mode) return false;
    setMode(std::move(mode));
    return true;
}

void SdlBackend::setMode(std::unique_ptr<sdl::Mode> mode) {
    mode_ = std::move(mode);
    sdl::Mode* m = mode_.get();
    polls_ = dynamic_cast<sdl::Polls*>(m);
    takesInput_ = dynamic_cast<sdl::TakesInput*>(m);
    showsTopLevels_ = dynamic_cast<sdl::ShowsTopLevels*>(m);
    holdsInput_ = dynamic_cast<sdl::HoldsInput*>(m);
    takesNewSize_ = dynamic_cast<sdl::TakesNewSize*>(m);
    // On the desktop the windows come later.
    if (!mode_->windows().empty()) reportOpened();
}

void SdlBackend::reportOpened() {
    if (!report_) return;
    const std::span<ScreenWindow> windows = mode_->windows();
    const Screen& screen = *run_.screen;
    std::fprintf(stderr, "sdl: %dx%d %s on %s in %zu window%s, renderer %s%s, pacing %.0f Hz, open after %lld ms\n",
                 screen.width(), screen.height(), DisplayKindName(screen.kind()), SDL_GetCurrentVideoDriver(),
                 windows.size(), windows.size() == 1 ? "" : "s", windows.front().presenter->rendererName(),
                 windows.front().presenter->vsync() ? " with vsync" : "",
                 1.0 / std::chrono::duration<double>(run_.period).count(),
                 static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count()));
}

void SdlBackend::startTextInput() {
    // SDL starts its text input as it starts, before a Wayland window or
    // keyboard exists; where the compositor offers text input of its own
    // (sway does), which holds for the window with the keyboard, keys then
    // type nothing until SDL starts it again there: not a letter of a
    // password would arrive.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "wayland") return;
    SDL_StopTextInput();
    SDL_StartTextInput();
}

void SdlBackend::takeWholeScreen() {
    // Once the whole screen is the program's, it stays so.
    if (!showsTopLevels_) return;
    setMode(showsTopLevels_->takeWholeScreen());
}

void SdlBackend::holdInput(bool hold) {
    run_.holding = hold;
    if (holdsInput_) holdsInput_->holdInput(hold);
}

bool SdlBackend::haveFocus() {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    const std::span<ScreenWindow> windows = mode_->windows();
    return std::any_of(windows.begin(), windows.end(),
                       [focus](const ScreenWindow& w) { return w.window.get() == focus; });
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
    if (run_.shown) awaitReleases();
    mode_.reset();
}

uint32_t SdlBackend::tickCount() {
    const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count();
    return static_cast<uint32_t>(elapsed);
}

InputEvent SdlBackend::pointerEvent(InputEvent::Kind kind, Uint32 windowId, int x, int y) {
    const ScreenWindow* win = sdl::WindowOf(mode_->windows(), windowId);
    InputEvent e;
    e.kind = kind;
    e.x = win ? x + win->left : x;
    e.y = win ? y + win->top : y;
    return e;
}

void SdlBackend::translate(const SDL_Event& event, const SDL_Event* next, bool& tookNext) {
    tookNext = false;
    if (seen_.event(event) || mode_->event(event)) return;
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        const InputEvent e = pointerEvent(InputEvent::Kind::mouseMove, event.motion.windowID, event.motion.x,
                                          event.motion.y);
        run_.cursorX = e.x;
        run_.cursorY = e.y;
        run_.input.push(e);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        InputEvent e = pointerEvent(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::buttonDown
                                                                      : InputEvent::Kind::buttonUp,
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
        run_.cursorX = e.x;
        run_.cursorY = e.y;
        run_.input.push(e);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        InputEvent e;
        e.kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
        e.key = sdl::VirtualKey(event.key.keysym.sym);
        if (event.type == SDL_KEYUP) {
            keysDown_.erase(event.key.keysym.scancode);
            run_.input.push(e);
            break;
        }
        keysDown_.insert(event.key.keysym.scancode);
        // SDL reports the text a key types as an event of its own, mostly
        // right after the key; it knows the keyboard's layout, Shift and
        // the dead keys. The control characters it leaves out: a key that
        // types one has its text already.
        e.character = sdl::ControlCharacter(event.key.keysym);
        run_.input.push(e);
        if (next && next->type == SDL_TEXTINPUT) {
            tookNext = true;
            if (e.character == 0) run_.input.typed(next->text.text);
        }
        break;
    }
    case SDL_TEXTINPUT: run_.input.typed(event.text.text); break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // The focus passing between the program's own windows is no change.
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (focused_ && !haveFocus()) {
                focused_ = false;
                keysDown_.clear();
                buttonsDown_ = 0;
                run_.pushAtCursor(InputEvent::Kind::focusLost);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            startTextInput();
            if (!focused_) {
                focused_ = true;
                run_.pushAtCursor(InputEvent::Kind::focusGained);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE: run_.pushAtCursor(InputEvent::Kind::closeRequested); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: run_.exposed = true; break;
        default: break;
        }
        break;
    case SDL_QUIT:
        // SDL sends this after the last window's close; one request is enough.
        if (!run_.input.endsWith(InputEvent::Kind::closeRequested)) run_.pushAtCursor(InputEvent::Kind::closeRequested);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The texture's contents are gone; the next refresh sends them again.
        for (ScreenWindow& win : mode_->windows()) win.presenter->uploadAll(*run_.screen);
        run_.exposed = true;
        break;
    default: break;
    }
}

void SdlBackend::pump(bool fresh) {
    if (fresh) {
        SDL_PumpEvents();
        lastPump_ = Clock::now();
    }
    if (polls_) polls_->poll();
    seen_.poll(mode_->windows());
    SDL_Event events[eventsPerPump];
    const int count = SDL_PeepEvents(events, eventsPerPump, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < count; ++i) {
        bool tookNext = false;
        translate(events[i], i + 1 < count ? &events[i + 1] : nullptr, tookNext);
        if (tookNext) ++i;
    }
    if (takesInput_) takesInput_->inputTaken();
}

bool SdlBackend::refreshPending() {
    return (run_.exposed || run_.screen->version() != run_.shownVersion) && seen_.anySeen(mode_->windows());
}

std::optional<Clock::duration> SdlBackend::pollInterval() const {
    std::optional<Clock::duration> mode;
    if (polls_) mode = polls_->pollInterval();
    const auto seen = seen_.pollInterval();
    if (mode && seen) return std::min(*mode, *seen);
    return mode ? mode : seen;
}

void SdlBackend::refresh() {
    mode_->show();
    bool changed = false;
    // The first window last: its present waits for the display's refresh.
    const std::span<ScreenWindow> windows = mode_->windows();
    for (auto win = windows.rbegin(); win != windows.rend(); ++win) {
        const sdl::OutputsSeen::Draw draw = seen_.drawOf(*win);
        if (draw == sdl::OutputsSeen::Draw::nothing) continue;
        // A window that missed a refresh takes the whole screen.
        const bool whole = draw == sdl::OutputsSeen::Draw::whole;
        if (whole) win->presenter->uploadAll(*run_.screen);
        const bool windowChanged = whole || win->presenter->upload(*run_.screen);
        if (windowChanged || run_.exposed) {
            seen_.presenting(*win);
            win->presenter->present();
        }
        changed = changed || windowChanged;
    }
    if (changed && report_ && !reportedFirstChange_) {
        reportedFirstChange_ = true;
        std::fprintf(stderr, "sdl: first change shown %lld ms after the start of the display\n",
                     static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count()));
    }
    run_.exposed = false;
    run_.shownVersion = run_.screen->version();
    run_.screen->refreshed();
    // The next refresh a period after this one. With vsync the present has
    // just waited for the display, so the next wait ends well before its
    // next refresh, leaving the present time for its own work (a renderer
    // without a graphics card takes 5-9 ms for a 4K picture; a display that
    // does not hold the present back shows that as time after it) and the
    // present waits for the rest; without it the refreshes keep to a
    // steady grid, restarted when the program fell behind it.
    const auto now = Clock::now();
    const auto period = run_.period;
    const bool vsync = !windows.empty() && windows.front().presenter->vsync();
    const auto margin = vsync ? period * 3 / 4 : period / 4;
    due_ = std::max(due_ + period, now + period - margin);
}

void SdlBackend::refreshIfDue() {
    if (refreshPending() && Clock::now() >= due_) refresh();
}

bool SdlBackend::nextInput(InputEvent& event) {
    // A program that polls asks many times a millisecond; the display is
    // asked at most once in that time, and SDL's own queue read otherwise.
    if (run_.input.empty()) pump(Clock::now() - lastPump_ >= pumpInterval);
    refreshIfDue();
    return run_.input.take(event);
}

bool SdlBackend::waitForInput(uint32_t timeoutMs) {
    // A program that polls (colour cycling) is held back more while nobody
    // sees the windows: its steps change nothing anybody sees.
    if (timeoutMs < unseenPollMs && run_.shown && !seen_.anySeen(mode_->windows())) timeoutMs = unseenPollMs;
    const bool forever = timeoutMs == waitForever;
    const auto deadline = Clock::now() + milliseconds(forever ? 0 : timeoutMs);
    if (!run_.shown) {
        mode_->show();
        refresh();
    }
    bool fresh = true;
    for (;;) {
        // After a wait SDL has fetched what arrived already.
        pump(fresh);
        fresh = false;
        if (!run_.input.empty()) return true;
        refreshIfDue();
        const auto now = Clock::now();
        if (!forever && now >= deadline) return true;
        // Sleep in SDL until an event comes, the time is up, or the next
        // refresh is due for something that changed.
        std::optional<Clock::time_point> until;
        if (!forever) until = deadline;
        if (refreshPending()) until = until ? std::min(*until, due_) : due_;
        // What comes without SDL's events is looked out for now and then.
        if (const auto interval = pollInterval()) {
            const auto check = now + *interval;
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
    // While nobody can see the windows the picture holds, as a held one
    // does: the program sleeps until somebody can again, or input comes
    // (which the program takes before it draws on).
    while (!seen_.anySeen(mode_->windows()) && run_.input.empty()) {
        if (const auto interval = pollInterval())
            SDL_WaitEventTimeout(nullptr, static_cast<int>(std::chrono::ceil<milliseconds>(*interval).count()));
        else
            SDL_WaitEvent(nullptr);
        pump(true);
    }
    if (!seen_.anySeen(mode_->windows())) return;
    std::this_thread::sleep_until(due_);
    refresh();
}

void SdlBackend::cursorPosition(int& x, int& y) {
    x = run_.cursorX;
    y = run_.cursorY;
}

void SdlBackend::setCursorVisible(bool visible) {
    if (entry_->ownsPointer) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string& error) {
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->open(options, error)) return nullptr;
    return backend;
}

bool SdlModeStartedByAnother(SdlMode mode) { return sdl::ModeEntryOf(mode).startedByAnother; }

bool SdlRunShown(Backend& backend) { return static_cast<SdlBackend&>(backend).shownToTheEnd(); }

}  // namespace platform
