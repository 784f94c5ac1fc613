// A display that keeps the rows it shows of the screen as a ring (the real
// screen's texture, the page's canvas): when the screen's rows moved since
// the last refresh (a scroll), the ring turns with them, so that a refresh
// converts only the rows that came in or were written, and the ring is
// drawn in two pieces, from the row that shows the top row down, then from
// its start.
#pragma once

#include <algorithm>

#include "backend/screen.h"

namespace platform {

// The part of the screen that a ring holds: the columns [left, left +
// width) of rows [top, top + rows), a row of the part to a row of the ring.
struct RingPart {
    int left = 0, top = 0, width = 0, rows = 0;
};

// Whether row i of the part must be converted when the ring turns by `by`:
// it was written since the last refresh, or the ring's turn does not bring
// it the row it holds now.
bool RingRowNeeded(const Screen& screen, const RingPart& part, int i, int by);

// How far the ring turns for the rows that moved since the last refresh
// (0: not at all): as far as the part's rows moved, when turning leaves
// fewer rows to convert than standing does.
int RingTurn(const Screen& screen, const RingPart& part);

// The ring's top row (the one that shows the part's top row) after a turn
// by `by`.
inline int TurnedRingTop(int ringTop, int by, int rows) { return ((ringTop + by) % rows + rows) % rows; }

// convert(first, last) for each run of the part's rows [first, last) that
// a refresh converts after the ring turned by `by`, top down; rows to
// convert at most `join` rows apart make one run, with the rows between
// them (fewer calls for a few rows more).
template <typename Convert>
void ForEachRingRun(const Screen& screen, const RingPart& part, int by, int join, Convert convert) {
    int first = -1, last = -1;
    for (int i = 0; i < part.rows; ++i) {
        if (!RingRowNeeded(screen, part, i, by)) continue;
        if (first >= 0 && i - last > join) {
            convert(first, last + 1);
            first = -1;
        }
        if (first < 0) first = i;
        last = i;
    }
    if (first >= 0) convert(first, last + 1);
}

// put(top, bottom, at) for the pieces of the part's rows [top, bottom) in a
// ring of `rows` rows whose top row is `ringTop`: the piece from the ring's
// row `at` to its end, then the rest from its start.
template <typename Put>
void ForEachRingPiece(int ringTop, int rows, int top, int bottom, Put put) {
    if (top >= bottom) return;
    const int at = (ringTop + top) % rows;
    const int part = std::min(bottom - top, rows - at);
    put(top, top + part, at);
    if (top + part < bottom) put(top + part, bottom, 0);
}

}  // namespace platform
