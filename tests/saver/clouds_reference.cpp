// The cloud generator written out the plainest way: every step as described,
// every pixel through the bounds-checked accessors, every random number from
// rand(). Slow on purpose; nothing here is shared with the saver's code.
#include "saver/clouds_reference.h"

#include <crt.h>

#include <cstdlib>

namespace clouds_reference {
namespace {

// The state of one draw. stackTop is the index of the newest waiting rectangle, -1 when none
// waits.
struct Generator {
    const Frame* frame;
    Trace* trace;
    bool progressive;
    int16_t pumpStep;
    int16_t scale;
    uint16_t shift;
    // Each split removes one rectangle and adds at most four, a net three per level. A quadrant
    // spanning 960 gets down to 2 in nine halvings, so at most 28 wait at once.
    int16_t stackX0[128], stackY0[128], stackX1[128], stackY1[128];
    int16_t stackTop;
};

bool Outside(const Generator& g, int16_t x, int16_t y) {
    return x < 0 || x >= g.frame->width || y < 0 || y >= g.frame->height;
}

// Rows lie bottom-up: with height 5 and rowBytes 8, (1, 0) is byte 4 * 8 + 1 = 33. The caller must
// have checked the bounds.
uint32_t Offset(const Generator& g, int16_t x, int16_t y) {
    return static_cast<uint32_t>(g.frame->height - 1 - y) * g.frame->rowBytes + static_cast<uint32_t>(x);
}

// Value 0 stands for a point not yet set, and points outside read the same. A byte below first
// reads negative and so counts as set.
int16_t Get(const Generator& g, int16_t x, int16_t y) {
    if (Outside(g, x, y)) return 0;
    return static_cast<int16_t>(g.frame->pixels[Offset(g, x, y)] - g.frame->first);
}

void Put(Generator& g, int16_t x, int16_t y, int16_t v) {
    if (Outside(g, x, y)) return;
    uint32_t offset = Offset(g, x, y);
    g.frame->pixels[offset] = static_cast<uint8_t>(v + g.frame->first);
    if (!g.trace->writes.empty()) g.trace->writes[offset]++;
}

// Needs count above 0 and shift already chosen. With 236 colours, 30207 gives q 127, p 29845, t
// 233 and the value 234; 30208 gives t 235, which folds to 0.
int16_t Corner(const Generator& g) {
    uint16_t count = g.frame->count;
    uint16_t r = static_cast<uint16_t>(rand());
    uint16_t q = r / count;
    uint16_t p = static_cast<uint16_t>(q * (count - 1));
    uint16_t t = static_cast<uint16_t>(p >> (g.shift - 11));
    return static_cast<int16_t>((t + 1) % count);
}

void Displace(Generator& g, int16_t xa, int16_t ya, int16_t xm, int16_t ym, int16_t xb, int16_t yb) {
    int dist = std::abs(xa - xb) + std::abs(ya - yb);
    // Drawn even when scale is 0 or the point lies outside, so the random sequence advances by one
    // for each call.
    int r = rand();
    int32_t displacement = (r - 16383) * g.scale;
    // The product keeps its low 32 bits.
    displacement = static_cast<int32_t>(static_cast<uint32_t>(displacement) * static_cast<uint32_t>(dist));
    // The shift rounds down, also below zero: r = 6383, scale 80, dist 4 and shift 18 give
    // -3200000 >> 18 = -13. Between ends 155 and 234 the average is 195, so the point becomes 182.
    displacement >>= g.shift;
    int16_t average = static_cast<int16_t>((Get(g, xa, ya) + Get(g, xb, yb) + 1) >> 1);
    int32_t v = displacement + average;
    // The lower limit comes first, so that one colour ends at 0. With two or more the result is
    // never 0, and the point stays recognisable as set.
    if (v < 1) v = 1;
    if (v >= g.frame->count) v = g.frame->count - 1;
    Put(g, xm, ym, static_cast<int16_t>(v));
}

// Takes no random number and is not clamped: corners 0, 0, 0 and 1 give 3 >> 2 = 0, which still
// reads as unset.
int16_t Centre(const Generator& g, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    return static_cast<int16_t>((Get(g, x0, y0) + Get(g, x1, y0) + Get(g, x1, y1) + Get(g, x0, y1) + 2) >> 2);
}

void Push(Generator& g, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    ++g.stackTop;
    if (g.stackTop > g.trace->deepestStack) g.trace->deepestStack = g.stackTop;
    g.stackX0[g.stackTop] = x0;
    g.stackY0[g.stackTop] = y0;
    g.stackX1[g.stackTop] = x1;
    g.stackY1[g.stackTop] = y1;
}

// A quarter is pushed only while it is at least 2 across or down.
void PushQuarter(Generator& g, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    if (static_cast<int16_t>(x1 - x0) >= 2 || static_cast<int16_t>(y1 - y0) >= 2) Push(g, x0, y0, x1, y1);
}

void Invalidate(Generator& g, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    g.trace->invalidations.push_back({x0, y0, x1, y1});
}

void Subdivide(Generator& g, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    g.stackTop = -1;
    Push(g, x0, y0, x1, y1);
    while (g.stackTop >= 0) {
        x0 = g.stackX0[g.stackTop];
        y0 = g.stackY0[g.stackTop];
        x1 = g.stackX1[g.stackTop];
        y1 = g.stackY1[g.stackTop];
        g.stackTop--;
        // The sum is cut to 16 bits before halving, so coordinates adding up to more than 32767
        // give a negative midpoint.
        int16_t mx = static_cast<int16_t>(static_cast<int16_t>(x0 + x1) >> 1);
        int16_t my = static_cast<int16_t>(static_cast<int16_t>(y0 + y1) >> 1);
        // Neighbouring rectangles share edges. A midpoint already set is kept and uses no random
        // number; the order of these four tests decides which number each new point gets.
        if (Get(g, mx, y0) == 0) Displace(g, x0, y0, mx, y0, x1, y0);
        if (Get(g, x1, my) == 0) Displace(g, x1, y0, x1, my, x1, y1);
        if (Get(g, mx, y1) == 0) Displace(g, x0, y1, mx, y1, x1, y1);
        if (Get(g, x0, my) == 0) Displace(g, x0, y0, x0, my, x0, y1);
        if (Get(g, mx, my) == 0) Put(g, mx, my, Centre(g, x0, y0, x1, y1));
        // Pushed in reverse, so the top left quarter is split first, with everything inside it,
        // then top right, bottom left and bottom right.
        PushQuarter(g, mx, my, x1, y1);
        PushQuarter(g, x0, my, mx, y1);
        PushQuarter(g, mx, y0, x1, my);
        PushQuarter(g, x0, y0, mx, my);
        // On a 640-wide region pumpStep is 80: the rectangle from 159 to 319 has its middle at 239
        // and matches, while 0 to 159 has 79 and does not.
        if (static_cast<int16_t>(mx - x0) == g.pumpStep) {
            g.trace->pumpPoints.push_back({x0, y0, x1, y1});
            // Drops the rectangles still waiting in this quadrant only; the next call resets the
            // stack and starts its own.
            if (g.trace->stopAtPumpPoints) return;
            if (g.progressive) Invalidate(g, x0, y0, mx, my);
        }
    }
}

}  // namespace

void DrawCloudPicture(const Frame& frame, int16_t left, int16_t top, int16_t right, int16_t bottom, bool progressive,
                      Trace& trace) {
    Generator g{};
    g.frame = &frame;
    g.trace = &trace;
    g.progressive = progressive;
    int16_t regionWidth = static_cast<int16_t>(right - left + 1);
    g.pumpStep = static_cast<int16_t>(regionWidth / 8);
    // Only the low 16 bits are kept, read as signed: granularity 4095 gives 32760, 4096 gives
    // -32768.
    g.scale = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(frame.granularity * 8.0)));
    if (frame.count > 16)
        g.shift = 18;
    else if (frame.count >= 5)
        g.shift = 22;
    else if (frame.count >= 3)
        g.shift = 24;
    else
        g.shift = 25;

    // Otherwise the top corners stay as the frame holds them, and only the two bottom corners take
    // random numbers.
    if (progressive) {
        Put(g, left, top, Corner(g));
        Put(g, right, top, Corner(g));
    }
    Put(g, right, bottom, Corner(g));
    Put(g, left, bottom, Corner(g));
    int16_t mx = static_cast<int16_t>(static_cast<int16_t>(left + right) >> 1);
    int16_t my = static_cast<int16_t>(static_cast<int16_t>(top + bottom) >> 1);
    // Only the top midpoint may already be set, by a row carried over, so only it is tested.
    if (Get(g, mx, top) == 0) Displace(g, left, top, mx, top, right, top);
    Displace(g, right, top, right, my, right, bottom);
    Displace(g, left, bottom, mx, bottom, right, bottom);
    Displace(g, left, top, left, my, left, bottom);
    Put(g, mx, my, Centre(g, left, top, right, bottom));

    const Rectangle quadrants[4] = {
        {left, top, mx, my}, {mx, top, right, my}, {left, my, mx, bottom}, {mx, my, right, bottom}};
    for (const Rectangle& q : quadrants) {
        Subdivide(g, q[0], q[1], q[2], q[3]);
        if (progressive) Invalidate(g, q[0], q[1], q[2], q[3]);
    }
    if (progressive) trace.finalPumps++;
}

}  // namespace clouds_reference
