// The host window: a window that a screen saver daemon made (xscreensaver's,
// --root) or that a settings panel gave for its preview (--window-id). The
// screen is that window, at its size; the backend maps, raises or destroys
// nothing of it. The daemon keeps the input and the lock: no input reaches
// the program, SIGTERM or SIGINT asks it to close, nobody answers its
// message boxes, and when the window takes a new size the program runs
// again at that size.
#include <cstdio>

#include "backend/sdl/host_window_x11.h"
#include "backend/sdl/mode.h"

namespace platform::sdl {

namespace {

// How often the window's size is asked for, and the longest sleep, so that
// a signal or a resize is seen soon.
constexpr auto sizeCheckInterval = std::chrono::milliseconds(100);

class HostWindow final : public Mode, public Polls, public TakesNewSize {
public:
    explicit HostWindow(RunState& run) : run_(run) {}
    bool open(const SdlOptions& options, std::string& error);

    std::span<ScreenWindow> windows() override { return windows_; }
    // The window is the daemon's, shown as the daemon chooses.
    void show() override {}
    bool event(const SDL_Event& event) override;
    void poll() override;
    Clock::duration pollInterval() const override { return sizeCheckInterval; }
    bool takeNewSize() override;

private:
    // The screen as the window, at the size it has now.
    bool openAtSize(DisplayKind kind, std::string& error);
    // The program is asked to close, once.
    void askToClose();

    RunState& run_;
    HostWindowX11 window_;
    std::vector<ScreenWindow> windows_;
    bool resized_ = false;
    bool closeAsked_ = false;
    Clock::time_point lastCheck_ = Clock::now();
};

bool HostWindow::open(const SdlOptions& options, std::string& error) {
    if (!window_.open(options.hostWindowId, error) || !openAtSize(options.display, error)) return false;
    // The daemon ends its saver by a signal.
    CatchEndSignals();
    return true;
}

bool HostWindow::openAtSize(DisplayKind kind, std::string& error) {
    windows_.clear();
    // SDL never destroys a window it did not make, nor maps or raises it;
    // the window is the daemon's, shown as the daemon chooses.
    ScreenWindow win;
    win.window.reset(SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(window_.id()))));
    if (!win.window) {
        error = std::string("the window cannot be drawn into: ") + SDL_GetError();
        return false;
    }
    int width = 0, height = 0;
    if (!window_.size(width, height)) SDL_GetWindowSize(win.window.get(), &width, &height);
    if (!Screen::sizeFits("the window", width, height, error)) return false;
    run_.screen = std::make_unique<Screen>(kind, width, height);
    // The daemon's window keeps to the pace of a 60 Hz display, as full
    // screen does, whatever its monitor: the daemon does not say which it is.
    run_.period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / PacingRate({})));
    // SDL's own renderer: a graphics context on another's window could
    // change what that window is.
    win.presenter = Presenter::Create(win.window.get(), Presenter::WholeScreen(width, height), true, true, error);
    if (!win.presenter) return false;
    win.presenter->uploadAll(*run_.screen);
    windows_.push_back(std::move(win));
    run_.shownVersion = run_.screen->version();
    run_.shown = true;
    run_.exposed = true;
    return true;
}

bool HostWindow::event(const SDL_Event& event) {
    // None of the input reaches the program: only what redraws the window.
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.event != SDL_WINDOWEVENT_EXPOSED;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: return false;
    default: return true;
    }
}

void HostWindow::askToClose() {
    closeAsked_ = true;
    run_.pushAtCursor(InputEvent::Kind::closeRequested);
}

// The window's new size, once in a while: the program is asked to close,
// and runs again at that size (takeNewSize).
void HostWindow::poll() {
    // A signal that comes while the program closes is kept for
    // takeNewSize, which it ends for good.
    if (!closeAsked_ && TakeEndSignal()) askToClose();
    const auto now = Clock::now();
    if (now - lastCheck_ < sizeCheckInterval || closeAsked_) return;
    lastCheck_ = now;
    int width = 0, height = 0;
    if (!window_.size(width, height)) {
        // The window is gone: nothing is left to draw into.
        askToClose();
    } else if (width != run_.screen->width() || height != run_.screen->height()) {
        resized_ = true;
        askToClose();
    }
}

bool HostWindow::takeNewSize() {
    if (!resized_) return false;
    resized_ = false;
    closeAsked_ = false;
    // A signal that came while the program closed ends it for good.
    if (TakeEndSignal()) return false;
    std::string error;
    if (!openAtSize(run_.screen->kind(), error)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        run_.lost = true;
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Mode> OpenHostWindow(RunState& run, const SdlOptions& options, std::string& error) {
    auto mode = std::make_unique<HostWindow>(run);
    if (!mode->open(options, error)) return nullptr;
    return mode;
}

}  // namespace platform::sdl
