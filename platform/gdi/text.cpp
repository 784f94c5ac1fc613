// Text output: the colours and background mode of a context, its text
// alignment, and TextOut and ExtTextOut, each glyph drawn through the core.
#include "gdi/text.h"

#include <algorithm>
#include <optional>

#include "gdi/colour_match.h"
#include "gdi/draw.h"
#include "gdi/font.h"
#include "gdi/objects.h"

using namespace platform;
using namespace platform::gdi;

namespace {

// Draws text into a device context and keeps the colours, background mode and alignment that the
// drawing reads. The setters store into the DeviceContext that FindDC returns, and later
// ExtTextOut and DrawUnderline calls pick the values up from there. TextOut only forwards to
// ExtTextOut, which lays the string out, works out the area it can touch, then paints through a
// ScreenDrawing: backgrounds, glyphs, lines. Coordinates arrive relative to the context's origin
// and are widened to 64 bits before the origin is added, so the sums cannot wrap.
DeviceRect ToDevice(const DeviceContext& dc, const RECT& r) {
    return DeviceRect{int64_t(r.left) + dc.originX, int64_t(r.top) + dc.originY, int64_t(r.right) + dc.originX,
                      int64_t(r.bottom) + dc.originY};
}

// Rectangles that do not meet give an inverted result, not a zeroed one: columns 0 to 10 with 20
// to 30 give left 20, right 10. Callers test it with Empty before filling.
DeviceRect Intersect(const DeviceRect& a, const DeviceRect& b) {
    return DeviceRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
}

DeviceRect Union(const DeviceRect& a, const DeviceRect& b) {
    return DeviceRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

bool Empty(const DeviceRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The underline or strike-out of text from `left` to `right` whose
// baseline is row `baseline`, `offset` rows below it.
void FontLine(ScreenDrawing& drawing, const RealizedFont& font, int64_t left, int64_t right, int64_t baseline,
              int offset, uint32_t pixel) {
    const int64_t top = baseline + offset;
    drawing.fillArea(DeviceRect{left, top, right, top + font.lineThickness}, pixel);
}

// T is deduced from both arguments, so the field and the new value must have exactly the same
// type.
template <typename T>
T Swap(T& slot, T value) {
    T previous = slot;
    slot = value;
    return previous;
}

}  // namespace

namespace platform::gdi {

// The line's row comes from the cell's top plus the font's ascent, then its underline offset. A
// negative width counts as 0, and an empty or fully clipped line is still a success; a missing
// screen is a failure here, unlike in ExtTextOut.
bool DrawUnderline(HDC hDC, int x, int top, int width, const RECT* clip) {
    const DeviceContext* dc = FindDC(hDC);
    Screen* screen = TheScreen();
    if (!dc || !screen) return false;
    const RealizedFont& font = SelectedFont(*dc);
    const int64_t left = int64_t(x) + dc->originX;
    const int64_t baseline = int64_t(top) + dc->originY + font.metrics.tmAscent;
    DeviceRect line{left, baseline + font.underlineOffset, left + std::max(width, 0),
                    baseline + font.underlineOffset + font.lineThickness};
    if (clip) line = Intersect(line, ToDevice(*dc, *clip));
    if (Empty(line)) return true;
    ScreenDrawing drawing(*screen, *dc, line);
    drawing.fillArea(line, PixelForColorRef(*screen, *dc, dc->textColour));
    return true;
}

}  // namespace platform::gdi

extern "C" {

// The 0 returned for an unknown context is also the value of black, so the result alone does not
// tell the two apart.
COLORREF WINAPI SetTextColor(HDC hDC, COLORREF crColor) {
    DeviceContext* dc = FindDC(hDC);
    return dc ? Swap(dc->textColour, crColor) : 0;
}

COLORREF WINAPI GetTextColor(HDC hDC) {
    const DeviceContext* dc = FindDC(hDC);
    return dc ? dc->textColour : 0;
}

COLORREF WINAPI SetBkColor(HDC hDC, COLORREF crColor) {
    DeviceContext* dc = FindDC(hDC);
    return dc ? Swap(dc->backColour, crColor) : 0;
}

// An unknown mode returns 0 and leaves the stored one unchanged.
int WINAPI SetBkMode(HDC hDC, int fnBkMode) {
    DeviceContext* dc = FindDC(hDC);
    if (!dc || (fnBkMode != TRANSPARENT && fnBkMode != OPAQUE)) return 0;
    return Swap(dc->backMode, fnBkMode);
}

UINT WINAPI SetTextAlign(HDC hDC, UINT fMode) {
    DeviceContext* dc = FindDC(hDC);
    return dc ? Swap(dc->textAlign, fMode) : 0;
}

BOOL WINAPI ExtTextOut(HDC hDC, int x, int y, UINT fuOptions, const RECT FAR* lprc, LPCSTR lpszString, UINT cbString,
                       int FAR* lpDx) {
    DeviceContext* dc = FindDC(hDC);
    Screen* screen = TheScreen();
    if (!dc || (cbString > 0 && !lpszString)) return FALSE;
    if (!screen) return TRUE;
    const RealizedFont& font = SelectedFont(*dc);
    const LOGFONT& logical = SelectedLogicalFont(*dc);
    const TEXTMETRIC& tm = font.metrics;

    // Where each character starts, from the left of the text.
    const int64_t count = cbString;
    // One entry more than there are characters, so the last holds the whole width: advances of 5
    // and 7 give 0, 5, 12. An empty string gives width 0.
    std::vector<int64_t> starts(static_cast<size_t>(count) + 1, 0);
    for (int64_t i = 0; i < count; ++i) {
        // The cast keeps characters from 128 up from becoming negative glyph codes where char is
        // signed.
        const int64_t step = lpDx ? lpDx[i] : font.glyph(static_cast<uint8_t>(lpszString[i])).advance;
        starts[i + 1] = starts[i] + step;
    }
    const int64_t width = starts[count];

    // The reference point: given, or the current position.
    const bool updatePosition = (dc->textAlign & TA_UPDATECP) != 0;
    const int64_t refX = (updatePosition ? dc->positionX : x) + int64_t(dc->originX);
    const int64_t refY = (updatePosition ? dc->positionY : y) + int64_t(dc->originY);
    int64_t left = refX;
    // TA_CENTER serves as the mask for the horizontal choices, as TA_BASELINE does for the
    // vertical ones below; testing single bits would confuse TA_RIGHT with TA_CENTER.
    switch (dc->textAlign & TA_CENTER) {
    case TA_RIGHT: left = refX - width; break;
    case TA_CENTER: left = refX - width / 2; break;
    default: break;
    }
    int64_t top = refY;
    switch (dc->textAlign & TA_BASELINE) {
    case TA_BOTTOM: top = refY - tm.tmHeight; break;
    case TA_BASELINE: top = refY - tm.tmAscent; break;
    default: break;
    }
    // The position moves before the early returns for empty or hidden areas, so clipped text still
    // advances it. Centred text leaves it alone.
    if (updatePosition && (dc->textAlign & TA_CENTER) == TA_LEFT) dc->positionX += static_cast<int>(width);
    if (updatePosition && (dc->textAlign & TA_CENTER) == TA_RIGHT) dc->positionX -= static_cast<int>(width);

    const DeviceRect cell{left, top, left + width, top + tm.tmHeight};
    const std::optional<DeviceRect> given = lprc ? std::optional(ToDevice(*dc, *lprc)) : std::nullopt;
    const bool opaqueRect = given && (fuOptions & ETO_OPAQUE);
    const bool clipped = given && (fuOptions & ETO_CLIPPED);
    // With a cell over columns 10 to 50 and a rectangle over 30 to 80, clipping alone gives 30 to
    // 50, opaque alone 10 to 80, and both 30 to 80.
    DeviceRect bounds = cell;
    if (clipped) bounds = Intersect(cell, *given);
    if (opaqueRect) bounds = clipped ? *given : Union(bounds, *given);
    if (Empty(bounds)) return TRUE;

    ScreenDrawing drawing(*screen, *dc, bounds);
    if (drawing.pieces().empty()) return TRUE;
    const uint32_t back = PixelForColorRef(*screen, *dc, dc->backColour);
    // The backgrounds must be filled before the glyphs, or they would cover them.
    if (opaqueRect) drawing.fillArea(*given, back);
    // Worked out again because the bounds may have grown to the whole opaque rectangle, while the
    // background mode colours only the text's own cell.
    const DeviceRect textArea = clipped ? Intersect(cell, *given) : cell;
    if (dc->backMode == OPAQUE && !Empty(textArea)) drawing.fillArea(textArea, back);
    if (!font.drawable || Empty(textArea)) return TRUE;

    // The bounds hold the glyphs to their cell, and with ETO_CLIPPED to the
    // rectangle as well.
    const uint32_t ink = PixelForColorRef(*screen, *dc, dc->textColour);
    const int64_t baseline = top + tm.tmAscent;
    for (int64_t i = 0; i < count; ++i) {
        const Glyph& g = font.glyph(static_cast<uint8_t>(lpszString[i]));
        const int64_t gx = left + starts[i] + g.left;
        // g.top counts rows upwards from the baseline to the glyph's first row: baseline 20 and
        // top 9 start it at row 11.
        const int64_t gy = baseline - g.top;
        for (int r = 0; r < g.rows; ++r)
            drawing.glyphRow(gy + r, gx, g.width, g.bits.data() + static_cast<size_t>(r) * g.pitch, ink);
    }
    if (logical.lfUnderline) FontLine(drawing, font, left, left + width, baseline, font.underlineOffset, ink);
    // The offset is negated because FontLine counts downwards: baseline 20 and offset 4 put the
    // line's top at row 16.
    if (logical.lfStrikeOut) FontLine(drawing, font, left, left + width, baseline, -font.strikeOutOffset, ink);
    return TRUE;
}

BOOL WINAPI TextOut(HDC hDC, int nXStart, int nYStart, LPCSTR lpszString, int cbString) {
    // Checked before the cast, since UINT is 16 bits here and -1 would become a length of 65535.
    if (cbString < 0) return FALSE;
    return ExtTextOut(hDC, nXStart, nYStart, 0, nullptr, lpszString, static_cast<UINT>(cbString), nullptr);
}

}  // extern "C"
