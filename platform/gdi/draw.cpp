// The drawing core: clipping, pacing and the writes of every display kind.
#include "gdi/draw.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "backend/backend.h"
#include "kernel/trace.h"

namespace platform::gdi {

namespace {

template <typename Pixel>
Pixel* RowOf(Screen& screen, int y);
template <>
uint8_t* RowOf<uint8_t>(Screen& screen, int y) {
    return screen.indexRow(y);
}
template <>
uint32_t* RowOf<uint32_t>(Screen& screen, int y) {
    return screen.rgbRow(y);
}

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

}  // namespace

void PixelTable::prepare(DisplayKind kind) {
    identity = kind != DisplayKind::truecolor;
    for (uint32_t v = 0; v < 256; ++v) {
        index[v] = static_cast<uint8_t>(pixel[v]);
        identity = identity && pixel[v] == v;
    }
}

ScreenRect OnScreen(const Screen& screen, const DeviceRect& rect) {
    ScreenRect r;
    r.left = static_cast<int>(std::clamp<int64_t>(rect.left, 0, screen.width()));
    r.top = static_cast<int>(std::clamp<int64_t>(rect.top, 0, screen.height()));
    r.right = static_cast<int>(std::clamp<int64_t>(rect.right, 0, screen.width()));
    r.bottom = static_cast<int>(std::clamp<int64_t>(rect.bottom, 0, screen.height()));
    return r;
}

ScreenDrawing::ScreenDrawing(Screen& screen, const DeviceContext& dc, const DeviceRect& bounds, Pace pace)
    : screen_(screen), pace_(pace) {
    const ScreenRect r = OnScreen(screen, bounds);
    if (r.empty()) return;
    for (const ScreenRect& clip : dc.clip) {
        const ScreenRect piece{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                               std::min(r.bottom, clip.bottom)};
        if (!piece.empty()) pieces_.push_back(piece);
    }
}

ScreenDrawing::~ScreenDrawing() {
    if (!started_ || marked_) return;
    for (const ScreenRect& piece : pieces_) screen_.markChanged(piece);
}

void ScreenDrawing::keepPace() {
    started_ = true;
    if (pace_ == Pace::none) return;
    for (const ScreenRect& piece : pieces_) {
        if (screen_.changedSinceRefresh(piece)) {
            TheBackend()->waitForRefresh();
            waited_ = true;
            return;
        }
    }
}

template <typename Pixel, typename Write>
void ScreenDrawing::eachVisiblePart(int64_t y, int64_t left, int64_t right, Write write) {
    for (const ScreenRect& piece : pieces_) {
        if (y < piece.top || y >= piece.bottom) continue;
        const int from = static_cast<int>(std::max<int64_t>(left, piece.left));
        const int to = static_cast<int>(std::min<int64_t>(right, piece.right));
        if (from >= to) continue;
        if (!started_) keepPace();
        write(RowOf<Pixel>(screen_, static_cast<int>(y)) + from, to - from, from - left);
    }
}

template <typename Write>
void ScreenDrawing::eachVisiblePartOnScreen(int64_t y, int64_t left, int64_t right, Write write) {
    if (kind() == DisplayKind::truecolor)
        eachVisiblePart<uint32_t>(y, left, right, write);
    else
        eachVisiblePart<uint8_t>(y, left, right, write);
}

void ScreenDrawing::fillSpan(int64_t y, int64_t left, int64_t right, uint32_t pixel) {
    auto fill = [pixel](auto* out, int n, int64_t) {
        std::fill(out, out + n, static_cast<std::remove_pointer_t<decltype(out)>>(pixel));
    };
    eachVisiblePartOnScreen(y, left, right, fill);
}

void ScreenDrawing::fillArea(const DeviceRect& area, uint32_t pixel) {
    for (int64_t y = area.top; y < area.bottom; ++y) fillSpan(y, area.left, area.right, pixel);
}

void ScreenDrawing::copyRow(int64_t y, int64_t left, int64_t count, const uint8_t* pixels) {
    if (kind() == DisplayKind::truecolor || count <= 0) return;
    eachVisiblePart<uint8_t>(y, left, left + count, [pixels](uint8_t* out, int n, int64_t offset) {
        std::memcpy(out, pixels + offset, static_cast<size_t>(n));
    });
}

void ScreenDrawing::copyRow(int64_t y, int64_t left, int64_t count, const uint32_t* pixels) {
    if (kind() != DisplayKind::truecolor || count <= 0) return;
    eachVisiblePart<uint32_t>(y, left, left + count, [pixels](uint32_t* out, int n, int64_t offset) {
        std::memcpy(out, pixels + offset, static_cast<size_t>(n) * sizeof *out);
    });
}

namespace {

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

}  // namespace

void ScreenDrawing::mapRows(const DeviceRect& area, const uint8_t* values, int64_t stride, const PixelTable& table) {
    if (pieces_.size() == 1) {
        const ScreenRect& piece = pieces_.front();
        if (piece.left == 0 && piece.right == screen_.width() && area.left == 0 && area.right == piece.right &&
            area.top == piece.top && area.bottom == piece.bottom) {
            mapWholeRows(piece.top, piece.bottom, values, stride, table);
            return;
        }
    }
    for (const ScreenRect& piece : pieces_) {
        const ScreenRect r{static_cast<int>(std::max<int64_t>(area.left, piece.left)),
                           static_cast<int>(std::max<int64_t>(area.top, piece.top)),
                           static_cast<int>(std::min<int64_t>(area.right, piece.right)),
                           static_cast<int>(std::min<int64_t>(area.bottom, piece.bottom))};
        if (r.empty()) continue;
        if (!started_) keepPace();
        const int n = r.right - r.left;
        const uint8_t* in = values + (r.top - area.top) * stride + (r.left - area.left);
        for (int y = r.top; y < r.bottom; ++y, in += stride) {
            if (kind() == DisplayKind::truecolor)
                LookUp(screen_.rgbRow(y) + r.left, in, n, table.pixel.data());
            else if (table.identity)
                std::memcpy(screen_.indexRow(y) + r.left, in, static_cast<size_t>(n));
            else
                LookUp(screen_.indexRow(y) + r.left, in, n, table.index.data());
        }
    }
}

void ScreenDrawing::mapWholeRows(int top, int bottom, const uint8_t* values, int64_t stride, const PixelTable& table) {
    if (!started_) keepPace();
    marked_ = true;
    const int height = screen_.height(), width = screen_.width();
    const size_t bytes = screen_.rowBytes();
    const auto sourceOf = [&](int y) { return values + (y - top) * stride; };

    // Where the rows were seen before: the first of a few rows of the
    // transfer (a scroll brings new rows at one end) that some row of the
    // screen came from. Whether a row moved, or is where it was (a paint
    // of the same picture), is then decided by its pixels.
    int by = 0;
    bool seenBefore = false;
    for (const int probe : {top, (top + bottom) / 2, bottom - 1}) {
        const int seen = screen_.findRowSource(AddressOf(sourceOf(probe)));
        if (seen >= 0) {
            by = seen - probe;
            seenBefore = true;
            break;
        }
    }

    // Rows drawn through a table that changes the values keep them, so
    // that the same values through the same table are known to show the
    // same pixels without working them out; `knownRows`: the rows whose
    // kept values are the transfer's already.
    const bool keepValues = !table.identity;
    const uint64_t number = keepValues ? TableNumber(table) : 0;
    std::vector<uint8_t> knownRows(static_cast<size_t>(bottom - top), 0);

    // Each row as the screen holds it: the values themselves where the
    // table changes nothing, else through the table into `row`.
    std::vector<uint32_t> row;
    if (!table.identity) row.resize(width);
    const auto pixelsOf = [&](int y) -> const void* {
        const uint8_t* in = sourceOf(y);
        if (table.identity) return in;
        if (kind() == DisplayKind::truecolor)
            LookUp(row.data(), in, width, table.pixel.data());
        else
            LookUp(reinterpret_cast<uint8_t*>(row.data()), in, width, table.index.data());
        return row.data();
    };

    // Rows are worked in the order that leaves the rows they come from
    // unwritten until they have moved: from the top when they move up.
    const int step = by < 0 ? -1 : 1;
    const int first = step > 0 ? top : bottom - 1, end = step > 0 ? bottom : top - 1;
    // The rows [from, to) of a run (rows that are where they came from,
    // not yet moved there, or rows written and not yet marked) that ended
    // before row y.
    const auto runBefore = [step](int start, int y, int& from, int& to) {
        from = step > 0 ? start : y + 1;
        to = step > 0 ? y : start + 1;
    };
    int moves = -1, writes = -1;  // the first row of each kind of run
    const auto endMoves = [&](int y) {
        int from = 0, to = 0;
        if (moves < 0) return;
        runBefore(moves, y, from, to);
        // Rows that show what they showed are no change for a display, but
        // the transfer keeps the display's pace over them all the same.
        if (by == 0)
            screen_.markRewritten(from, to);
        else
            screen_.moveRows(from, to, by);
        moves = -1;
    };
    const auto endWrites = [&](int y) {
        int from = 0, to = 0;
        if (writes < 0) return;
        runBefore(writes, y, from, to);
        screen_.markChanged(ScreenRect{0, from, width, to});
        writes = -1;
    };
    for (int y = first; y != end; y += step) {
        const int from = y + by;
        const void* pixels = nullptr;
        if (seenBefore && from >= 0 && from < height) {
            bool same = false;
            if (keepValues && screen_.rowValuesTable(from) == number) {
                same = SameBytes(sourceOf(y), screen_.rowValues(from), static_cast<size_t>(width));
                knownRows[y - top] = same;
            } else {
                pixels = pixelsOf(y);
                same = SameBytes(pixels, screen_.rowPixels(from), bytes);
            }
            if (same) {
                endWrites(y);
                if (moves < 0) moves = y;
                continue;
            }
        }
        endMoves(y);
        if (writes < 0) writes = y;
        // A row that came from nowhere on the screen goes straight in.
        if (pixels)
            std::memcpy(kind() == DisplayKind::truecolor ? static_cast<void*>(screen_.rgbRow(y)) : screen_.indexRow(y),
                        pixels, bytes);
        else if (kind() == DisplayKind::truecolor)
            LookUp(screen_.rgbRow(y), sourceOf(y), width, table.pixel.data());
        else if (table.identity)
            std::memcpy(screen_.indexRow(y), sourceOf(y), bytes);
        else
            LookUp(screen_.indexRow(y), sourceOf(y), width, table.index.data());
    }
    endMoves(end);
    endWrites(end);
    for (int y = top; y < bottom; ++y) {
        screen_.setRowSource(y, AddressOf(sourceOf(y)));
        if (!keepValues) continue;
        if (!knownRows[y - top]) std::memcpy(screen_.rowValues(y), sourceOf(y), static_cast<size_t>(width));
        screen_.setRowValuesTable(y, number);
    }
}

void ScreenDrawing::glyphRow(int64_t y, int64_t left, int64_t count, const uint8_t* mask, uint32_t pixel) {
    if (count <= 0) return;
    auto blit = [mask, pixel](auto* out, int n, int64_t offset) {
        for (int i = 0; i < n; ++i) {
            const int64_t bit = offset + i;
            if (mask[bit >> 3] & (0x80 >> (bit & 7))) out[i] = static_cast<std::remove_pointer_t<decltype(out)>>(pixel);
        }
    };
    eachVisiblePartOnScreen(y, left, left + count, blit);
}

void ScreenDrawing::xorSpan(int64_t y, int64_t left, int64_t right, uint32_t bits) {
    auto flip = [bits](auto* out, int n, int64_t) {
        using Pixel = std::remove_pointer_t<decltype(out)>;
        for (int i = 0; i < n; ++i) out[i] = static_cast<Pixel>(out[i] ^ bits);
    };
    eachVisiblePartOnScreen(y, left, right, flip);
}

uint32_t InvertBits(DisplayKind kind) {
    switch (kind) {
    case DisplayKind::palette256: return 0xFF;
    case DisplayKind::colors16: return 0x0F;
    case DisplayKind::truecolor: return 0xFFFFFF;
    }
    return 0;
}

void RecordTransfer(const ScreenRect& destination, bool waited) {
    if (trace::Trace* t = trace::Active())
        t->transfers.push_back(trace::TransferRecord{destination, TheBackend()->tickCount(), waited});
}

}  // namespace platform::gdi
