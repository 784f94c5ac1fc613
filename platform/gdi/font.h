// Fonts: the logical fonts that programs ask for, mapped to the faces that
// GDI draws them with, and the glyphs of those faces as 1-bit masks.
//
// On a screen of scale 1 (96 DPI) the faces are the bitmap faces of the
// X11 font packages, read by path, at strikes whose cells are those of the
// original's raster fonts: "System" a bold face in a 16-pixel cell, the
// 8-point "Helv" (or "MS Sans Serif") a sans in a 13-pixel cell. On a
// screen of scale N the same choice of strike is made, and a scalable face
// of the same design (found through fontconfig) is drawn N times as large,
// so that every metric, and everything laid out by them, grows N times.
// Without a font file the metrics still hold and the text is not drawn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "gdi/objects.h"

namespace platform::gdi {

// The logical font that a stock font (OEM_FIXED_FONT ... SYSTEM_FIXED_FONT) stands for.
LOGFONT StockFontRequest(int stockIndex);

// One character as a 1-bit mask: `rows` rows of `pitch` bytes, the leftmost
// pixel in the high bit of a row's first byte, its top left `left` pixels
// right of the pen and `top` rows above the baseline.
struct Glyph {
    int advance = 0;
    int left = 0, top = 0;
    int width = 0, rows = 0, pitch = 0;
    std::vector<uint8_t> bits;
};

// A face at one strike and scale, with every glyph of the ANSI character
// set rasterised once.
struct RealizedFont {
    std::string faceName;     // the name GetTextFace reports
    TEXTMETRIC metrics{};     // without the underline and strike-out flags, which are the logical font's
    int underlineOffset = 1;  // rows below the baseline
    int lineThickness = 1;    // of an underline or a strike-out
    int strikeOutOffset = 0;  // rows above the baseline
    bool drawable = false;    // false: no font file, so nothing is drawn
    std::array<Glyph, 256> glyphs;

    const Glyph& glyph(uint8_t c) const { return glyphs[c]; }
    // The width of `count` characters drawn one after the other.
    int64_t width(const char* text, int64_t count) const;
};

// What `logical` is drawn with on a screen of `scale`; cached, never null.
const RealizedFont& Realize(const LOGFONT& logical, int scale);
// The font selected into `dc`, at the scale of the screen in use.
const RealizedFont& SelectedFont(const DeviceContext& dc);
// The logical font selected into `dc` (the system font when none is).
const LOGFONT& SelectedLogicalFont(const DeviceContext& dc);

}  // namespace platform::gdi
