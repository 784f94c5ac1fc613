// The real screen's costs: presenting a refresh (index-to-colour conversion
// and upload into the streaming texture, and a step of a scroll: the ring
// turned, the new rows uploaded, the texture drawn to a window of the
// screen's size), and the saver itself under Xvfb, from its start to the
// first change on the display, the processor time it takes while it holds
// a picture and while it cycles colours, and the moving clouds' processor
// time, the saver's and the X server's, beside that of scroll_floor, a plain
// SDL2 program that scrolls as cheaply as SDL allows, on the same screen;
// the same on a headless sway (Wayland), and with nobody seeing either
// program (the monitors off under Xvfb, sway's workspace not shown).
//
// Counters (Google Benchmark's JSON with --benchmark_format=json):
//   rows_uploaded          rows converted and uploaded a scroll step
//   cpu_percent            the saver's processor time, per cent of one core
//   saver_percent, saver_server_percent, floor_percent, floor_server_percent
//                          the moving clouds and scroll_floor, each with the
//                          display server's time (X's, sway's) while it ran
//   times_the_floor        (saver + its server) / (floor + its server)
//
// The saver benchmarks need Xvfb (or sway) and the built selvane.scr beside
// this program's folder (and scroll_floor beside this program); they are
// skipped with a message when one is missing. As root the sway ones run
// sway as an ordinary user that they make (selvane-bench) and remove.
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

// Processor time that process `pid` has used so far (user and system), in
// seconds; 0 once it is gone.
double CpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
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
    double cpuSeconds() const { return CpuSecondsOf(pid_); }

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

