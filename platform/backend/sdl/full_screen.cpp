// Full screen over the monitors: the saver at work. The screen is the
// bounding box of the monitors (or the primary one alone), one picture
// over them all. On X11, whose monitors share the desktop's coordinates,
// one window covers the box: under a window manager an override-redirect
// one, which the window manager leaves alone as it does screen savers'
// windows, and it takes the keyboard itself. Elsewhere (Wayland) each
// monitor has a full-screen window of its own, showing its part.
// A protected saver holds the keyboard and the pointer on X11, whatever
// other clients do (x11.h).
#include <cstdio>

#include "backend/sdl/mode.h"
#include "backend/sdl/x11.h"

namespace platform::sdl {

namespace {

// How often a protected saver looks that it still holds the input and is
// on top, at the least.
constexpr auto holdCheckInterval = std::chrono::milliseconds(100);

class FullScreen final : public Mode {
public:
    FullScreen(Core& core, bool takesFocus) : core_(core), takesFocus_(takesFocus) {}
    // False, with the reason, when the windows cannot be opened; there are
    // then none.
    bool open(const FullScreenPlan& plan, std::string& error);

    std::span<Part> parts() override { return parts_; }
    void show() override;
    bool event(const SDL_Event& event) override { return hold_.event(event); }
    void poll() override;
    std::optional<Clock::duration> pollInterval() const override;
    bool hostsDesktopWindows() const override { return true; }
    void holdInput(bool hold) override;

private:
    Core& core_;
    const bool takesFocus_;
    // The first window paces the refreshes and takes the keyboard.
    std::vector<Part> parts_;
    bool shown_ = false;
    // Let go before the windows.
    X11InputHold hold_;
    Clock::time_point lastHoldCheck_ = Clock::now();
};

bool FullScreen::open(const FullScreenPlan& plan, std::string& error) {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    // A window manager would make a full-screen window cover one monitor.
    if (core_.x11)
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, core_.facts.windowManager ? "1" : "0");
    else
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    for (const WindowArea& w : plan.windows) {
        const WindowView view = ViewOf(plan.screen, w.area);
        Part part;
        // Only the first window waits for the display's refresh: one wait a
        // refresh, not one for each monitor.
        if (!core_.openPart(part, w.area, flags, Presenter::View{w.area.w, w.area.h, view.source, view.dest},
                            parts_.empty(), error)) {
            parts_.clear();
            return false;
        }
        part.left = w.area.x - plan.screen.x;
        part.top = w.area.y - plan.screen.y;
        parts_.push_back(std::move(part));
    }
    core_.shownVersion = core_.screen->version();
    return true;
}

void FullScreen::show() {
    if (shown_) return;
    shown_ = true;
    core_.shown = true;
    ShowParts(parts_);
    if (core_.x11 && takesFocus_ && !parts_.empty()) {
        SDL_Window* first = parts_.front().window.get();
        SDL_SetWindowInputFocus(first);
        SDL_SetWindowKeyboardGrab(first, SDL_TRUE);
    }
    core_.exposed = true;
    if (core_.holding) holdInput(true);
}

// On X11, as a screen locker does: every key and the pointer come to this
// window alone. Taken once the window is shown.
void FullScreen::holdInput(bool hold) {
    if (!shown_ || !core_.x11 || parts_.empty()) return;
    SDL_Window* window = parts_.front().window.get();
    SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
    if (!hold) {
        hold_.stop();
        SDL_SetWindowMouseGrab(window, SDL_FALSE);
        return;
    }
    // SDL's own grab, which lets go with the focus, only where the hold
    // cannot be had.
    if (!hold_.start(window)) SDL_SetWindowMouseGrab(window, SDL_TRUE);
    lastHoldCheck_ = Clock::now();
}

void FullScreen::poll() {
    if (!hold_.holding()) return;
    const auto now = Clock::now();
    if (now - lastHoldCheck_ < holdCheckInterval) return;
    lastHoldCheck_ = now;
    hold_.takeBack();
}

std::optional<Clock::duration> FullScreen::pollInterval() const {
    if (!hold_.holding()) return std::nullopt;
    return holdCheckInterval;
}

}  // namespace

std::unique_ptr<Mode> OpenFullScreen(Core& core, const FullScreenPlan& plan, bool takesFocus) {
    auto mode = std::make_unique<FullScreen>(core, takesFocus);
    std::string error;
    if (!mode->open(plan, error)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        core.pushAtCursor(InputEvent::Kind::closeRequested);
    }
    return mode;
}

}  // namespace platform::sdl
