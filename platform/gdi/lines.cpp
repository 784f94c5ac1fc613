// Pens and what is drawn with them and with brushes beside bitmaps: lines,
// rectangles, PatBlt, single pixels, and the frames and inversions that
// belong to USER's interface but draw (FrameRect, InvertRect, DrawFocusRect).
//
// A line runs from the current position up to its end point, which it does
// not draw. A pen of width 1 and a style other than PS_SOLID draws its
// pattern of dashes and dots, the gaps in the background colour when the
// background mode is OPAQUE; a wider pen is solid and square.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "gdi/colour_match.h"
#include "gdi/draw.h"
#include "gdi/objects.h"

using namespace platform;
using namespace platform::gdi;

namespace {

// The runs of a styled pen, on and off in turn, in pixels: those of the
// display drivers of the original.
std::span<const int> StyleRuns(int style) {
    static constexpr int dash[] = {18, 6};
    static constexpr int dot[] = {3, 3};
    static constexpr int dashDot[] = {9, 6, 3, 6};
    static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return {};
    }
}

DeviceRect DeviceBox(const DeviceContext& dc, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return DeviceRect{left + dc.originX, top + dc.originY, right + dc.originX, bottom + dc.originY};
}

// What a pen draws with: a pixel for its colour and, for a styled pen, the
// runs and the pixel of its gaps (none when the background is transparent).
struct Ink {
    int width = 1;
    uint32_t pixel = 0;
    std::span<const int> runs;
    bool gaps = false;
    uint32_t gapPixel = 0;
};

Ink InkOf(const Screen& screen, const DeviceContext& dc, const Pen& pen) {
    Ink ink;
    ink.width = std::max(1, pen.width);
    ink.pixel = PixelForColorRef(screen, dc, pen.colour);
    if (ink.width == 1) ink.runs = StyleRuns(pen.style);
    ink.gaps = dc.backMode == OPAQUE;
    ink.gapPixel = PixelForColorRef(screen, dc, dc.backColour);
    return ink;
}

// Draws the points of a line, in device pixels, from (x0, y0) up to but not
// including (x1, y1), gathering the points of one row into one span.
class LinePainter {
public:
    LinePainter(ScreenDrawing& drawing, const Ink& ink) : drawing_(drawing), ink_(ink) {}

    void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        const int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int64_t err = dx - dy;
        int64_t x = x0, y = y0;
        while (x != x1 || y != y1) {
            point(x, y);
            const int64_t e2 = 2 * err;
            if (e2 > -dy) {
                err -= dy;
                x += sx;
            }
            if (e2 < dx) {
                err += dx;
                y += sy;
            }
        }
        flush();
    }

private:
    void point(int64_t x, int64_t y) {
        bool on = true;
        if (!ink_.runs.empty()) {
            on = run_ % 2 == 0;
            if (++inRun_ >= ink_.runs[run_]) {
                inRun_ = 0;
                run_ = (run_ + 1) % ink_.runs.size();
            }
            if (!on && !ink_.gaps) {
                flush();
                return;
            }
        }
        if (open_ && y == spanY_ && on == spanOn_ && (x == spanRight_ || x == spanLeft_ - 1)) {
            spanLeft_ = std::min(spanLeft_, x);
            spanRight_ = std::max(spanRight_, x + 1);
            return;
        }
        flush();
        open_ = true;
        spanY_ = y;
        spanLeft_ = x;
        spanRight_ = x + 1;
        spanOn_ = on;
    }

    void flush() {
        if (!open_) return;
        open_ = false;
        const uint32_t pixel = spanOn_ ? ink_.pixel : ink_.gapPixel;
        // A wide pen is a square of its width around each point.
        const int64_t before = (ink_.width - 1) / 2, after = ink_.width - before;
        for (int64_t y = spanY_ - before; y < spanY_ + after; ++y)
            drawing_.fillSpan(y, spanLeft_ - before, spanRight_ - 1 + after, pixel);
    }

    ScreenDrawing& drawing_;
    const Ink& ink_;
    size_t run_ = 0;
    int inRun_ = 0;
    bool open_ = false, spanOn_ = true;
    int64_t spanY_ = 0, spanLeft_ = 0, spanRight_ = 0;
};

void XorArea(ScreenDrawing& drawing, const DeviceRect& area, uint32_t bits) {
    for (int64_t y = area.top; y < area.bottom; ++y) drawing.xorSpan(y, area.left, area.right, bits);
}

