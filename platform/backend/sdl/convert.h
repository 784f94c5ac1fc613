// Turning the screen model into the pixels of the display: every display
// kind becomes 0x00RRGGBB words, the layout of the streaming texture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "backend/screen.h"

namespace platform::sdl {

// The colour of each index as a texture word (palette256: the system
// palette as it stands; colors16: the standard colours).
using ColourTable = std::array<uint32_t, 256>;
void MakeColourTable(const Screen& screen, ColourTable& table);

// Converts rows [top, bottom) of the screen into `out`, whose rows are
// `pitch` words apart, starting with row `top`. Rows outside the screen are
// left alone.
void ConvertRows(const Screen& screen, const ColourTable& table, int top, int bottom, uint32_t* out, size_t pitch);
// The same for the columns [left, right) of those rows: `out` starts with
// the rectangle's top left pixel.
void ConvertRect(const Screen& screen, const ColourTable& table, const ScreenRect& rect, uint32_t* out, size_t pitch);

}  // namespace platform::sdl
