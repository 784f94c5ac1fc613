// Clipping and pacing of the writes to the screen.
#include "gdi/screen_writes.h"

#include <algorithm>

#include "backend/backend.h"

namespace platform::gdi {

ScreenRect OnScreen(const Screen& screen, const DeviceRect& rect) {
    // Edges beyond the screen move to its border: at a width of 640, -5 to 700 becomes 0 to 640,
    // while 700 to 800 becomes 640 to 640, which is empty. After clamping, the values fit an int.
    ScreenRect r;
    r.left = static_cast<int>(std::clamp<int64_t>(rect.left, 0, screen.width()));
    r.top = static_cast<int>(std::clamp<int64_t>(rect.top, 0, screen.height()));
    r.right = static_cast<int>(std::clamp<int64_t>(rect.right, 0, screen.width()));
    r.bottom = static_cast<int>(std::clamp<int64_t>(rect.bottom, 0, screen.height()));
    return r;
}

std::vector<ScreenRect> VisiblePieces(const DeviceContext& dc, const Screen& screen, const DeviceRect& rect) {
    std::vector<ScreenRect> pieces;
    const ScreenRect r = OnScreen(screen, rect);
    if (r.empty()) return pieces;
    // A context without clip rectangles yields no pieces, so nothing is visible through it.
    for (const ScreenRect& clip : dc.clip) {
        const ScreenRect piece{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                               std::min(r.bottom, clip.bottom)};
        if (!piece.empty()) pieces.push_back(piece);
    }
    return pieces;
}

// One wait serves all the pieces, so the search stops at the first changed one.
bool KeepPace(Screen& screen, const std::vector<ScreenRect>& pieces) {
    for (const ScreenRect& piece : pieces) {
        if (screen.changedSinceRefresh(piece)) {
            CurrentBackend().waitForRefresh();
            return true;
        }
    }
    return false;
}

// Belongs after KeepPace and the write; marked earlier, the pieces would make KeepPace wait for
// their own write.
void MarkWritten(Screen& screen, const std::vector<ScreenRect>& pieces) {
    for (const ScreenRect& piece : pieces) screen.markChanged(piece);
}

}  // namespace platform::gdi
