// Filling rectangles with a brush. FillRect belongs to USER's interface but
// draws, so it lives with the rest of the drawing.
#include "gdi/colour_match.h"
#include "gdi/draw.h"
#include "gdi/objects.h"

using namespace platform;
using namespace platform::gdi;

extern "C" {

int WINAPI FillRect(HDC hDC, const RECT FAR* lprc, HBRUSH hbr) {
    const DeviceContext* dc = FindDC(hDC);
    const Brush* brush = FindBrush(hbr);
    Screen* screen = TheScreen();
    if (!dc || !brush || !lprc || !screen) return 0;
    if (brush->hollow) return 1;

    ScreenDrawing drawing(*screen, *dc,
                          DeviceRect{int64_t(lprc->left) + dc->originX, int64_t(lprc->top) + dc->originY,
                                     int64_t(lprc->right) + dc->originX, int64_t(lprc->bottom) + dc->originY});
    if (drawing.pieces().empty()) return 1;
    const uint32_t pixel = PixelForColorRef(*screen, *dc, brush->colour);
    for (const ScreenRect& piece : drawing.pieces())
        for (int y = piece.top; y < piece.bottom; ++y) drawing.fillSpan(y, piece.left, piece.right, pixel);
    return 1;
}

}  // extern "C"
