// The moving clouds, step by step in real time: the saver window runs its
// cycle on a headless screen (the step that makes the next picture, then
// the scroll steps, each one or two transfers to the screen), and every
// dispatched step is timed with the host's clock. A headless run's own
// clock is virtual and cannot tell a dropped refresh, so the count is made
// here: a step that takes longer than one refresh of a 60 Hz display keeps
// the screen still for floor(duration / refresh) refreshes.
//
// Counters (Google Benchmark's JSON with --benchmark_format=json):
//   longest_step_ms      the longest step of the run
//   longest_scroll_ms    the longest scroll step
//   picture_step_ms      the longest step that made a picture
//   later_picture_ms     the same without the first, the only one whose
//                        picture was not made during the scroll before it
//   missed_refreshes     refreshes missed over the steps of the run
//   steps                steps timed
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "tests/saver/saver_driver.h"
#include "selvane.h"

namespace {

constexpr double kRefreshMs = 1000.0 / 60.0;
constexpr int kSteps = 10000;
constexpr int kPictureSteps = 4;  // pictures brought in per PictureStep run

// The headless screen of the benchmark's width, height and display kind.
platform::HeadlessOptions ScreenOf(const benchmark::State& state) {
    return saver_test::Screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<platform::DisplayKind>(state.range(2)));
}

// The saver window with moving clouds, its first picture drawn.
bool StartMovingClouds(saver_test::SaverDriver& saver, benchmark::State& state) {
    saver_test::WriteControlIni("[ScreenSaver.Selvane]\nSpecialEffects=1\n");
    if (saver.Create() != 0 && saver.RunUntil(WM_SAVER_DRAW)) return true;
    state.SkipWithError("no saver window");
    return false;
}

void MovingCloudSteps(benchmark::State& state) {
    const auto kind = static_cast<platform::DisplayKind>(state.range(2));
    const int steps = static_cast<int>(state.range(3));
    double longest = 0, longestScroll = 0, longestPicture = 0, longestLater = 0;
    int pictures = 0;
    long missed = 0;
    for (auto _ : state) {
        saver_test::SaverDriver saver(ScreenOf(state));
        if (!StartMovingClouds(saver, state)) return;
        // The first picture's paints, then the cycle.
        for (int done = 0; done < steps;) {
            MSG msg;
            if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
                state.SkipWithError("the cycle stopped");
                return;
            }
            const auto start = std::chrono::steady_clock::now();
            if (!saver.Step()) break;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (msg.message != WM_SAVER_SCROLLNEXT && msg.message != WM_SAVER_SCROLLSTEP) continue;
            done++;
            longest = std::max(longest, ms);
            if (msg.message == WM_SAVER_SCROLLNEXT) {
                longestPicture = std::max(longestPicture, ms);
                if (pictures++ > 0) longestLater = std::max(longestLater, ms);
            } else
                longestScroll = std::max(longestScroll, ms);
            missed += static_cast<long>(ms / kRefreshMs);
        }
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["longest_scroll_ms"] = longestScroll;
    state.counters["picture_step_ms"] = longestPicture;
    state.counters["later_picture_ms"] = longestLater;
    state.counters["missed_refreshes"] = static_cast<double>(missed);
    state.counters["steps"] = steps;
    state.SetLabel(platform::DisplayKindName(kind));
}

// The step that brings in the next picture, at the sizes of the run above:
// after the first it only finishes a picture made during the scroll before.
// Each iteration scrolls a whole picture untimed, so the count is fixed:
// left to the library, it would run until the timed steps add up to half a
// second, thousands of pictures.
void PictureStep(benchmark::State& state) {
    const auto kind = static_cast<platform::DisplayKind>(state.range(2));
    saver_test::SaverDriver saver(ScreenOf(state));
    if (!StartMovingClouds(saver, state)) return;
    double longest = 0;
    for (auto _ : state) {
        // Everything up to the next picture's step, untimed.
        state.PauseTiming();
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && msg.message != WM_SAVER_SCROLLNEXT) saver.Step();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        saver.Step();
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["refresh_ms"] = kRefreshMs;
    state.SetLabel(platform::DisplayKindName(kind));
}

constexpr int kPalette = static_cast<int>(platform::DisplayKind::palette256);
constexpr int kTrue = static_cast<int>(platform::DisplayKind::truecolor);

}  // namespace

BENCHMARK(PictureStep)
    ->ArgNames({"width", "height", "display"})
    ->Args({1920, 1080, kPalette})
    ->Args({3840, 2160, kPalette})
    ->Args({3840, 2160, kTrue})
    ->Iterations(kPictureSteps)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(MovingCloudSteps)
    ->ArgNames({"width", "height", "display", "steps"})
    ->Args({3840, 2160, kPalette, kSteps})
    ->Args({3840, 2160, kTrue, kSteps})
    // A wall of three 4K monitors side by side.
    ->Args({11520, 2160, kPalette, kSteps})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
