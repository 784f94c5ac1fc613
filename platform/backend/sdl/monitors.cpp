// The full screen's geometry over the desktop's monitors, and its pacing.
#include "backend/sdl/monitors.h"

#include <algorithm>

namespace platform::sdl {

namespace {

constexpr double fastestPacing = 60.0;

// Needs at least one rectangle, which PlanFullScreen checks before it calls.
SDL_Rect BoundingBox(std::span<const SDL_Rect> rects) {
    SDL_Rect box = rects.front();
    for (const SDL_Rect& r : rects.subspan(1)) {
        // The far edges are taken before x and y move, since w and h count from the old corner. A
        // box from 0 to 1920 joined by a monitor at -1280, 1280 wide, keeps right at 1920 and
        // becomes 3200 wide.
        const int right = std::max(box.x + box.w, r.x + r.w), bottom = std::max(box.y + box.h, r.y + r.h);
        box.x = std::min(box.x, r.x);
        box.y = std::min(box.y, r.y);
        box.w = right - box.x;
        box.h = bottom - box.y;
    }
    return box;
}

}  // namespace

FullScreenPlan PlanFullScreen(std::span<const SDL_Rect> monitors, MonitorChoice choice, bool oneWindow) {
    FullScreenPlan plan;
    if (monitors.empty()) return plan;
    const SDL_Rect box = BoundingBox(monitors);
    plan.screen = choice == MonitorChoice::all ? box : monitors.front();
    if (choice == MonitorChoice::each) {
        plan.windows.push_back(WindowArea{0, monitors.front()});
    } else if (oneWindow) {
        plan.windows.push_back(WindowArea{0, box});
    } else {
        for (size_t i = 0; i < monitors.size(); ++i)
            plan.windows.push_back(WindowArea{static_cast<int>(i), monitors[i]});
    }
    return plan;
}

// Source and dest are the same overlap measured from two corners, so they have one size and
// nothing is scaled.
WindowView ViewOf(const SDL_Rect& screen, const SDL_Rect& area) {
    WindowView view;
    SDL_Rect overlap;
    if (!SDL_IntersectRect(&screen, &area, &overlap)) return view;
    view.source = SDL_Rect{overlap.x - screen.x, overlap.y - screen.y, overlap.w, overlap.h};
    view.dest = SDL_Rect{overlap.x - area.x, overlap.y - area.y, overlap.w, overlap.h};
    return view;
}

double PacingRate(std::span<const int> refreshRates) {
    // Starting at the cap makes it the answer for an empty list too. Rates of 144, 0 and 50 give
    // 50.
    double rate = fastestPacing;
    for (int hz : refreshRates)
        if (hz > 0) rate = std::min(rate, static_cast<double>(hz));
    return rate;
}

}  // namespace platform::sdl
