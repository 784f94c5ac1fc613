// The row moves. A transfer of whole rows notes, for each row of the
// screen, the memory it came from; when the same memory comes again moved
// by whole rows (a scroll), the rows that show what the screen holds where
// they were are moved (Screen::moveRows), so that a display can move its
// picture and convert only the new rows.
#include "gdi/row_moves.h"

#include <array>
#include <cstring>
#include <vector>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace platform::gdi {

namespace {

// Whether the n bytes at a and b are the same: a scroll step compares every
// row it transfers with what the screen holds. The web page's C library
// compares a byte at a time; there the rows go 64 bytes at a time, in
// WebAssembly's 128-bit vectors (half the time of its memcmp).
bool SameBytes(const void* a, const void* b, size_t n) {
#if defined(__wasm_simd128__)
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    constexpr size_t block = 64, lane = 16;
    size_t i = 0;
    for (; i + block <= n; i += block) {
        v128_t differ = wasm_v128_xor(wasm_v128_load(p + i), wasm_v128_load(q + i));
        for (size_t k = lane; k < block; k += lane)
            differ = wasm_v128_or(differ, wasm_v128_xor(wasm_v128_load(p + i + k), wasm_v128_load(q + i + k)));
        if (wasm_v128_any_true(differ)) return false;
    }
    return std::memcmp(p + i, q + i, n - i) == 0;
#else
    return std::memcmp(a, b, n) == 0;
#endif
}

uintptr_t AddressOf(const uint8_t* row) { return reinterpret_cast<uintptr_t>(row); }

// A number for each colour table that transfers go through, the same for
// the same table as long as it is among the last few seen; never used for
// another table.
uint64_t TableNumber(const PixelTable& table) {
    struct Known {
        std::array<uint32_t, 256> pixel;
        uint64_t number = 0;
    };
    static std::array<Known, 4> known;
    static uint64_t last = 0;
    static size_t next = 0;
    for (const Known& k : known)
        if (k.number != 0 && k.pixel == table.pixel) return k.number;
    Known& k = known[next];
    next = (next + 1) % known.size();
    k.pixel = table.pixel;
    k.number = ++last;
    return k.number;
}

// One transfer of whole rows, worked row by row in runs: a run of rows
// that are where they came from (moved there together at its end), or a
// run of rows written (marked changed together at its end).
class WholeRows {
public:
    WholeRows(Screen& screen, int top, int bottom, const uint8_t* values, int64_t stride, const PixelTable& table)
        : screen_(screen),
          top_(top),
          bottom_(bottom),
          values_(values),
          stride_(stride),
          table_(table),
          truecolor_(screen.kind() == DisplayKind::truecolor),
          width_(screen.width()),
          bytes_(screen.rowBytes()),
          keepValues_(!table.identity),
          number_(keepValues_ ? TableNumber(table) : 0),
          knownRows_(static_cast<size_t>(bottom - top), 0) {
        if (!table.identity) row_.resize(static_cast<size_t>(width_));
    }

    void run() {
        findWhereSeenBefore();
        // Rows are worked in the order that leaves the rows they come from
        // unwritten until they have moved: from the top when they move up.
        step_ = by_ < 0 ? -1 : 1;
        const int first = step_ > 0 ? top_ : bottom_ - 1, end = step_ > 0 ? bottom_ : top_ - 1;
        for (int y = first; y != end; y += step_) {
            const void* pixels = nullptr;
            if (showsAsBefore(y, pixels)) {
                endWrites(y);
                if (moves_ < 0) moves_ = y;
                continue;
            }
            endMoves(y);
            if (writes_ < 0) writes_ = y;
            write(y, pixels);
        }
        endMoves(end);
        endWrites(end);
        noteSources();
    }

private:
    const uint8_t* sourceOf(int y) const { return values_ + (y - top_) * stride_; }

    // Where the rows were seen before: the first of a few rows of the
    // transfer (a scroll brings new rows at one end) that some row of the
    // screen came from. Whether a row moved, or is where it was (a paint
    // of the same picture), is then decided by its pixels.
    void findWhereSeenBefore() {
        for (const int probe : {top_, (top_ + bottom_) / 2, bottom_ - 1}) {
            const int seen = screen_.findRowSource(AddressOf(sourceOf(probe)));
            if (seen >= 0) {
                by_ = seen - probe;
                seenBefore_ = true;
                return;
            }
        }
    }