// The rectangle with left <= right and top <= bottom.
RECT Ordered(int left, int top, int right, int bottom) {
    RECT r;
    r.left = static_cast<int16_t>(std::min(left, right));
    r.right = static_cast<int16_t>(std::max(left, right));
    r.top = static_cast<int16_t>(std::min(top, bottom));
    r.bottom = static_cast<int16_t>(std::max(top, bottom));
    return r;
}

// The one-pixel sides of `r` (device pixels), no pixel twice: so a side
// inverted is not inverted back.
std::vector<DeviceRect> Sides(const DeviceRect& r) {
    std::vector<DeviceRect> sides{DeviceRect{r.left, r.top, r.right, r.top + 1}};
    if (r.bottom - 1 > r.top) sides.push_back(DeviceRect{r.left, r.bottom - 1, r.right, r.bottom});
    if (r.bottom - r.top > 2) {
        sides.push_back(DeviceRect{r.left, r.top + 1, r.left + 1, r.bottom - 1});
        if (r.right - 1 > r.left) sides.push_back(DeviceRect{r.right - 1, r.top + 1, r.right, r.bottom - 1});
    }
    return sides;
}

struct Target {
    DeviceContext* dc = nullptr;
    Screen* screen = nullptr;
    explicit operator bool() const { return dc && screen; }
};

Target TargetOf(HDC hDC) { return Target{FindDC(hDC), TheScreen()}; }

}  // namespace

extern "C" {

HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF crColor) {
    if (fnPenStyle < PS_SOLID || fnPenStyle > PS_INSIDEFRAME) return 0;
    return AddObject(Pen{fnPenStyle, std::max(1, nWidth), crColor});
}

BOOL WINAPI MoveToEx(HDC hDC, int x, int y, POINT FAR* lpPoint) {
    DeviceContext* dc = FindDC(hDC);
    if (!dc) return FALSE;
    if (lpPoint) *lpPoint = POINT{static_cast<int16_t>(dc->positionX), static_cast<int16_t>(dc->positionY)};
    dc->positionX = x;
    dc->positionY = y;
    return TRUE;
}

DWORD WINAPI MoveTo(HDC hDC, int x, int y) {
    POINT previous{};
    if (!MoveToEx(hDC, x, y, &previous)) return 0;
    return static_cast<DWORD>(MAKELONG(previous.x, previous.y));
}

DWORD WINAPI GetCurrentPosition(HDC hDC) {
    const DeviceContext* dc = FindDC(hDC);
    return dc ? static_cast<DWORD>(MAKELONG(dc->positionX, dc->positionY)) : 0;
}

BOOL WINAPI LineTo(HDC hDC, int x, int y) {
    Target t = TargetOf(hDC);
    if (!t.dc) return FALSE;
    const int64_t x0 = t.dc->positionX, y0 = t.dc->positionY;
    t.dc->positionX = x;
    t.dc->positionY = y;
    const Pen* pen = FindPen(t.dc->pen);
    if (!t.screen || !pen || pen->style == PS_NULL) return TRUE;
    const Ink ink = InkOf(*t.screen, *t.dc, *pen);
    const int64_t reach = ink.width;
    ScreenDrawing drawing(*t.screen, *t.dc,
                          DeviceBox(*t.dc, std::min<int64_t>(x0, x) - reach, std::min<int64_t>(y0, y) - reach,
                                    std::max<int64_t>(x0, x) + reach, std::max<int64_t>(y0, y) + reach));
    if (drawing.pieces().empty()) return TRUE;
    LinePainter painter(drawing, ink);
    painter.line(x0 + t.dc->originX, y0 + t.dc->originY, int64_t(x) + t.dc->originX, int64_t(y) + t.dc->originY);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC hDC, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect) {
    Target t = TargetOf(hDC);
    if (!t) return FALSE;
    const RECT r = Ordered(nLeftRect, nTopRect, nRightRect, nBottomRect);
    const Pen* pen = FindPen(t.dc->pen);
    const Brush* brush = FindBrush(t.dc->brush);
    const bool framed = pen && pen->style != PS_NULL;
    // Without a pen the inside is one pixel smaller each way, as on the original.
    const DeviceRect outer = DeviceBox(*t.dc, r.left, r.top, r.right - (framed ? 0 : 1), r.bottom - (framed ? 0 : 1));
    if (outer.right <= outer.left || outer.bottom <= outer.top) return TRUE;
    ScreenDrawing drawing(*t.screen, *t.dc, outer);
    if (drawing.pieces().empty()) return TRUE;
    // A wide pen draws its frame inside the rectangle.
    const int64_t frame = framed ? std::min<int64_t>(pen->width, (outer.right - outer.left + 1) / 2) : 0;
    if (brush && !brush->hollow)
        drawing.fillArea(DeviceRect{outer.left + frame, outer.top + frame, outer.right - frame, outer.bottom - frame},
                         PixelForColorRef(*t.screen, *t.dc, brush->colour));
    if (!framed) return TRUE;
    const Ink ink = InkOf(*t.screen, *t.dc, *pen);
    if (ink.runs.empty()) {
        for (int64_t k = 0; k < frame; ++k)
            for (const DeviceRect& side :
                 Sides(DeviceRect{outer.left + k, outer.top + k, outer.right - k, outer.bottom - k}))
                drawing.fillArea(side, ink.pixel);
        return TRUE;
    }
    // A styled frame is the four lines a program would draw, its pattern running on.
    LinePainter painter(drawing, ink);
    const int64_t l = outer.left, tp = outer.top, rt = outer.right - 1, b = outer.bottom - 1;
    if (b == tp) {
        painter.line(l, tp, rt + 1, tp);
        return TRUE;
    }
    if (rt == l) {
        painter.line(l, tp, l, b + 1);
        return TRUE;
    }
    painter.line(l, tp, rt, tp);
    painter.line(rt, tp, rt, b);
    painter.line(rt, b, l, b);
    painter.line(l, b, l, tp);
    return TRUE;
}

