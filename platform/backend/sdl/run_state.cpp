/*
 * Sets up what a run shows on the monitors. The monitors found supply the area and display indexes
 * from which the screen model, its text scale and its refresh period are made. Windows are then
 * opened hidden over that model and shown together afterwards. The screen must exist before a
 * window is opened, because the window's texture is filled from it at once.
 */
#include "backend/sdl/run_state.h"

#include "backend/sdl/monitors.h"

namespace platform::sdl {

Monitors FindMonitors() {
    Monitors m;
    int pointerX = 0, pointerY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    const SDL_Point pointer{pointerX, pointerY};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        // A display without usable bounds is left out of both lists, so a position in them can
        // differ from SDL's index.
        if (SDL_GetDisplayBounds(i, &bounds) != 0 || SDL_RectEmpty(&bounds)) continue;
        if (SDL_PointInRect(&pointer, &bounds) && m.pointerDisplay == 0) m.pointerDisplay = i;
        m.bounds.push_back(bounds);
        m.displays.push_back(i);
    }
    return m;
}

void RunState::pushAtCursor(InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    e.x = cursorX;
    e.y = cursorY;
    input.push(e);
}

bool RunState::openScreen(DisplayKind kind, const SDL_Rect& area, const Monitors& monitors,
                          std::span<const int> showing, std::string& error) {
    // Checked before the old screen is replaced, so a refusal leaves it in place.
    if (!Screen::sizeFits("the screen", area.w, area.h, error)) return false;
    screen = std::make_unique<Screen>(kind, area.w, area.h);
    // Text, and the dialogs that follow it, grow on a high-DPI monitor.
    float dpi = 0;
    if (SDL_GetDisplayDPI(monitors.pointerDisplay, &dpi, nullptr, nullptr) != 0) dpi = 0;
    screen->setScale(Screen::scaleForDpi(dpi));
    std::vector<int> rates;
    for (int display : showing) {
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(display, &mode) == 0) rates.push_back(mode.refresh_rate);
    }
    // A rate of 60 gives a period of about 16.7 ms.
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / PacingRate(rates)));
    return true;
}

bool RunState::openWindow(ScreenWindow& win, const SDL_Rect& area, Uint32 flags, const Presenter::View& view,
                          bool vsync, std::string& error) const {
    win.window.reset(SDL_CreateWindow(ProgramName(), area.x, area.y, area.w, area.h, flags));
    if (!win.window) {
        error = std::string("the window cannot be opened: ") + SDL_GetError();
        return false;
    }
    // On failure the window stays in `win`, still owned by it.
    win.presenter = Presenter::Create(win.window.get(), view, !facts.directRendering, vsync, error);
    if (!win.presenter) return false;
    // The texture starts as the screen, which the window shows when it
    // appears.
    win.presenter->uploadAll(*screen);
    return true;
}

// The hint is global and SDL reads it when a window is created, so call this just before opening
// the window.
Uint32 RunState::fullScreenFlags() const {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    // A window manager would make a full-screen window cover one monitor.
    if (x11)
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, facts.windowManager ? "1" : "0");
    else
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return flags;
}

// The result points into the caller's windows and lasts only as long as they stay put.
ScreenWindow* WindowOf(std::span<ScreenWindow> windows, Uint32 windowId) {
    for (ScreenWindow& win : windows)
        if (SDL_GetWindowID(win.window.get()) == windowId) return &win;
    return nullptr;
}

void ShowWindows(std::span<ScreenWindow> windows) {
    // With three windows the order is 2, 1, 0; raising also asks for the input focus, which the
    // first window gets last.
    for (auto win = windows.rbegin(); win != windows.rend(); ++win) {
        SDL_ShowWindow(win->window.get());
        SDL_RaiseWindow(win->window.get());
    }
}

}  // namespace platform::sdl
