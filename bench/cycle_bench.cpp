// Colour cycling: one step on a 256-entry hardware palette (the band moved
// in the palette block and animated, no transfer), and the time from a step
// to the recoloured screen, on every display kind.
#include <benchmark/benchmark.h>

#include <scrnsave.h>

#include <memory>
#include <vector>

#include "backend/headless/headless.h"
#include "clouds/clouds.h"
#include "colour/colours.h"
#include "colour/cycle.h"
#include "display/display.h"
#include "settings/settings.h"
#include "start/start.h"

namespace {

// A saver window with its first picture drawn, colours ready to cycle.
HWND SaverWithPicture(int width, int height, platform::DisplayKind kind, platform::HeadlessBackend*& headless) {
    platform::HeadlessOptions options;
    options.width = width;
    options.height = height;
    options.display = kind;
    options.startTimeMs = 1700000000123;
    auto backend = std::make_unique<platform::HeadlessBackend>(options);
    headless = backend.get();
    platform::InstallBackend(std::move(backend));
    platform::ResetPlatform();
    platform::UseModuleResources(&ProgramResources);
    hMainInstance = platform::ProgramInstance;
    LoadString(hMainInstance, IDS_SECTION_NAME, SectionName, sizeof SectionName);
    ResetSettings();
    ResetPaletteSets();
    ResetDisplayState();
    CloudGenerator.needsSeed = TRUE;

    WNDCLASS wc{};
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.hInstance = hMainInstance;
    wc.lpszClassName = "WindowsScreenSaverClass";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0,
                                 hMainInstance, nullptr);
    // The first draw, then every paint it leaves.
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        DispatchMessage(&msg);
        if (msg.message == WM_SAVER_DRAW) break;
    }
    while (PeekMessage(&msg, window, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
    return window;
}

void CyclingStepOnAHardwarePalette(benchmark::State& state) {
    platform::HeadlessBackend* headless = nullptr;
    HWND window = SaverWithPicture(64, 48, platform::DisplayKind::palette256, headless);
    for (auto _ : state) RotateBand(window);
    state.counters["bytesMoved"] = (DisplayState.UsableCount - 1) * sizeof(PALETTEENTRY);
    DestroyWindow(window);
}
BENCHMARK(CyclingStepOnAHardwarePalette);

// A step and what the display then shows: on palette256 the animated
// palette applied to the screen's indexes; elsewhere the paint that the
// rotated colour table brings.
void StepToRecolouredScreen(benchmark::State& state) {
    const auto kind = static_cast<platform::DisplayKind>(state.range(2));
    platform::HeadlessBackend* headless = nullptr;
    HWND window = SaverWithPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), kind, headless);
    std::vector<uint32_t> shown;
    MSG msg;
    for (auto _ : state) {
        RotateBand(window);
        if (!DisplayState.HardwarePalette) {
            // The repaint, without waiting for the virtual display.
            headless->screen().refreshed();
            while (PeekMessage(&msg, window, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
        }
        headless->screen().toRgb(shown);
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetLabel(platform::DisplayKindName(kind));
    DestroyWindow(window);
}
BENCHMARK(StepToRecolouredScreen)
    ->Args({1920, 1080, static_cast<int>(platform::DisplayKind::palette256)})
    ->Args({3840, 2160, static_cast<int>(platform::DisplayKind::palette256)})
    ->Args({1920, 1080, static_cast<int>(platform::DisplayKind::truecolor)})
    ->Args({3840, 2160, static_cast<int>(platform::DisplayKind::truecolor)})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