    // Row y as the screen holds it: the values themselves where the table
    // changes nothing, else through the table into `row_`.
    const void* pixelsOf(int y) {
        const uint8_t* in = sourceOf(y);
        if (table_.identity) return in;
        if (truecolor_)
            LookUp(row_.data(), in, width_, table_.pixel.data());
        else
            LookUp(reinterpret_cast<uint8_t*>(row_.data()), in, width_, table_.index.data());
        return row_.data();
    }

    // Whether row y shows exactly what the screen holds in the row it came
    // from. Rows drawn through a table that changes the values keep them,
    // so that the same values through the same table are known to show the
    // same pixels without working them out; a row worked out is left in
    // `pixels` for its write.
    bool showsAsBefore(int y, const void*& pixels) {
        const int from = y + by_;
        if (!seenBefore_ || from < 0 || from >= screen_.height()) return false;
        if (keepValues_ && screen_.rowValuesTable(from) == number_) {
            const bool same = SameBytes(sourceOf(y), screen_.rowValues(from), static_cast<size_t>(width_));
            knownRows_[static_cast<size_t>(y - top_)] = same;
            return same;
        }
        pixels = pixelsOf(y);
        return SameBytes(pixels, screen_.rowPixels(from), bytes_);
    }

    // A row that came from nowhere on the screen goes straight in.
    void write(int y, const void* pixels) {
        if (pixels)
            std::memcpy(truecolor_ ? static_cast<void*>(screen_.rgbRow(y)) : screen_.indexRow(y), pixels, bytes_);
        else if (truecolor_)
            LookUp(screen_.rgbRow(y), sourceOf(y), width_, table_.pixel.data());
        else if (table_.identity)
            std::memcpy(screen_.indexRow(y), sourceOf(y), bytes_);
        else
            LookUp(screen_.indexRow(y), sourceOf(y), width_, table_.index.data());
    }

    // The rows [from, to) of a run that began at `start` and ended before
    // row y.
    void runBefore(int start, int y, int& from, int& to) const {
        from = step_ > 0 ? start : y + 1;
        to = step_ > 0 ? y : start + 1;
    }

    void endMoves(int y) {
        if (moves_ < 0) return;
        int from = 0, to = 0;
        runBefore(moves_, y, from, to);
        // Rows that show what they showed are no change for a display, but
        // the transfer keeps the display's pace over them all the same.
        if (by_ == 0)
            screen_.markRewritten(from, to);
        else
            screen_.moveRows(from, to, by_);
        moves_ = -1;
    }

    void endWrites(int y) {
        if (writes_ < 0) return;
        int from = 0, to = 0;
        runBefore(writes_, y, from, to);
        screen_.markChanged(ScreenRect{0, from, width_, to});
        writes_ = -1;
    }

    // Where each row came from, and the values it was drawn from.
    void noteSources() {
        for (int y = top_; y < bottom_; ++y) {
            screen_.setRowSource(y, AddressOf(sourceOf(y)));
            if (!keepValues_) continue;
            if (!knownRows_[static_cast<size_t>(y - top_)])
                std::memcpy(screen_.rowValues(y), sourceOf(y), static_cast<size_t>(width_));
            screen_.setRowValuesTable(y, number_);
        }
    }

    Screen& screen_;
    const int top_, bottom_;
    const uint8_t* const values_;
    const int64_t stride_;
    const PixelTable& table_;
    const bool truecolor_;
    const int width_;
    const size_t bytes_;
    const bool keepValues_;
    const uint64_t number_;
    std::vector<uint8_t> knownRows_;  // rows whose kept values are the transfer's already
    std::vector<uint32_t> row_;       // a row through the table
    int by_ = 0;                      // rows moved by: where a row came from, less where it goes
    bool seenBefore_ = false;
    int step_ = 1;
    int moves_ = -1, writes_ = -1;  // the first row of the run of each kind, -1 for none
};

}  // namespace

void MapWholeRows(Screen& screen, int top, int bottom, const uint8_t* values, int64_t stride, const PixelTable& table) {
    WholeRows(screen, top, bottom, values, stride, table).run();
}

}  // namespace platform::gdi
