// Which rows a refresh of a ring converts, and how far the ring turns.
#include "backend/row_ring.h"

namespace platform {

bool RingRowNeeded(const Screen& screen, const RingPart& part, int i, int by) {
    const int y = part.top + i;
    if (y < 0 || y >= screen.height()) return false;
    if (screen.writtenSinceRefresh(y, part.left, part.left + part.width)) return true;
    // The row that the ring's turn puts here must be the one it holds now.
    return i + by < 0 || i + by >= part.rows || screen.heldRow(y) != y + by;
}

int RingTurn(const Screen& screen, const RingPart& part) {
    if (!screen.rowsMoved()) return 0;
    int by = 0;
    for (int i = 0; i < part.rows && by == 0; ++i) {
        const int y = part.top + i;
        if (y >= 0 && y < screen.height()) by = screen.heldRow(y) - y;
    }
    if (by == 0 || by >= part.rows || by <= -part.rows) return 0;
    int turning = 0, standing = 0;
    for (int i = 0; i < part.rows; ++i) {
        turning += RingRowNeeded(screen, part, i, by);
        standing += RingRowNeeded(screen, part, i, 0);
    }
    return turning < standing ? by : 0;
}

}  // namespace platform
