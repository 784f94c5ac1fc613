// The real screen's costs: presenting a refresh (index-to-colour conversion
// and upload into the streaming texture, and a step of a scroll: the ring
// turned, the new rows uploaded, the texture drawn to a window of the
// screen's size), and the saver itself under Xvfb, from its start to the
// first change on the display, the processor time it takes while it holds
// a picture and while it cycles colours, and the moving clouds' processor
// time, the saver's and the X server's, beside that of scroll_floor, a plain
// SDL2 program that scrolls as cheaply as SDL allows, on the same screen.
//
// Counters (Google Benchmark's JSON with --benchmark_format=json):
//   rows_uploaded          rows converted and uploaded a scroll step
//   cpu_percent            the saver's processor time, per cent of one core
//   saver_percent, saver_server_percent, floor_percent, floor_server_percent
//                          the moving clouds and scroll_floor, each with the
//                          X server's time while it ran
//   times_the_floor        (saver + its server) / (floor + its server)
//
// The saver benchmarks need Xvfb and the built selvane.scr beside this
// program's folder (and scroll_floor beside this program); they are skipped
// with a message when either is missing.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/screen.h"
#include "backend/sdl/convert.h"
#include "backend/sdl/presenter.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// ------------------------------------------------------ presenting a refresh

// A screen of noise, so that no run of equal pixels helps the conversion.
std::unique_ptr<platform::Screen> NoiseScreen(platform::DisplayKind kind, int width, int height) {
    auto screen = std::make_unique<platform::Screen>(kind, width, height);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        if (kind == platform::DisplayKind::truecolor) {
            for (int x = 0; x < width; ++x) screen->rgbRow(y)[x] = random() & 0xFFFFFFu;
        } else {
            for (int x = 0; x < width; ++x) screen->indexRow(y)[x] = static_cast<uint8_t>(random());
        }
    }
    return screen;
}

// A presenter of a width x height screen on SDL's software renderer on the
// dummy video driver, in a window of windowWidth x windowHeight, for the
// life of a benchmark; none, with the benchmark skipped, when SDL cannot
// make one.
class DummyPresenter {
public:
    DummyPresenter(benchmark::State& state, int width, int height, int windowWidth, int windowHeight) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        open_ = true;
        window_ = SDL_CreateWindow("bench", 0, 0, windowWidth, windowHeight, 0);
        renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        std::string error;
        presenter_ = renderer_ ? platform::sdl::Presenter::Create(renderer_, width, height, error) : nullptr;
        if (!presenter_) state.SkipWithError(error.empty() ? SDL_GetError() : error.c_str());
    }
    ~DummyPresenter() {
        presenter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (open_) SDL_Quit();
    }
    DummyPresenter(const DummyPresenter&) = delete;
    DummyPresenter& operator=(const DummyPresenter&) = delete;

    platform::sdl::Presenter* get() const { return presenter_.get(); }

private:
    bool open_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<platform::sdl::Presenter> presenter_;
};

// SDL's software renderer on the dummy video driver: the upload is the
// conversion into the texture's own memory, as it is on the real screen
// under Xvfb.
void BM_PresentPaletteChange(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    DummyPresenter made(state, width, height, 64, 64);
    if (platform::sdl::Presenter* presenter = made.get()) {
        auto screen = NoiseScreen(platform::DisplayKind::palette256, width, height);
        uint8_t level = 0;
        for (auto _ : state) {
            // A colour-cycling step: one entry changes, every pixel is
            // converted again.
            screen->setSystemEntry(100, platform::Rgb{++level, 0, 0});
            presenter->upload(*screen);
            screen->refreshed();
        }
        state.SetItemsProcessed(state.iterations() * width * height);
    }
}
BENCHMARK(BM_PresentPaletteChange)->Args({3840, 2160})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The conversion alone, into plain memory.
void BM_ConvertRows(benchmark::State& state) {
    const auto kind = static_cast<platform::DisplayKind>(state.range(0));
    const int width = 3840, height = 2160;
    auto screen = NoiseScreen(kind, width, height);
    platform::sdl::ColourTable table;
    platform::sdl::MakeColourTable(*screen, table);
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (auto _ : state) {
        platform::sdl::ConvertRows(*screen, table, 0, height, out.data(), width);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(platform::DisplayKindName(kind));
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_ConvertRows)
    ->Arg(static_cast<int>(platform::DisplayKind::palette256))
    ->Arg(static_cast<int>(platform::DisplayKind::truecolor))
    ->Unit(benchmark::kMillisecond);

// A step of the moving clouds as the presenter sees it: the screen's rows
// moved up by 8 and 8 new rows written, then the refresh: the ring turned,
// the new rows converted and uploaded, the texture drawn in two pieces to a
// window of the screen's size (SDL's software renderer, whose window on the
// dummy driver is plain memory: the X server's copy of it is not counted).
// With `whole` every row is converted and uploaded, as a refresh after a
// palette change does.
void PresentScrollSteps(benchmark::State& state, bool whole) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    constexpr int rows = 8;
    DummyPresenter made(state, width, height, width, height);
    if (platform::sdl::Presenter* presenter = made.get()) {
        auto screen = NoiseScreen(platform::DisplayKind::palette256, width, height);
        presenter->uploadAll(*screen);
        screen->refreshed();
        std::mt19937 random(11);
        double uploaded = 0;
        uint8_t level = 0;
        for (auto _ : state) {
            screen->moveRows(0, height - rows, rows);
            for (int y = height - rows; y < height; ++y)
                for (int x = 0; x < width; ++x) screen->indexRow(y)[x] = static_cast<uint8_t>(random());
            screen->markChanged(platform::ScreenRect{0, height - rows, width, height});
            if (whole) screen->setSystemEntry(100, platform::Rgb{++level, 0, 0});
            presenter->upload(*screen);
            presenter->present();
            screen->refreshed();
            uploaded += presenter->rowsUploaded();
        }
        state.counters["rows_uploaded"] = uploaded / static_cast<double>(state.iterations());
    }
}
void BM_PresentScrollStep(benchmark::State& state) { PresentScrollSteps(state, false); }
void BM_PresentScrollStepWhole(benchmark::State& state) { PresentScrollSteps(state, true); }
BENCHMARK(BM_PresentScrollStep)
    ->ArgNames({"width", "height"})
    ->Args({3840, 2160})
    ->Args({11520, 2160})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentScrollStepWhole)
    ->ArgNames({"width", "height"})
    ->Args({3840, 2160})
    ->Args({11520, 2160})
    ->Unit(benchmark::kMillisecond);

