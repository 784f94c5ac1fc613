// Index-to-colour conversion. This is the one per-pixel loop of a refresh:
// at 3840 x 2160 a refresh after a palette change converts eight million
// pixels, so the loop is a plain table lookup, unrolled, and large screens
// are split over a few threads.
#include "backend/sdl/convert.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace platform::sdl {

namespace {

// Below this many pixels a thread costs more to start than it saves.
constexpr size_t pixelsPerThread = 1u << 20;
constexpr unsigned maxThreads = 4;

void ConvertIndexRow(const uint8_t* in, uint32_t* out, int width, const ColourTable& table) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        out[x + 0] = table[in[x + 0]];
        out[x + 1] = table[in[x + 1]];
        out[x + 2] = table[in[x + 2]];
        out[x + 3] = table[in[x + 3]];
        out[x + 4] = table[in[x + 4]];
        out[x + 5] = table[in[x + 5]];
        out[x + 6] = table[in[x + 6]];
        out[x + 7] = table[in[x + 7]];
    }
    for (; x < width; ++x) out[x] = table[in[x]];
}

void ConvertBand(const Screen& screen, const ColourTable& table, int left, int width, int top, int first, int last,
                 uint32_t* out, size_t pitch) {
    for (int y = first; y < last; ++y) {
        uint32_t* row = out + static_cast<size_t>(y - top) * pitch;
        if (screen.kind() == DisplayKind::truecolor)
            std::memcpy(row, screen.rgbRow(y) + left, static_cast<size_t>(width) * sizeof(uint32_t));
        else
            ConvertIndexRow(screen.indexRow(y) + left, row, width, table);
    }
}

}  // namespace

void MakeColourTable(const Screen& screen, ColourTable& table) {
    const auto& palette = screen.systemPalette();
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (uint32_t(palette[i].red) << 16) | (uint32_t(palette[i].green) << 8) | palette[i].blue;
}

void ConvertRows(const Screen& screen, const ColourTable& table, int top, int bottom, uint32_t* out, size_t pitch) {
    ConvertRect(screen, table, ScreenRect{0, top, screen.width(), bottom}, out, pitch);
}

void ConvertRect(const Screen& screen, const ColourTable& table, const ScreenRect& rect, uint32_t* out, size_t pitch) {
    const int top = rect.top;
    const int first = std::max(top, 0);
    const int last = std::min(rect.bottom, screen.height());
    // Columns outside the screen are left alone too: `out` starts at the
    // rectangle's left column.
    const int left = std::max(rect.left, 0);
    const int width = std::min(rect.right, screen.width()) - left;
    if (first >= last || width <= 0) return;
    out += left - rect.left;
    const size_t pixels = static_cast<size_t>(last - first) * width;
    const unsigned threads = static_cast<unsigned>(
        std::min<size_t>({pixels / pixelsPerThread, maxThreads, std::max(1u, std::thread::hardware_concurrency())}));
    if (threads <= 1) {
        ConvertBand(screen, table, left, width, top, first, last, out, pitch);
        return;
    }
    // Each thread takes its own band of whole rows, so none writes where
    // another does.
    std::vector<std::jthread> workers;
    const int rows = last - first;
    int start = first;
    for (unsigned t = 0; t < threads; ++t) {
        const int end = first + static_cast<int>(static_cast<int64_t>(rows) * (t + 1) / threads);
        if (t + 1 == threads) {
            ConvertBand(screen, table, left, width, top, start, end, out, pitch);
        } else {
            workers.emplace_back([&screen, &table, left, width, top, start, end, out, pitch] {
                ConvertBand(screen, table, left, width, top, start, end, out, pitch);
            });
        }
        start = end;
    }
}

}  // namespace platform::sdl
