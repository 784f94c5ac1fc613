// The drawing core: the one way by which drawing reaches the screen.
//
// A drawing operation makes one ScreenDrawing for the rectangle it may
// touch, and writes through it in spans of one row: a run of one colour
// (fills, lines, frames), a row of pixels already in the screen's form or
// rows of 8-bit values through a table (bitmaps), or a row of a 1-bit mask
// drawn in one colour (text). The core does the rest, the same for every
// operation:
//
// - it cuts every span to the screen and to the context's clip rectangles
//   (inside BeginPaint, the region being painted), so that no write lands
//   outside them whatever the caller asks;
// - a bitmap transfer keeps the display's pace: before its first write,
//   when any of the pixels it may touch changed since the last refresh, it
//   waits for the next refresh, so that the display shows every picture a
//   program transfers (this is what paces an untimed scroll); elsewhere it
//   goes ahead at once. Fills, lines and text never wait: a window painting
//   its controls draws over its own background many times, and it would
//   take a refresh for each;
// - when the operation ends it marks the rectangles written as changed.
//
// Pixels are what the screen holds: a system palette index (palette256), a
// standard colour index (colors16) or 0x00RRGGBB (truecolor).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "backend/screen.h"
#include "gdi/objects.h"

namespace platform::gdi {

// What each value of an 8-bit source (a bitmap's pixels) shows as on the
// screen.
struct PixelTable {
    std::array<uint32_t, 256> pixel{};
    // Set by prepare() from `pixel`: the same as bytes, for index screens,
    // and whether every value shows as itself there.
    std::array<uint8_t, 256> index{};
    bool identity = false;
    void prepare(DisplayKind kind);
};

// A rectangle in device coordinates (screen pixels), as 64-bit numbers, so
// that no sum of a program's coordinates and the context's origin overflows.
struct DeviceRect {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// `rect` cut to the screen.
ScreenRect OnScreen(const Screen& screen, const DeviceRect& rect);

// Whether an operation waits for the display (see above).
enum class Pace { none, keep };

class ScreenDrawing {
public:
    // An operation of `dc` that touches nothing outside `bounds`.
    ScreenDrawing(Screen& screen, const DeviceContext& dc, const DeviceRect& bounds, Pace pace = Pace::none);
    // Marks what was written as changed.
    ~ScreenDrawing();
    ScreenDrawing(const ScreenDrawing&) = delete;
    ScreenDrawing& operator=(const ScreenDrawing&) = delete;

    DisplayKind kind() const { return screen_.kind(); }
    // The visible parts of the bounds, which do not overlap; none when the
    // operation can write nothing. An operation that covers its whole
    // bounds writes these, row by row, and need look at nothing else.
    const std::vector<ScreenRect>& pieces() const { return pieces_; }
    // Whether the operation waited for a refresh before its first write.
    bool waited() const { return waited_; }

    // Row y from column `left` to `right` (exclusive) in one colour.
    void fillSpan(int64_t y, int64_t left, int64_t right, uint32_t pixel);
    // Every row of `area` in one colour.
    void fillArea(const DeviceRect& area, uint32_t pixel);
    // Row y from column `left` on, `count` pixels from `pixels`: indexes on
    // palette256 and colors16, 0x00RRGGBB on truecolor. A row of the other
    // form writes nothing.
    void copyRow(int64_t y, int64_t left, int64_t count, const uint8_t* pixels);
    void copyRow(int64_t y, int64_t left, int64_t count, const uint32_t* pixels);
    // The rows of `area`, each pixel an 8-bit value drawn as the pixel that
    // `table` gives it: the value for the top left corner at `values`, the
    // next row's `stride` bytes on (negative: rows stored bottom-up).
    //
    // Rows across the whole screen are noted with where they came from, and
    // when the same memory comes again moved by whole rows (a scroll that
    // transfers the same bitmap at another offset) each row that shows
    // exactly what the screen holds in the row it came from is moved there
    // (Screen::moveRows), not written; the rest are written. So the screen
    // ends as a plain write would leave it, whatever the memory holds now,
    // and a display can move its picture and convert only the new rows.
    void mapRows(const DeviceRect& area, const uint8_t* values, int64_t stride, const PixelTable& table);
    // Row y from column `left` on, `count` pixels of a 1-bit mask, the
    // leftmost in the high bit of its first byte: `pixel` where a bit is
    // set, the screen left as it is where it is clear.
    void glyphRow(int64_t y, int64_t left, int64_t count, const uint8_t* mask, uint32_t pixel);
    // Row y from column `left` to `right` (exclusive), each pixel's bits
    // exclusive-ored with `bits`: with InvertBits(kind()), every pixel
    // inverted.
    void xorSpan(int64_t y, int64_t left, int64_t right, uint32_t bits);

private:
    // Calls write(out, n, offset) for each visible part of the span: out is
    // the screen at its first pixel, n its length and offset the number of
    // span pixels before it. The first write starts the operation (and
    // keeps the display's pace when it should).
    template <typename Pixel, typename Write>
    void eachVisiblePart(int64_t y, int64_t left, int64_t right, Write write);
    // The same, with the screen's own pixel type, for a generic `write`.
    template <typename Write>
    void eachVisiblePartOnScreen(int64_t y, int64_t left, int64_t right, Write write);
    void keepPace();
    // mapRows of whole rows of the screen, [top, bottom).
    void mapWholeRows(int top, int bottom, const uint8_t* values, int64_t stride, const PixelTable& table);

    Screen& screen_;
    std::vector<ScreenRect> pieces_;  // the visible parts of the bounds, not overlapping
    Pace pace_;
    bool started_ = false;
    bool waited_ = false;
    bool marked_ = false;  // what was written is marked already
};

// The bits that invert a pixel of `kind`: an index of palette256 (whose
// static colours are laid out so that index i and 255 - i are each other's
// inverse), a standard colour (i and 15 - i), or every bit of 0x00RRGGBB.
uint32_t InvertBits(DisplayKind kind);

// Records a transfer to `destination` (cut to the screen) for those who
// look at what reached the display; `waited`: it waited for a refresh.
void RecordTransfer(const ScreenRect& destination, bool waited);

}  // namespace platform::gdi
