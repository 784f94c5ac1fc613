// The trial window of --window: the saver in an ordinary resizable window
// of the desktop, in the middle of the monitor the pointer is on. The
// pointer passes over it on its way elsewhere, so its moves do not reach
// the program; a key, a click or closing the window does.
#include "backend/sdl/mode.h"

namespace platform::sdl {

namespace {

class TrialWindow final : public Mode {
public:
    explicit TrialWindow(RunState& run) : run_(run) {}
    bool open(const SdlOptions& options, std::string& error);

    std::span<ScreenWindow> windows() override { return {&window_, 1}; }
    void show() override;
    bool event(const SDL_Event& event) override;

private:
    RunState& run_;
    ScreenWindow window_;
    bool shown_ = false;
};

bool TrialWindow::open(const SdlOptions& options, std::string& error) {
    const Monitors monitors = FindMonitors();
    const int width = options.width > 0 ? options.width : defaultWidth;
    const int height = options.height > 0 ? options.height : defaultHeight;
    // The refreshes keep to the monitor that the window opens on.
    std::vector<int> showing;
    for (int display : monitors.displays)
        if (display == monitors.pointerDisplay) showing.push_back(display);
    if (!run_.openScreen(options.display, SDL_Rect{0, 0, width, height}, monitors, showing, error)) return false;
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(monitors.pointerDisplay));
    if (!run_.openWindow(window_, SDL_Rect{centred, centred, width, height},
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE,
                         Presenter::WholeScreen(width, height), true, error))
        return false;
    run_.shownVersion = run_.screen->version();
    // Where the pointer is until it first moves, on the screen.
    int originX = 0, originY = 0, pointerX = 0, pointerY = 0;
    SDL_GetWindowPosition(window_.window.get(), &originX, &originY);
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    run_.cursorX = pointerX - originX;
    run_.cursorY = pointerY - originY;
    return true;
}

void TrialWindow::show() {
    if (shown_) return;
    shown_ = true;
    run_.shown = true;
    ShowWindows(windows());
    run_.exposed = true;
}

bool TrialWindow::event(const SDL_Event& event) {
    // Only on the full screen is a move the user's wish to be back. Here
    // the program sees the pointer stand still, in its messages and in
    // GetCursorPos alike, so that no other test of the position (when the
    // window loses the focus, say) finds a move.
    return event.type == SDL_MOUSEMOTION;
}

}  // namespace

std::unique_ptr<Mode> OpenTrialWindow(RunState& run, const SdlOptions& options, std::string& error) {
    auto mode = std::make_unique<TrialWindow>(run);
    if (!mode->open(options, error)) return nullptr;
    return mode;
}

}  // namespace platform::sdl
