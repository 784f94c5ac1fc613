// The whole way from nothing to a picture on disk: a saver window on a
// headless 1920 x 1080 screen makes its first picture (the window, the
// colours, the progressive draw and the paints it brings), and the screen is
// written as PNG by the headless backend's writer. Counters: the two parts
// and the whole per pixel.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "backend/headless/png_capture.h"
#include "tests/saver/saver_driver.h"

namespace {

void PictureToPng(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto kind = static_cast<platform::DisplayKind>(state.range(2));
    const std::string path = (std::filesystem::temp_directory_path() / "selvane_picture_png_bench.png").string();
    double pictureMs = 0, pngMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        saver_test::SaverDriver saver(saver_test::Screen(width, height, kind));
        saver_test::WriteControlIni("[ScreenSaver.Selvane]\n");
        if (saver.Create() == 0 || !saver.RunUntil(WM_SAVER_DRAW)) {
            state.SkipWithError("no saver window");
            return;
        }
        MSG msg;
        while (PeekMessage(&msg, saver.window(), WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&msg);
        const auto drawn = std::chrono::steady_clock::now();
        std::string error;
        if (!platform::WriteScreenPng(saver.backend().screen(), path, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto written = std::chrono::steady_clock::now();
        pictureMs += std::chrono::duration<double, std::milli>(drawn - start).count();
        pngMs += std::chrono::duration<double, std::milli>(written - drawn).count();
    }
    std::filesystem::remove(path);
    const double n = static_cast<double>(state.iterations());
    state.counters["picture_ms"] = pictureMs / n;
    state.counters["png_ms"] = pngMs / n;
    state.counters["time_per_pixel"] = benchmark::Counter(static_cast<double>(width) * height,
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    state.SetLabel(platform::DisplayKindName(kind));
}

}  // namespace

BENCHMARK(PictureToPng)
    ->ArgNames({"width", "height", "display"})
    ->Args({1920, 1080, static_cast<int>(platform::DisplayKind::palette256)})
    ->Args({1920, 1080, static_cast<int>(platform::DisplayKind::truecolor)})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
