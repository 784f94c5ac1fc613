// A plain rendering of the cloud generator, step by step with bounds-checked
// pixel access, kept beside the tests as the yardstick for the saver's fast
// one: both must give the same picture, point for point, from the same
// random numbers (taken from the run time's rand()).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace clouds_reference {

// The frame being drawn: pixel (x, y) is the byte at
// pixels + (height - 1 - y) * rowBytes + x.
struct Frame {
    uint8_t* pixels = nullptr;
    int16_t width = 0, height = 0;
    uint32_t rowBytes = 0;
    int16_t first = 0;   // the byte of value 0
    uint16_t count = 0;  // usable palette entries
    uint16_t granularity = 0;
};

// (x0, y0, x1, y1), inclusive.
using Rectangle = std::array<int16_t, 4>;

// What a draw did besides writing pixels.
struct Trace {
    // When set, the draw behaves as after a stop: every pump point ends the
    // quadrant it lies in.
    bool stopAtPumpPoints = false;
    std::vector<Rectangle> pumpPoints;     // the rectangles split when the pump ran
    std::vector<Rectangle> invalidations;  // inclusive, in the order made
    int finalPumps = 0;                    // the pump at the end of a progressive draw
    int16_t deepestStack = -1;             // the highest stack index reached
    // When not empty: one counter per byte of the frame memory, raised by
    // every write.
    std::vector<uint32_t> writes;
};

// The generator's entry: fills (left, top)-(right, bottom) of the frame.
void DrawCloudPicture(const Frame& frame, int16_t left, int16_t top, int16_t right, int16_t bottom, bool progressive,
                      Trace& trace);

}  // namespace clouds_reference
