// What every drawing operation does around its writes to the screen: it cuts
// its rectangle to the screen and the context's clip rectangles, and keeps
// the display's pace. A write over pixels changed since the last refresh
// waits for the next refresh first, so that the display shows every state;
// a write elsewhere goes ahead at once.
#pragma once

#include <cstdint>
#include <vector>

#include "backend/screen.h"
#include "gdi/objects.h"

namespace platform::gdi {

// A rectangle in device coordinates, as 64-bit numbers, so that no sum of a
// program's coordinates and the context's origin can overflow.
struct DeviceRect {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The parts of `rect` (screen pixels) that lie on the screen and inside the
// context's clip rectangles.
std::vector<ScreenRect> VisiblePieces(const DeviceContext& dc, const Screen& screen, const DeviceRect& rect);

// `rect` cut to the screen.
ScreenRect OnScreen(const Screen& screen, const DeviceRect& rect);

// Waits for the next refresh when any of the pieces changed since the last
// one; returns true when it waited.
bool KeepPace(Screen& screen, const std::vector<ScreenRect>& pieces);

// Marks the pieces as changed, once they are written.
void MarkWritten(Screen& screen, const std::vector<ScreenRect>& pieces);

}  // namespace platform::gdi
