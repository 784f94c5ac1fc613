// The cost of one cloud picture per pixel, in progressive mode (a new
// picture on a cleared frame) and in continue mode (the moving clouds' next
// frame, whose top row carries over). There is no window: the pump finds an
// empty queue and the invalidations go nowhere, so what is measured is the
// generator. The frame is cleared outside the timing, as the saver clears it
// before a draw.
// The frame memory is a global block, as the saver has it.
//
// Counters (Google Benchmark's JSON with --benchmark_format=json):
//   time_per_pixel   seconds per pixel, from the benchmark's own timing
//   ns_per_pixel     nanoseconds per pixel, timed around the drawing alone
//   picture_ms       milliseconds per picture, the same timing
#include <benchmark/benchmark.h>

#include <crt.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "clouds/clouds.h"
#include "display/display.h"
#include "kernel/kernel_controls.h"
#include "settings/settings.h"
#include "tests/support/fake_backend.h"
#include "user/user_controls.h"

namespace {

constexpr int16_t kFirst = 10;  // a 256-entry palette leaves 236 entries from 10 on
constexpr uint16_t kCount = 236;

// A display with nothing to report, whose waits end at once.
std::unique_ptr<platform::Backend> IdleDisplay() {
    return std::make_unique<test_support::FakeBackend>(
        test_support::FakeDisplay{.width = 16, .height = 16, .wallClock = 1700000000000});
}

void CloudPicture(benchmark::State& state, BOOL progressive) {
    const int16_t width = static_cast<int16_t>(state.range(0));
    const int16_t height = static_cast<int16_t>(state.range(1));
    platform::InstallBackend(IdleDisplay());
    platform::user::Reset();
    platform::kernel::Reset();

    const DWORD rowBytes = (static_cast<DWORD>(width) + 3) & ~3u;
    const size_t frameBytes = static_cast<size_t>(rowBytes) * height;
    const HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<DWORD>(frameBytes));
    BYTE* frame = static_cast<BYTE*>(GlobalLock(block));
    if (frame == nullptr) {
        state.SkipWithError("no frame memory");
        return;
    }
    std::memset(frame, kFirst, frameBytes);

    DisplayState.ScreenWidth = width;
    DisplayState.ScreenHeight = height;
    DisplayState.RowBytes = rowBytes;
    DisplayState.FirstUsable = kFirst;
    DisplayState.UsableCount = kCount;
    DisplayState.FrameBufferHandle = block;
    DisplayState.FrameBuffer = frame;
    DisplayState.CurrentFrame = 0;
    DisplayState.StopFlag = FALSE;
    SaverSettings.Granularity = static_cast<WORD>(state.range(2));
    CloudGenerator.needsSeed = FALSE;
    srand(1);

    // Continue mode starts from the bottom row of a picture before it.
    DrawCloudPicture(0, 0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1), TRUE);
    std::vector<BYTE> carried(frame, frame + width);
    BYTE* topRow = frame + static_cast<size_t>(height - 1) * rowBytes;

    double drawingNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(frame, kFirst, frameBytes);
        if (!progressive) std::memcpy(topRow, carried.data(), carried.size());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        DrawCloudPicture(0, 0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1), progressive);
        benchmark::DoNotOptimize(frame);
        benchmark::ClobberMemory();
        drawingNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    const double pixels = static_cast<double>(width) * height;
    state.counters["time_per_pixel"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
    // The same in plain nanoseconds, timed around the drawing alone (the
    // clock of the host, real time), for scripts that compare runs.
    state.counters["ns_per_pixel"] = benchmark::Counter(drawingNs / pixels, benchmark::Counter::kAvgIterations);
    state.counters["picture_ms"] = benchmark::Counter(drawingNs / 1e6, benchmark::Counter::kAvgIterations);

    DisplayState.FrameBuffer = nullptr;
    DisplayState.FrameBufferHandle = 0;
    GlobalUnlock(block);
    GlobalFree(block);
    platform::InstallBackend(nullptr);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "granularity"});
    b->Args({160, 120, 10});
    b->Args({640, 480, 10});
    b->Args({1920, 1080, 10});
    b->Args({1920, 1080, 100});
    b->Args({3840, 2160, 10});
    b->Args({3840, 2160, 100});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(CloudPicture, progressive, TRUE)->Apply(Sizes);
BENCHMARK_CAPTURE(CloudPicture, continue, FALSE)->Apply(Sizes);

BENCHMARK_MAIN();
