// The platform's trace: what reached the display and the user — transfers,
// invalidations, palette animations, message boxes and beeps — for tests
// that ask for it. USER and GDI write it; a program's real run never starts
// it, so it costs nothing and holds nothing there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backend/screen.h"

namespace platform::trace {

struct TransferRecord {
    ScreenRect rect;        // the destination, clipped to the screen
    uint32_t tick;          // GetTickCount at the transfer
    bool waitedForRefresh;  // the transfer had to wait for a refresh
};
struct InvalidationRecord {
    uint16_t window;
    ScreenRect rect;  // window coordinates, right and bottom exclusive
};
struct AnimationRecord {
    uint16_t palette;
    int first, count;
    uint32_t tick;
};
struct MessageBoxRecord {
    std::string caption, text;
    unsigned style;
    int answer;
};

struct Trace {
    std::vector<TransferRecord> transfers;
    std::vector<InvalidationRecord> invalidations;
    std::vector<AnimationRecord> animations;
    std::vector<MessageBoxRecord> messageBoxes;
    std::vector<unsigned> beeps;
    void clear() { *this = Trace(); }
};

// Starts recording, from an empty trace; Stop ends it and drops the records.
void Start();
void Stop();
// The trace being recorded, or null when none is: writers test for null.
Trace* Active();

}  // namespace platform::trace
