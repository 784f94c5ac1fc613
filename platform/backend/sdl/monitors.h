// Where the full screen lies on a desktop of one or more monitors, and how
// fast the screen model is refreshed on them.
#pragma once

#include <SDL.h>

#include <span>
#include <vector>

#include "backend/monitor_choice.h"
#include "backend/screen.h"

namespace platform::sdl {

// One window of the full screen, in the desktop's coordinates.
struct WindowArea {
    int display;  // the monitor that it is full screen on
    SDL_Rect area;
};

struct FullScreenPlan {
    // The saver's screen in the desktop's coordinates: the bounding box of
    // the monitors, or the primary monitor. The gaps of the box between
    // monitors of different sizes lie on no monitor and are not shown.
    SDL_Rect screen{0, 0, 0, 0};
    std::vector<WindowArea> windows;
};

// `monitors` are the bounds of the displays, the primary first. With
// `oneWindow` (X11, whose desktop has coordinates common to all monitors) a
// single window covers the bounding box; otherwise (Wayland) each monitor
// has a full-screen window of its own. With MonitorChoice::each the plan is
// the primary monitor's alone, screen and window: the others have copies
// of the saver of their own, each planned as the primary of a list of its
// one monitor.
FullScreenPlan PlanFullScreen(std::span<const SDL_Rect> monitors, MonitorChoice choice, bool oneWindow);

// What a window of `area` shows of a screen at `screen` (both in the
// desktop's coordinates): `source`, in the screen's coordinates, drawn at
// `dest` of the window. Empty (w or h 0) when the window shows none of the
// screen, only black.
struct WindowView {
    SDL_Rect source{0, 0, 0, 0};
    SDL_Rect dest{0, 0, 0, 0};
};
WindowView ViewOf(const SDL_Rect& screen, const SDL_Rect& area);

// The rate of the screen model's refreshes, in Hz, for monitors refreshing
// at these rates (0: not told): the slowest monitor's rate, so that the
// picture never changes more often than a monitor can show, and at most
// 60, the rate that the moving clouds and the colour cycling were timed
// for, so that they go no faster on a 120 or 240 Hz monitor. 60 where no
// rate is told.
double PacingRate(std::span<const int> refreshRates);

}  // namespace platform::sdl
