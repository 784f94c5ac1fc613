// The cost of one full-screen transfer of a frame to a palette256 display,
// as the moving clouds make one at every refresh. Two colour tables: the
// index table that maps every value to itself (the saver's usual one), and
// a table that moves every value, which must convert pixel by pixel. And
// the same frame through a table of colours to a true-colour display. The
// same frame again and again is a paint of a picture that stands (the rows
// are compared, none is written); a frame 8 rows further down a strip each
// time is a step of the moving clouds (the rows are compared and moved, 8
// new ones written).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <windows.h>

#include "backend/backend.h"
#include "gdi/dc.h"
#include "tests/support/fake_backend.h"

namespace {

// A display that refreshes at once, so that only the transfer is measured.
std::unique_ptr<platform::Backend> InstantDisplay(platform::DisplayKind kind, int width, int height) {
    return std::make_unique<test_support::FakeBackend>(
        test_support::FakeDisplay{.kind = kind, .width = width, .height = height});
}

enum class Table { identity, mapped, colours };
constexpr int scrollRows = 8;

void FullScreenTransfer(benchmark::State& state, Table table, bool scroll = false) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto kind = table == Table::colours ? platform::DisplayKind::truecolor : platform::DisplayKind::palette256;
    platform::InstallBackend(InstantDisplay(kind, width, height));
    platform::gdi::Reset();
    const HDC dc = platform::gdi::CreateDeviceContext({});

    // The saver's palette: the static colours named, 236 entries reserved.
    std::vector<uint8_t> block(4 + 4 * 256);
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = 256;
    for (int k = 0; k < 256; ++k) {
        const bool system = k < 10 || k > 245;
        log->palPalEntry[k] = PALETTEENTRY{static_cast<BYTE>(k), static_cast<BYTE>(255 - k), 40,
                                           static_cast<BYTE>(system ? PC_EXPLICIT : PC_RESERVED)};
        if (system) log->palPalEntry[k].peGreen = 0;
    }
    SelectPalette(dc, CreatePalette(log), FALSE);
    RealizePalette(dc);

    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int v = 0; v < 256; ++v) {
        if (table == Table::colours) {
            const RGBQUAD colour{static_cast<BYTE>(v), 40, static_cast<BYTE>(255 - v), 0};
            std::memcpy(&info[sizeof(BITMAPINFOHEADER) + 4 * v], &colour, sizeof colour);
        } else {
            const WORD logical = static_cast<WORD>(table == Table::identity ? v : 10 + (v * 7) % 236);
            std::memcpy(&info[sizeof(BITMAPINFOHEADER) + 2 * v], &logical, sizeof logical);
        }
    }
    const UINT use = table == Table::colours ? DIB_RGB_COLORS : DIB_PAL_COLORS;
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t(3);
    // A strip of two frames for the scroll: from its top frame down to its
    // bottom one, then from the top again.
    const int lines = scroll ? 2 * height : height;
    std::vector<uint8_t> frame(stride * lines);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(10 + (i * 31 + i / stride * 7) % 236);

    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
    int line = lines - height;
    for (auto _ : state) {
        SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, static_cast<UINT>(height), &frame[line * stride], bmi, use);
        benchmark::ClobberMemory();
        if (scroll) line = line >= scrollRows ? line - scrollRows : lines - height;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height);
    platform::gdi::Reset();
    platform::InstallBackend(nullptr);
}

void BM_FullScreenTransferIdentityTable(benchmark::State& state) { FullScreenTransfer(state, Table::identity); }
void BM_FullScreenTransferMappedTable(benchmark::State& state) { FullScreenTransfer(state, Table::mapped); }
void BM_FullScreenTransferTrueColour(benchmark::State& state) { FullScreenTransfer(state, Table::colours); }
void BM_ScrollStepTransferIdentityTable(benchmark::State& state) { FullScreenTransfer(state, Table::identity, true); }
void BM_ScrollStepTransferTrueColour(benchmark::State& state) { FullScreenTransfer(state, Table::colours, true); }

BENCHMARK(BM_FullScreenTransferIdentityTable)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenTransferMappedTable)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenTransferTrueColour)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStepTransferIdentityTable)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Args({11520, 2160})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStepTransferTrueColour)->Args({3840, 2160})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
