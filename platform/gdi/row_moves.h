// The row moves: a transfer of whole rows of the screen that moves the rows
// it finds already there, by whole rows, rather than write them again.
#pragma once

#include <cstdint>

#include "backend/screen.h"
#include "gdi/draw.h"

namespace platform::gdi {

// Four lookups before their four stores, so that the loads overlap. The
// table comes as a local pointer, which the compiler keeps in a register
// while byte stores (which may alias anything) go on.
template <typename Pixel>
void LookUp(Pixel* out, const uint8_t* in, int n, const Pixel* map) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const Pixel a = map[in[i]], b = map[in[i + 1]], c = map[in[i + 2]], d = map[in[i + 3]];
        out[i] = a;
        out[i + 1] = b;
        out[i + 2] = c;
        out[i + 3] = d;
    }
    for (; i < n; ++i) out[i] = map[in[i]];
}

// Rows [top, bottom) of the screen, across its whole width, as
// ScreenDrawing::mapRows says: each row that shows exactly what the screen
// holds in the row it came from is moved there, the rest are written, and
// the screen notes what changed and where each row came from.
void MapWholeRows(Screen& screen, int top, int bottom, const uint8_t* values, int64_t stride, const PixelTable& table);

}  // namespace platform::gdi