// The saver started by `launcher` (what comes before its path: nothing, or
// a run as another user) with `environment` beside the benchmark's own, its
// Windows directory `windir` holding `settings` (unless empty: the file is
// there already).
RunningSaver StartSaverBy(const std::vector<std::string>& launcher, const std::vector<std::string>& environment,
                          const fs::path& windir, const std::string& settings) {
    RunningSaver run;
    const std::string saver = SaverPath();
    if (saver.empty()) {
        run.problem = "selvane.scr is not built beside the benchmarks";
        return run;
    }
    if (!settings.empty()) {
        fs::create_directories(windir);
        std::ofstream(windir / "control.ini") << settings;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        run.problem = "no pipe";
        return run;
    }
    const auto start = Clock::now();
    std::vector<std::string> argv = launcher;
    argv.insert(argv.end(), {saver, "/s"});
    run.child = std::make_unique<Child>(argv, environment, fds[1]);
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

// The saver full screen on the X screen `x`, with `environment` besides.
RunningSaver StartSaver(const std::string& settings, XvfbScreen& x = Screen1080(),
                        std::vector<std::string> environment = {}) {
    static WindowsDirectory directory;
    if (!x.problem.empty()) {
        RunningSaver run;
        run.problem = x.problem;
        return run;
    }
    environment.insert(environment.end(),
                       {"DISPLAY=" + x.display, "WINDIR=" + directory.path.string(), "SELVANE_SDL_REPORT=1"});
    return StartSaverBy({}, environment, directory.path, settings);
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
CpuShares Measure(pid_t program, pid_t server) {
    std::this_thread::sleep_for(settle);
    const double programBefore = CpuSecondsOf(program), serverBefore = CpuSecondsOf(server);
    const auto from = Clock::now();
    std::this_thread::sleep_for(measured);
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    return CpuShares{100.0 * (CpuSecondsOf(program) - programBefore) / seconds,
                     100.0 * (CpuSecondsOf(server) - serverBefore) / seconds};
}

// Where the moving clouds and scroll_floor run, one after the other: an X
// screen or a sway session of the benchmark's own.
class Session {
public:
    virtual ~Session() = default;
    // Why the programs cannot run there, or empty.
    virtual std::string problem() const = 0;
    // The display server's process, whose time is counted beside each.
    virtual pid_t serverPid() const = 0;
    // scroll_floor started there, and its program's process.
    virtual std::unique_ptr<Child> startFloor(pid_t& pid) = 0;
    // The saver started there with `settings`, and its program's process.
    virtual RunningSaver startSaver(const std::string& settings, pid_t& pid) = 0;
    // From now on nobody sees what the program started next shows: the
    // monitors off, the workspace not shown. False where it cannot be.
    virtual bool hide() { return false; }
};

fs::path FloorPath() {
    std::error_code ec;
    const fs::path floor = fs::read_symlink("/proc/self/exe", ec).parent_path() / "scroll_floor";
    return fs::exists(floor) ? floor : fs::path();
}

// An Xvfb of the benchmark's size. With `monitorsOff` the saver is told
// that the monitors are off, by the tests' stand-in for the DPMS extension
// (Xvfb has none); scroll_floor does not ask.
class XSession final : public Session {
public:
    XSession(const std::string& size, bool monitorsOff) : x_(StartXvfb(size)) {
        if (!monitorsOff) return;
        monitorsOff_ = true;
#ifdef SELVANE_FAKE_DPMS
        std::ofstream(power_.path) << "on\n";
        saverEnvironment_ = {std::string("LD_PRELOAD=") + SELVANE_FAKE_DPMS,
                             "SELVANE_FAKE_DPMS=" + power_.path.string()};
#else
        problem_ = "the stand-in for the DPMS extension (tests/support/fake_dpms.cpp) is not built";
#endif
    }
    std::string problem() const override { return !x_.problem.empty() ? x_.problem : problem_; }
    pid_t serverPid() const override { return x_.server->pid(); }
    std::unique_ptr<Child> startFloor(pid_t& pid) override {
        const int quiet = open("/dev/null", O_WRONLY);
        auto floor = std::make_unique<Child>(std::vector<std::string>{FloorPath().string()},
                                             std::vector<std::string>{"DISPLAY=" + x_.display}, quiet);
        if (quiet >= 0) close(quiet);
        pid = floor->pid();
        return floor;
    }
    RunningSaver startSaver(const std::string& settings, pid_t& pid) override {
        RunningSaver run = StartSaver(settings, x_, saverEnvironment_);
        pid = run.child ? run.child->pid() : 0;
        // Off once the saver has shown its first change.
        if (monitorsOff_) std::ofstream(power_.path) << "off\n";
        return run;
    }

private:
    XvfbScreen x_;
    bool monitorsOff_ = false;
    std::string problem_;
    struct PowerFile {
        fs::path path = fs::temp_directory_path() / ("selvane-bench-power-" + std::to_string(getpid()));
        ~PowerFile() {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } power_;
    std::vector<std::string> saverEnvironment_;
};

// Runs a program to its end; whether it succeeded.
bool Run(const std::vector<std::string>& argv) {
    const int quiet = open("/dev/null", O_WRONLY);
    std::vector<char*> args;
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    if (quiet >= 0) close(quiet);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The process running `exe` whose environment holds `variable`; 0 when none
// does (yet).
pid_t FindProcess(const fs::path& exe, const std::string& variable) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) != fs::weakly_canonical(exe) || linkError) continue;
        std::ifstream in(entry.path() / "environ");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream variables(text);
        for (std::string v; std::getline(variables, v, '\0');)
            if (v == variable) return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

// Waits up to 10 s for FindProcess to find it.
pid_t AwaitProcess(const fs::path& exe, const std::string& variable) {
    for (int i = 0; i < 200; ++i) {
        if (const pid_t pid = FindProcess(exe, variable)) return pid;
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

// A headless sway of one output of the benchmark's size, drawing with
// pixman, as the tests start it. sway refuses to run as root: as root the
// benchmark makes an ordinary user for it, removed at the end.
class SwaySession final : public Session {
public:
    explicit SwaySession(const std::string& size) {
        for (const char* tool : {"/usr/bin/sway", "/usr/bin/swaymsg"})
            if (!fs::exists(tool)) {
                problem_ = "sway is not installed (Debian package sway)";
                return;
            }
        if (geteuid() == 0) {
            if (!Run({"id", "-u", user_})) {
                if (!Run({"useradd", "--no-create-home", "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin",
                          user_})) {
                    problem_ = "sway refuses root, and no user could be made for it";
                    return;
                }
                madeUser_ = true;
            }
            launcher_ = {"runuser", "-u", user_, "--"};
        }
        fs::create_directories(run_);
        fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(run_, fs::perms::owner_all);
        std::ofstream(work_ / "sway.conf") << "output HEADLESS-1 resolution " << size << " position 0 0\n";
        giveToUser(work_);
        giveToUser(run_);
        const int quiet = open("/dev/null", O_WRONLY);
        sway_ = std::make_unique<Child>(inSession({"/usr/bin/sway", "-c", (work_ / "sway.conf").string()},
                                                  {"WLR_BACKENDS=headless", "WLR_HEADLESS_OUTPUTS=1",
                                                   "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"}),
                                        std::vector<std::string>{}, quiet);
        if (quiet >= 0) close(quiet);
        swayPid_ = AwaitProcess("/usr/bin/sway", "XDG_RUNTIME_DIR=" + run_.string());
        for (int i = 0; i < 200 && !fs::exists(run_ / "wayland-1"); ++i) std::this_thread::sleep_for(50ms);
        if (!swayPid_ || !fs::exists(run_ / "wayland-1")) problem_ = "sway did not start";
    }
    ~SwaySession() override {
        sway_.reset();
        std::error_code ec;
        fs::remove_all(work_, ec);
        if (madeUser_) Run({"userdel", user_});
    }
    std::string problem() const override { return problem_; }
    pid_t serverPid() const override { return swayPid_; }
    std::unique_ptr<Child> startFloor(pid_t& pid) override {
        showWorkspace("1");
        const int quiet = open("/dev/null", O_WRONLY);
        auto floor = std::make_unique<Child>(inSession({FloorPath().string()}, {"SELVANE_BENCH=floor"}),
                                             std::vector<std::string>{}, quiet);
        if (quiet >= 0) close(quiet);
        pid = AwaitProcess(FloorPath(), "SELVANE_BENCH=floor");
        // Its window is mapped once it has drawn.
        std::this_thread::sleep_for(1s);
        showWorkspace("9");
        return floor;
    }
    RunningSaver startSaver(const std::string& settings, pid_t& pid) override {
        showWorkspace("1");
        const fs::path windir = work_ / ("windows-" + std::to_string(++savers_));
        fs::create_directories(windir);
        std::ofstream(windir / "control.ini") << settings;
        giveToUser(windir);
        giveToUser(windir / "control.ini");
        std::vector<std::string> launcher = inSession({}, {"WINDIR=" + windir.string(), "SELVANE_SDL_REPORT=1"});
        RunningSaver run = StartSaverBy(launcher, {}, windir, "");
        pid = AwaitProcess(SaverPath(), "WINDIR=" + windir.string());
        showWorkspace("9");
        return run;
    }
    bool hide() override {
        hidden_ = true;
        return true;
    }

private:
    std::vector<std::string> inSession(std::vector<std::string> argv, const std::vector<std::string>& environment) {
        std::vector<std::string> full = launcher_;
        full.insert(full.end(), {"env", "-i", "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + run_.string(),
                                 "WAYLAND_DISPLAY=wayland-1"});
        full.insert(full.end(), environment.begin(), environment.end());
        full.insert(full.end(), argv.begin(), argv.end());
        return full;
    }
    void giveToUser(const fs::path& path) const {
        if (!launcher_.empty()) Run({"chown", user_, path.string()});
    }
    // While nobody is to see the programs, each starts on workspace 1, and
    // once it has drawn sway shows another one.
    void showWorkspace(const char* number) {
        if (!hidden_) return;
        std::string socket;
        for (const auto& entry : fs::directory_iterator(run_))
            if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) socket = entry.path().string();
        Run(inSession({"swaymsg", std::string("workspace ") + number}, {"SWAYSOCK=" + socket}));
    }

    std::string user_ = "selvane-bench";
    bool madeUser_ = false;
    std::vector<std::string> launcher_;
    fs::path work_ = fs::temp_directory_path() / ("selvane-bench-sway-" + std::to_string(getpid()));
    fs::path run_ = work_ / "run";
    std::unique_ptr<Child> sway_;
    pid_t swayPid_ = 0;
    std::string problem_;
    int savers_ = 0;
    bool hidden_ = false;
};

// scroll_floor, then the moving clouds, in `session`; each program's time
// and the display server's beside it.
void BesideTheFloor(benchmark::State& state, Session& session) {
    if (FloorPath().empty()) {
        state.SkipWithError("scroll_floor is not built beside the benchmark");
        return;
    }
    if (!session.problem().empty()) {
        state.SkipWithError(session.problem().c_str());
        return;
    }
    for (auto _ : state) {
        pid_t floorPid = 0, saverPid = 0;
        auto floor = session.startFloor(floorPid);
        const CpuShares floorShares = Measure(floorPid, session.serverPid());
        floor.reset();
        RunningSaver run = session.startSaver(moving, saverPid);
        if (!run.problem.empty() || !saverPid) {
            state.SkipWithError(run.problem.empty() ? "the saver's process was not found" : run.problem.c_str());
            return;
        }
        const CpuShares saverShares = Measure(saverPid, session.serverPid());
        state.counters["saver_percent"] = saverShares.program;
        state.counters["saver_server_percent"] = saverShares.server;
        state.counters["floor_percent"] = floorShares.program;
        state.counters["floor_server_percent"] = floorShares.server;
        state.counters["times_the_floor"] = (saverShares.program + saverShares.server) /
                                            (floorShares.program + floorShares.server);
        state.SetIterationTime(2 * std::chrono::duration<double>(measured).count());
    }
}

std::string SizeOf(const benchmark::State& state) {
    return std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
}

// The moving clouds full screen on an X screen of the benchmark's size
// (Xvfb, SDL's software renderer, no graphics card), and before them on the
// same screen scroll_floor alone; each with the X server's time meanwhile.
void BM_MovingCloudsBesideTheFloor(benchmark::State& state) {
    XSession session(SizeOf(state), false);
    BesideTheFloor(state, session);
}
BENCHMARK(BM_MovingCloudsBesideTheFloor)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Args({11520, 2160})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The same on Wayland: a headless sway, where SDL draws with Mesa's OpenGL
// in software (a Wayland window has no pixels for SDL's own renderer).
void BM_MovingCloudsBesideTheFloorOnSway(benchmark::State& state) {
    SwaySession session(SizeOf(state));
    BesideTheFloor(state, session);
}
BENCHMARK(BM_MovingCloudsBesideTheFloorOnSway)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Nobody sees either program: on X the monitors are off (which only the
// saver asks), on sway the workspace they are on is not shown (no frame
// callbacks, as for an output powered down). The floor draws on; the saver
// holds its picture.
void BM_MonitorsOffBesideTheFloor(benchmark::State& state) {
    XSession session(SizeOf(state), true);
    BesideTheFloor(state, session);
}
void BM_NobodySeesBesideTheFloorOnSway(benchmark::State& state) {
    SwaySession session(SizeOf(state));
    session.hide();
    BesideTheFloor(state, session);
}
BENCHMARK(BM_MonitorsOffBesideTheFloor)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_NobodySeesBesideTheFloorOnSway)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
