// Colour matching: the nearest colour of a set, as every display kind needs
// it, and what an explicit or palette colour becomes on the screen.
#pragma once

#include <cstdint>
#include <span>

#include <windows.h>

#include "backend/screen.h"
#include "gdi/objects.h"

namespace platform::gdi {

inline int SquaredDistance(Rgb a, Rgb b) {
    const int dr = int(a.red) - b.red, dg = int(a.green) - b.green, db = int(a.blue) - b.blue;
    return dr * dr + dg * dg + db * db;
}

// The index of the colour of `set` nearest to `colour` by squared RGB
// distance; a tie goes to the lower index. `allowed`, when given, says which
// entries may be chosen (at least one must be).
int NearestColour(Rgb colour, std::span<const Rgb> set, std::span<const bool> allowed = {});

// palette256: the system entries that a colour may be matched to by a
// realization: the static colours and entries that a palette holds without
// reserving them.
bool SharedSystemEntry(int index);

// The system entry that each entry of `palette` stands for, by its last
// realization or, for a palette never realized, by the rules of one.
uint8_t SystemIndexOf(const Palette& palette, int logical, const Screen& screen);

inline uint32_t Rgb32(Rgb c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }
inline Rgb FromColorRef(COLORREF c) { return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}; }
inline Rgb FromEntry(const PALETTEENTRY& e) { return Rgb{e.peRed, e.peGreen, e.peBlue}; }

// What a pixel value on the screen of each kind is: a system palette index
// (palette256), a standard colour index (colors16) or 0x00RRGGBB (truecolor).
// An explicit colour as the screen shows it.
uint32_t PixelForColour(const Screen& screen, Rgb colour);
// A COLORREF (RGB, PALETTEINDEX or PALETTERGB) through the context's palette.
uint32_t PixelForColorRef(const Screen& screen, const DeviceContext& dc, COLORREF colour);
// Entry `logical` of a palette as the screen shows it.
uint32_t PixelForPaletteEntry(const Screen& screen, const Palette& palette, int logical);

}  // namespace platform::gdi
