// Fonts: the logical fonts that programs ask for, mapped to the faces that
// GDI draws them with, and the glyphs of those faces as 1-bit masks.
#pragma once

#include <windows.h>

namespace platform::gdi {

// The logical font that a stock font (OEM_FIXED_FONT ... SYSTEM_FIXED_FONT) stands for.
LOGFONT StockFontRequest(int stockIndex);

}  // namespace platform::gdi