// ------------------------------------------------------ the saver under Xvfb

// A program of the benchmark's own, ended with it.
class Child {
public:
    Child(std::vector<std::string> argv, std::vector<std::string> environment, int outputFd, int passFd = -1) {
        std::vector<char*> args, env;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (char** e = environ; *e; ++e) env.push_back(*e);
        for (auto& e : environment) env.push_back(e.data());
        env.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (outputFd >= 0) {
                dup2(outputFd, STDOUT_FILENO);
                dup2(outputFd, STDERR_FILENO);
            }
            if (passFd >= 0) dup2(passFd, 3);
            execvpe(args[0], args.data(), env.data());
            _exit(127);
        }
    }
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 200 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

    // Processor time used so far (user and system), in seconds.
    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) {
                stime = std::stoull(field);
                break;
            }
        }
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }

private:
    pid_t pid_ = -1;
};

// An Xvfb of the benchmark's own.
struct XvfbScreen {
    std::unique_ptr<Child> server;
    std::string display;
    std::string problem;
};

// An X screen of `size` ("1920x1080") at 24 bits a pixel.
XvfbScreen StartXvfb(const std::string& size) {
    XvfbScreen s;
    int fds[2];
    if (pipe(fds) != 0) {
        s.problem = "no pipe";
        return s;
    }
    const int quiet = open("/dev/null", O_WRONLY);
    s.server = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", size + "x24",
                                                                "-nolisten", "tcp"},
                                       std::vector<std::string>{}, quiet, fds[1]);
    if (quiet >= 0) close(quiet);
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty())
        s.problem = "Xvfb did not start (Debian package xvfb)";
    else
        s.display = ":" + number;
    return s;
}

// One Xvfb of 1920 x 1080 for the saver benchmarks that start it.
XvfbScreen& Screen1080() {
    static XvfbScreen screen = StartXvfb("1920x1080");
    return screen;
}

std::string SaverPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    for (const fs::path& candidate :
         {self.parent_path().parent_path() / "selvane.scr", self.parent_path() / "selvane.scr"})
        if (fs::exists(candidate)) return candidate.string();
    return "";
}

// A started saver whose first change has reached the display.
struct RunningSaver {
    std::unique_ptr<Child> child;
    double startMs = 0;  // from the start of the process to the first change shown
    std::string problem;
};

// The saver's private Windows directory, gone with the benchmark.
struct WindowsDirectory {
    fs::path path = fs::temp_directory_path() / ("selvane-bench-" + std::to_string(getpid()));
    ~WindowsDirectory() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

RunningSaver StartSaver(const std::string& settings, XvfbScreen& x = Screen1080()) {
    static WindowsDirectory directory;
    RunningSaver run;
    const std::string saver = SaverPath();
    if (!x.problem.empty() || saver.empty()) {
        run.problem = !x.problem.empty() ? x.problem : "selvane.scr is not built beside the benchmarks";
        return run;
    }
    const fs::path& windir = directory.path;
    fs::create_directories(windir);
    std::ofstream(windir / "control.ini") << settings;
    int fds[2];
    if (pipe(fds) != 0) {
        run.problem = "no pipe";
        return run;
    }
    const auto start = Clock::now();
    run.child = std::make_unique<Child>(
        std::vector<std::string>{saver, "/s"},
        std::vector<std::string>{"DISPLAY=" + x.display, "WINDIR=" + windir.string(), "SELVANE_SDL_REPORT=1"}, fds[1]);
    close(fds[1]);
    std::string output;
    char buffer[256];
    pollfd p{fds[0], POLLIN, 0};
    while (output.find("first change shown") == std::string::npos && poll(&p, 1, 10000) > 0) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
    }
    run.startMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    close(fds[0]);
    if (output.find("first change shown") == std::string::npos) run.problem = "the saver showed nothing: " + output;
    return run;
}

