// Filling rectangles with a brush. FillRect belongs to USER's interface but
// draws, so it lives with the rest of the drawing.
#include <algorithm>

#include "gdi/colour_match.h"
#include "gdi/objects.h"
#include "gdi/screen_writes.h"

using namespace platform;
using namespace platform::gdi;

extern "C" {

int WINAPI FillRect(HDC hDC, const RECT FAR* lprc, HBRUSH hbr) {
    const DeviceContext* dc = FindDC(hDC);
    const Brush* brush = FindBrush(hbr);
    Screen* screen = CurrentScreen();
    if (!dc || !brush || !lprc || !screen) return 0;
    if (brush->hollow) return 1;

    const DeviceRect rect{int64_t(lprc->left) + dc->originX, int64_t(lprc->top) + dc->originY,
                          int64_t(lprc->right) + dc->originX, int64_t(lprc->bottom) + dc->originY};
    const std::vector<ScreenRect> pieces = VisiblePieces(*dc, *screen, rect);
    if (pieces.empty()) return 1;
    const uint32_t pixel = PixelForColorRef(*screen, *dc, brush->colour);

    KeepPace(*screen, pieces);
    for (const ScreenRect& piece : pieces) {
        for (int y = piece.top; y < piece.bottom; ++y) {
            if (screen->kind() == DisplayKind::truecolor)
                std::fill(screen->rgbRow(y) + piece.left, screen->rgbRow(y) + piece.right, pixel);
            else
                std::fill(screen->indexRow(y) + piece.left, screen->indexRow(y) + piece.right,
                          static_cast<uint8_t>(pixel));
        }
    }
    MarkWritten(*screen, pieces);
    return 1;
}

}  // extern "C"
