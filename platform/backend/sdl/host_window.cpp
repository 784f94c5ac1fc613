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

class HostWindow final : public Mode {
public:
    explicit HostWindow(Core& core) : core_(core) {}
    bool open(const SdlOptions& options, std::string& error);

    std::span<Part> parts() override { return parts_; }
    bool event(const SDL_Event& event) override;
    void poll() override;
    std::optional<Clock::duration> pollInterval() const override { return sizeCheckInterval; }
    // The pointer over the daemon's window is the daemon's.
    bool ownsPointer() const override { return false; }
    bool takeNewSize() override;
    ScriptedRun* scriptedRun() override { return &nobodyAnswers_; }

private:
    // The screen as the window, at the size it has now.
    bool openAtSize(DisplayKind kind, std::string& error);
    // The program is asked to close, once.
    void askToClose();

    Core& core_;
    HostWindowX11 window_;
    std::vector<Part> parts_;
    NobodyAnswers nobodyAnswers_;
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
    parts_.clear();
    // SDL never destroys a window it did not make, nor maps or raises it;
    // the window is the daemon's, shown as the daemon chooses.
    Part part;
    part.window.reset(SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(window_.id()))));
    if (!part.window) {
        error = std::string("the window cannot be drawn into: ") + SDL_GetError();
        return false;
    }
    int width = 0, height = 0;
    if (!window_.size(width, height)) SDL_GetWindowSize(part.window.get(), &width, &height);
    if (!Screen::sizeFits("the window", width, height, error)) return false;
    core_.screen = std::make_unique<Screen>(kind, width, height);
    // The daemon's window keeps to the pace of a 60 Hz display, as full
    // screen does, whatever its monitor: the daemon does not say which it is.
    core_.period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / PacingRate({})));
    // SDL's own renderer: a graphics context on another's window could
    // change what that window is.
    part.presenter = Presenter::Create(part.window.get(), Presenter::WholeScreen(width, height), true, true, error);
    if (!part.presenter) return false;
    part.presenter->uploadAll(*core_.screen);
    parts_.push_back(std::move(part));
    core_.shownVersion = core_.screen->version();
    core_.shown = true;
    core_.exposed = true;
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
    core_.pushAtCursor(InputEvent::Kind::closeRequested);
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
    } else if (width != core_.screen->width() || height != core_.screen->height()) {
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
    if (!openAtSize(core_.screen->kind(), error)) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), error.c_str());
        core_.lost = true;
        return false;
    }
    return true;
}

}  // namespace

int NobodyAnswers::answerMessageBox(const MessageBoxShown& box) {
    std::fprintf(stderr, "%s: %s: %s\n", ProgramName(), box.caption.c_str(), box.text.c_str());
    return box.defaultButton;
}

std::unique_ptr<Mode> OpenHostWindow(Core& core, const SdlOptions& options, std::string& error) {
    auto mode = std::make_unique<HostWindow>(core);
    if (!mode->open(options, error)) return nullptr;
    return mode;
}

}  // namespace platform::sdl