constexpr const char* holding = "[ScreenSaver.Selvane]\nTimeOnScreen=0\nSpecialEffects=0\n";
constexpr const char* cycling = "[ScreenSaver.Selvane]\nTimeOnScreen=0\nSpecialEffects=2\nPsycheDelay=10\n";

// From the start of the process to the first painted part of the first
// picture, full screen at 1920 x 1080.
void BM_SaverStartToFirstChange(benchmark::State& state) {
    for (auto _ : state) {
        RunningSaver run = StartSaver(holding);
        if (!run.problem.empty()) {
            state.SkipWithError(run.problem.c_str());
            return;
        }
        state.SetIterationTime(run.startMs / 1000.0);
    }
}
BENCHMARK(BM_SaverStartToFirstChange)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Processor time in per cent of one core over a few seconds, once the
// first picture stands.
void MeasureCpu(benchmark::State& state, const char* settings) {
    for (auto _ : state) {
        RunningSaver run = StartSaver(settings);
        if (!run.problem.empty()) {
            state.SkipWithError(run.problem.c_str());
            return;
        }
        std::this_thread::sleep_for(3s);  // the picture grows
        const double before = run.child->cpuSeconds();
        const auto from = Clock::now();
        std::this_thread::sleep_for(5s);
        const double used = run.child->cpuSeconds() - before;
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        state.counters["cpu_percent"] = 100.0 * used / seconds;
        state.SetIterationTime(seconds);
    }
}
void BM_SaverCpuHoldingPicture(benchmark::State& state) { MeasureCpu(state, holding); }
void BM_SaverCpuCyclingColours(benchmark::State& state) { MeasureCpu(state, cycling); }
BENCHMARK(BM_SaverCpuHoldingPicture)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SaverCpuCyclingColours)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

constexpr const char* moving = "[ScreenSaver.Selvane]\nSpecialEffects=1\n";
constexpr auto settle = 3s, measured = 10s;

// A program's processor time and the X server's, in per cent of one core,
// over `measured` once it has run for `settle`.
struct CpuShares {
    double program = 0, server = 0;
};
CpuShares Measure(const Child& program, const Child& server) {
    std::this_thread::sleep_for(settle);
    const double programBefore = program.cpuSeconds(), serverBefore = server.cpuSeconds();
    const auto from = Clock::now();
    std::this_thread::sleep_for(measured);
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    return CpuShares{100.0 * (program.cpuSeconds() - programBefore) / seconds,
                     100.0 * (server.cpuSeconds() - serverBefore) / seconds};
}

// The moving clouds full screen on an X screen of the benchmark's size
// (Xvfb, SDL's software renderer, no graphics card), and before them on the
// same screen scroll_floor alone; each with the X server's time meanwhile.
void BM_MovingCloudsBesideTheFloor(benchmark::State& state) {
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    std::error_code ec;
    const fs::path floor = fs::read_symlink("/proc/self/exe", ec).parent_path() / "scroll_floor";
    if (!fs::exists(floor)) {
        state.SkipWithError("scroll_floor is not built beside the benchmark");
        return;
    }
    XvfbScreen x = StartXvfb(size);
    if (!x.problem.empty()) {
        state.SkipWithError(x.problem.c_str());
        return;
    }
    for (auto _ : state) {
        const int quiet = open("/dev/null", O_WRONLY);
        auto plain = std::make_unique<Child>(std::vector<std::string>{floor.string()},
                                             std::vector<std::string>{"DISPLAY=" + x.display}, quiet);
        if (quiet >= 0) close(quiet);
        const CpuShares floorShares = Measure(*plain, *x.server);
        plain.reset();
        RunningSaver run = StartSaver(moving, x);
        if (!run.problem.empty()) {
            state.SkipWithError(run.problem.c_str());
            return;
        }
        const CpuShares saverShares = Measure(*run.child, *x.server);
        state.counters["saver_percent"] = saverShares.program;
        state.counters["saver_server_percent"] = saverShares.server;
        state.counters["floor_percent"] = floorShares.program;
        state.counters["floor_server_percent"] = floorShares.server;
        state.counters["times_the_floor"] = (saverShares.program + saverShares.server) /
                                            (floorShares.program + floorShares.server);
        state.SetIterationTime(2 * std::chrono::duration<double>(measured).count());
    }
}
BENCHMARK(BM_MovingCloudsBesideTheFloor)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Args({11520, 2160})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