BOOL WINAPI PatBlt(HDC hDC, int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    Target t = TargetOf(hDC);
    if (!t.dc) return FALSE;
    if (dwRop != PATCOPY && dwRop != PATINVERT && dwRop != DSTINVERT && dwRop != BLACKNESS && dwRop != WHITENESS)
        return FALSE;
    if (!t.screen) return TRUE;
    const RECT r = Ordered(x, y, x + nWidth, y + nHeight);
    const DeviceRect area = DeviceBox(*t.dc, r.left, r.top, r.right, r.bottom);
    const Brush* brush = FindBrush(t.dc->brush);
    const bool usesBrush = dwRop == PATCOPY || dwRop == PATINVERT;
    if (usesBrush && (!brush || brush->hollow)) return TRUE;
    ScreenDrawing drawing(*t.screen, *t.dc, area);
    if (drawing.pieces().empty()) return TRUE;
    switch (dwRop) {
    case PATCOPY: drawing.fillArea(area, PixelForColorRef(*t.screen, *t.dc, brush->colour)); break;
    case PATINVERT: XorArea(drawing, area, PixelForColorRef(*t.screen, *t.dc, brush->colour)); break;
    case DSTINVERT: XorArea(drawing, area, InvertBits(t.screen->kind())); break;
    case BLACKNESS: drawing.fillArea(area, PixelForColour(*t.screen, Rgb{0, 0, 0})); break;
    case WHITENESS: drawing.fillArea(area, PixelForColour(*t.screen, Rgb{255, 255, 255})); break;
    }
    return TRUE;
}

int WINAPI FrameRect(HDC hDC, const RECT FAR* lprc, HBRUSH hbr) {
    Target t = TargetOf(hDC);
    const Brush* brush = FindBrush(hbr);
    if (!t || !lprc || !brush) return 0;
    if (brush->hollow || lprc->right <= lprc->left || lprc->bottom <= lprc->top) return 1;
    const DeviceRect outer = DeviceBox(*t.dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    ScreenDrawing drawing(*t.screen, *t.dc, outer);
    const uint32_t pixel = PixelForColorRef(*t.screen, *t.dc, brush->colour);
    for (const DeviceRect& side : Sides(outer)) drawing.fillArea(side, pixel);
    return 1;
}

void WINAPI InvertRect(HDC hDC, const RECT FAR* lprc) {
    if (lprc) PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

// Every other pixel of the frame, on a pattern fixed to the screen, is
// inverted; so a second call over the same rectangle takes it away again.
void WINAPI DrawFocusRect(HDC hDC, const RECT FAR* lprc) {
    Target t = TargetOf(hDC);
    if (!t || !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top) return;
    const DeviceRect outer = DeviceBox(*t.dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    ScreenDrawing drawing(*t.screen, *t.dc, outer);
    const uint32_t bits = InvertBits(t.screen->kind());
    for (const DeviceRect& side : Sides(outer))
        for (int64_t y = side.top; y < side.bottom; ++y)
            for (int64_t x = side.left; x < side.right; ++x)
                if (((x + y) & 1) == 0) drawing.xorSpan(y, x, x + 1, bits);
}

}  // extern "C"
