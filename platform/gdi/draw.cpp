// The drawing core: clipping, pacing and the writes of every display kind.
#include "gdi/draw.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "backend/backend.h"
#include "gdi/row_moves.h"
#include "kernel/trace.h"

namespace platform::gdi {

namespace {

// Only the two specialisations below have bodies, so a span write asking for another pixel type
// fails to link instead of misreading the screen's rows.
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

}  // namespace

// Call this once all 256 entries of the table are filled, since later changes to them reach
// neither the byte copy nor the identity flag.
void PixelTable::prepare(DisplayKind kind) {
    // A truecolor row holds four bytes per pixel, so 8-bit values can't be copied straight into it
    // even if each maps to its own number.
    identity = kind != DisplayKind::truecolor;
    for (uint32_t v = 0; v < 256; ++v) {
        index[v] = static_cast<uint8_t>(pixel[v]);
        // The full 32-bit pixel is compared, not its low byte: 0x105 for value 5 clears the flag
        // although its byte in the index table is 5.
        identity = identity && pixel[v] == v;
    }
}

// Clamping each edge on its own turns a rectangle wholly off the screen into an empty one: on a
// 640-pixel-wide screen, columns 700 to 800 become 640 to 640, while -10 to 700 become 0 to 640.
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
    // The pieces inherit from the clip list that they do not overlap, so a span touches each pixel
    // at most once; xorSpan relies on this, as a second flip would undo the first.
    for (const ScreenRect& clip : dc.clip) {
        const ScreenRect piece{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                               std::min(r.bottom, clip.bottom)};
        if (!piece.empty()) pieces_.push_back(piece);
    }
}

ScreenDrawing::~ScreenDrawing() {
    // Each piece is marked whole, even if only a few of its pixels were written. An operation that
    // never wrote marks nothing.
    if (!started_ || marked_) return;
    for (const ScreenRect& piece : pieces_) screen_.markChanged(piece);
}

void ScreenDrawing::keepPace() {
    // Set before the pace check, because the destructor needs it for operations that never wait as
    // well.
    started_ = true;
    if (pace_ == Pace::none) return;
    for (const ScreenRect& piece : pieces_) {
        // One refresh covers the whole operation, so the first changed piece settles the matter
        // and the others are not looked at.
        if (screen_.changedSinceRefresh(piece)) {
            TheBackend()->waitForRefresh();
            waited_ = true;
            return;
        }
    }
}

template <typename Pixel, typename Write>
void ScreenDrawing::eachVisiblePart(int64_t y, int64_t left, int64_t right, Write write) {
    // Several pieces can share a row, so one span may lead to several writes.
    for (const ScreenRect& piece : pieces_) {
        if (y < piece.top || y >= piece.bottom) continue;
        const int from = static_cast<int>(std::max<int64_t>(left, piece.left));
        const int to = static_cast<int>(std::min<int64_t>(right, piece.right));
        if (from >= to) continue;
        // Reached only once a part is known to be visible, so a fully clipped span neither waits
        // nor marks anything.
        if (!started_) keepPace();
        // For a span from 10 to 40 and a piece from 30 to 50, the write gets the pixel at column
        // 30, a length of 10 and an offset of 20.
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
        // The offset keeps the source in step with the clipped start: a row placed at column -5
        // begins with its sixth pixel at column 0.
        std::memcpy(out, pixels + offset, static_cast<size_t>(n));
    });
}

void ScreenDrawing::copyRow(int64_t y, int64_t left, int64_t count, const uint32_t* pixels) {
    if (kind() != DisplayKind::truecolor || count <= 0) return;
    eachVisiblePart<uint32_t>(y, left, left + count, [pixels](uint32_t* out, int n, int64_t offset) {
        std::memcpy(out, pixels + offset, static_cast<size_t>(n) * sizeof *out);
    });
}

void ScreenDrawing::mapRows(const DeviceRect& area, const uint8_t* values, int64_t stride, const PixelTable& table) {
    if (pieces_.size() == 1) {
        const ScreenRect& piece = pieces_.front();
        // The area must match the piece exactly, so that `values` already points at the source of
        // the piece's first pixel and needs no adjustment.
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
        // With a stride of -640, a piece starting 3 rows down and 8 columns in reads from values -
        // 1920 + 8.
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
    // The row moves bypass eachVisiblePart, so the wait has to be made here, before they touch the
    // screen.
    if (!started_) keepPace();
    marked_ = true;  // the row moves mark what they change
    MapWholeRows(screen_, top, bottom, values, stride, table);
}

void ScreenDrawing::glyphRow(int64_t y, int64_t left, int64_t count, const uint8_t* mask, uint32_t pixel) {
    if (count <= 0) return;
    auto blit = [mask, pixel](auto* out, int n, int64_t offset) {
        for (int i = 0; i < n; ++i) {
            const int64_t bit = offset + i;
            // Bits are counted from the unclipped left edge: bit 10 is in byte 1 under mask 0x20.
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
    // A kind outside the enumeration gets 0, with which xorSpan leaves the pixels as they are.
    return 0;
}

void RecordTransfer(const ScreenRect& destination, bool waited) {
    // Nothing is recorded unless a trace is active. The tick count is read here, so for
    // SetDIBitsToDevice it falls after any wait and the writes.
    if (trace::Trace* t = trace::Active())
        t->transfers.push_back(trace::TransferRecord{destination, TheBackend()->tickCount(), waited});
}

}  // namespace platform::gdi
