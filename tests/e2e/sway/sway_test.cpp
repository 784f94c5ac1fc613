// The saver on Wayland desktops as people have them: a headless sway,
// restarted for each layout of outputs (two without a stated rate, two at
// one rate, two at 120 and 240 Hz, outputs of different sizes, one at
// scale 2, three outputs). Natively (Wayland) and through sway's Xwayland,
// every output shows its part of one picture, the picture of a headless run
// of the outputs' bounding box, and its refreshes keep to 60 Hz; and again
// after the outputs change while it runs. And the line the README gives for
// swayidle, read from the README and run with its own commands: the saver
// starts, and the later timeouts (swaylock's lock, the screen off through
// swaymsg) still come on time while it runs.
//
// sway refuses to run as root: as root the test runs it as an ordinary user
// that the tests share (e2e/test_user.h); as any other user it runs sway as
// itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "e2e/pictures.h"
#include "e2e/test_user.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::HaveProgram;
using test_support::RunResult;

constexpr auto startLimit = 20s;

bool Ran(const std::vector<std::string>& argv) {
    return test_support::RunProgram(argv, {.timeout = toolLimit}).succeeded();
}

// One output of sway's headless backend, HEADLESS-1, -2, ... in order.
struct Output {
    int width, height;  // its mode, in its own pixels
    int x, y;           // where it lies in the layout, in logical pixels
    int scale = 1;
    int rate = 0;  // Hz; 0: none stated, as most configurations have it

    // Where it lies in the layout and how large it is there.
    int logicalWidth() const { return width / scale; }
    int logicalHeight() const { return height / scale; }
};

struct Layout {
    const char* name;
    std::vector<Output> outputs;
};

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

Box BoundingBox(const std::vector<Output>& outputs) {
    int left = outputs.front().x, top = outputs.front().y, right = left, bottom = top;
    for (const Output& o : outputs) {
        left = std::min(left, o.x);
        top = std::min(top, o.y);
        right = std::max(right, o.x + o.logicalWidth());
        bottom = std::max(bottom, o.y + o.logicalHeight());
    }
    return Box{left, top, right - left, bottom - top};
}

std::string OutputName(size_t index) { return "HEADLESS-" + std::to_string(index + 1); }

// The part of `picture` at (x, y) of width x height, each pixel shown as
// scale x scale pixels, as an output of that scale shows it; black where
// it lies beyond the picture.
Picture Part(const Picture& picture, int x, int y, int width, int height, int scale) {
    Picture part;
    part.width = width * scale;
    part.height = height * scale;
    part.pixels.resize(static_cast<size_t>(part.width) * part.height);
    for (int row = 0; row < part.height; ++row) {
        for (int column = 0; column < part.width; ++column) {
            const int px = x + column / scale, py = y + row / scale;
            const bool inside = px >= 0 && py >= 0 && px < picture.width && py < picture.height;
            part.pixels[static_cast<size_t>(row) * part.width + column] = inside ? picture.at(px, py) : 0;
        }
    }
    return part;
}

// Pictures side by side, top-aligned, black below the shorter ones.
Picture SideBySide(const std::vector<Picture>& pictures) {
    Picture all;
    for (const Picture& p : pictures) {
        all.width += p.width;
        all.height = std::max(all.height, p.height);
    }
    all.pixels.assign(static_cast<size_t>(all.width) * all.height, 0);
    int left = 0;
    for (const Picture& p : pictures) {
        for (int y = 0; y < p.height; ++y)
            std::copy_n(p.pixels.begin() + static_cast<ptrdiff_t>(y) * p.width, p.width,
                        all.pixels.begin() + static_cast<ptrdiff_t>(y) * all.width + left);
        left += p.width;
    }
    return all;
}

// The ordinary user that sway runs as, for the whole suite, and one sway
// at a time with a layout of its own.
class Sway {
public:
    ~Sway() {
        stop();
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    // Why no sway can run, or empty once the user and the work directory
    // are there.
    std::string prepare() {
        for (const char* tool : {"sway", "grim", "Xwayland"})
            if (!HaveProgram(tool))
                return std::string(tool) + " is not installed (Debian packages sway, grim, xwayland)";
        if (geteuid() == 0) {
            if (const std::string why = user_.take(); !why.empty()) return "sway refuses root, and " + why;
            asUser_ = true;
        }
        work_ = fs::temp_directory_path() / ("selvane-sway-" + std::to_string(getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
        fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        giveToUser(work_);
        return "";
    }

    // sway with `layout` and nothing else running in it, started anew
    // unless it runs that layout already; why not, or empty once it is up.
    std::string start(const Layout& layout) {
        if (sway_ && layout_ == layout.name && sway_->running()) return "";
        stop();
        const fs::path run = work_ / "run", conf = work_ / "sway.conf", display = work_ / "display";
        std::error_code ec;
        fs::remove_all(run, ec);
        fs::remove(display, ec);
        fs::create_directories(run);
        // The user's run-time directory, private as sway wants it.
        fs::permissions(run, fs::perms::owner_all);
        giveToUser(run);
        std::ofstream config(conf);
        for (size_t i = 0; i < layout.outputs.size(); ++i) {
            const Output& o = layout.outputs[i];
            config << "output " << OutputName(i);
            if (o.rate)
                config << " mode " << o.width << "x" << o.height << "@" << o.rate << "Hz";
            else
                config << " resolution " << o.width << "x" << o.height;
            config << " position " << o.x << " " << o.y;
            if (o.scale != 1) config << " scale " << o.scale;
            config << "\n";
        }
        config << "exec sh -c 'echo \"$DISPLAY\" > " << (work_ / "display.tmp").string() << " && mv "
               << (work_ / "display.tmp").string() << " " << display.string() << "'\n";
        config.close();
        sway_ = std::make_unique<ChildProcess>(
            asUser({"env", "-i", "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + run.string(), "WLR_BACKENDS=headless",
                    "WLR_HEADLESS_OUTPUTS=" + std::to_string(layout.outputs.size()), "WLR_LIBINPUT_NO_DEVICES=1",
                    "WLR_RENDERER=pixman", "sway", "-c", conf.string()}),
            test_support::EnvironmentChanges{}, (work_ / "sway.log").string());
        layout_ = layout.name;
        const auto deadline = std::chrono::steady_clock::now() + startLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!sway_->running()) return "sway ended at its start:\n" + ReadFileBytes(work_ / "sway.log");
            if (fs::exists(display)) {
                x11Display_ = ReadFileBytes(display);
                while (!x11Display_.empty() && x11Display_.back() == '\n') x11Display_.pop_back();
                waylandDisplay_.clear();
                for (const auto& entry : fs::directory_iterator(run)) {
                    const std::string name = entry.path().filename().string();
                    if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) waylandDisplay_ = name;
                }
                if (!waylandDisplay_.empty()) return "";
            }
            std::this_thread::sleep_for(50ms);
        }
        return "sway did not start within " + std::to_string(startLimit.count()) + " s:\n" +
               ReadFileBytes(work_ / "sway.log");
    }

    // Ends sway, and with it every program of its session.
    void stop() {
        sway_.reset();
        layout_.clear();
    }

    // argv run as sway's user.
    std::vector<std::string> asUser(std::vector<std::string> argv) const {
        if (asUser_) argv.insert(argv.begin(), {"runuser", "-u", user_.name(), "--"});
        return argv;
    }
    void giveToUser(const fs::path& path) const {
        if (asUser_) Ran({"chown", user_.name(), path.string()});
    }

    // A program in sway's session: argv with the Wayland display and, for
    // sway's Xwayland, the X one.
    std::vector<std::string> inSession(const std::vector<std::string>& argv,
                                       const std::vector<std::string>& environment = {}) const {
        std::vector<std::string> full{"env",
                                      "-i",
                                      "PATH=/usr/bin:/bin",
                                      "XDG_RUNTIME_DIR=" + (work_ / "run").string(),
                                      "WAYLAND_DISPLAY=" + waylandDisplay_,
                                      "DISPLAY=" + x11Display_};
        // Under the sanitizers a memory error still ends the program; but
        // the Wayland and graphics libraries beneath it in the session keep
        // what they allocate until it ends, which is not the program's leak.
        if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan) {
            full.push_back("ASAN_OPTIONS=halt_on_error=1:detect_leaks=0");
            full.push_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1");
        }
        full.insert(full.end(), environment.begin(), environment.end());
        full.insert(full.end(), argv.begin(), argv.end());
        return asUser(full);
    }

    const fs::path& work() const { return work_; }

    // sway's IPC socket, which swaymsg finds through $SWAYSOCK.
    std::string socket() const {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(work_ / "run", ec))
            if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) return entry.path().string();
        return "";
    }

    // A process of this session by its name (its run-time directory is
    // the session's), the last started of that name (a program's helpers
    // that it forks first, such as swaylock's for the password, are not
    // it); 0 when none runs.
    pid_t find(const std::string& program) const {
        const std::string wanted = "XDG_RUNTIME_DIR=" + (work_ / "run").string();
        pid_t found = 0;
        unsigned long long foundStart = 0;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            if (ReadFileBytes(entry.path() / "comm") != program + "\n") continue;
            std::istringstream variables(ReadFileBytes(entry.path() / "environ"));
            bool inSession = false;
            for (std::string variable; std::getline(variables, variable, '\0');) inSession |= variable == wanted;
            if (!inSession) continue;
            // The start time, the 22nd field of stat (the 20th after the name).
            const std::string stat = ReadFileBytes(entry.path() / "stat");
            std::istringstream fields(stat.substr(std::min(stat.rfind(')') + 1, stat.size())));
            std::string field;
            for (int i = 0; i < 20 && fields >> field; ++i) {
            }
            const unsigned long long start = std::strtoull(field.c_str(), nullptr, 10);
            if (!found || start >= foundStart) found = static_cast<pid_t>(std::stol(name)), foundStart = start;
        }
        return found;
    }

private:
    TestUser user_;  // let go after sway has ended
    bool asUser_ = false;
    fs::path work_;
    std::unique_ptr<ChildProcess> sway_;
    std::string layout_;
    std::string waylandDisplay_, x11Display_;
};

Sway* sway = nullptr;
std::string whySwayIsMissing;

// sway and its user for every test here, ended after the last.
class SwayForTheTests : public testing::Environment {
public:
    void TearDown() override {
        delete sway;
        sway = nullptr;
    }
};
[[maybe_unused]] testing::Environment* const swayForTheTests = testing::AddGlobalTestEnvironment(new SwayForTheTests);

// A saver's process in a sway session, by the Windows directory in its
// environment (and, when `argument` is given, one of its arguments that
// begins so); 0 when none runs.
pid_t SaverWithWindowsDirectory(const std::string& windir, const std::string& argument = "") {
    const std::string wanted = "WINDIR=" + windir;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        if (fs::read_symlink(entry.path() / "exe", ec) != fs::weakly_canonical(saverPath) || ec) continue;
        if (!argument.empty() &&
            ReadFileBytes(entry.path() / "cmdline").find(std::string(1, '\0') + argument) == std::string::npos)
            continue;
        const std::string environment = ReadFileBytes(entry.path() / "environ");
        std::istringstream variables(environment);
        for (std::string variable; std::getline(variables, variable, '\0');)
            if (variable == wanted) return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

// Whether the process still runs (has not ended, nor is it an ended one
// that nobody has waited for yet).
bool StillRuns(pid_t pid) {
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

class OnSway : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (sway) return;
#ifdef SELVANE_HAVE_SDL
        sway = new Sway();
        whySwayIsMissing = sway->prepare();
#else
        whySwayIsMissing = "this build has no real-screen backend: SDL2 (libsdl2-dev) was not found";
#endif
    }

    void TearDown() override {
        saver_.reset();
        if (sway) ShowLogOnFailure("the saver", sway->work() / log_);
    }

    // sway with this layout; skips the test where sway cannot run.
    void StartSway(const Layout& layout) {
        if (!whySwayIsMissing.empty()) GTEST_SKIP() << whySwayIsMissing;
        ASSERT_TRUE(fs::exists(saverPath)) << saverPath << " is not built";
        layout_ = layout;
        const std::string why = sway->start(layout);
        ASSERT_TRUE(why.empty()) << why;
    }

    // A Windows directory of sway's user holding the settings that keep
    // the first picture, unless it has settings already.
    std::string WindowsDirectory(const std::string& name) const {
        const fs::path dir = sway->work() / name;
        fs::create_directories(dir);
        if (!fs::exists(dir / "control.ini")) std::ofstream(dir / "control.ini") << holdingSettings;
        sway->giveToUser(dir);
        sway->giveToUser(dir / "control.ini");
        return dir.string();
    }

    // What the saver started in the session is run with beside its
    // arguments: its Windows directory, its report.
    std::vector<std::string> SaverEnvironment(const std::string& name, std::vector<std::string> environment) const {
        environment.push_back("WINDIR=" + WindowsDirectory(name));
        environment.push_back("SELVANE_SDL_REPORT=1");
        return environment;
    }

    void StartSaver(const std::string& name, const std::vector<std::string>& environment,
                    const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{saverPath, "/s", std::string("--start-time=") + startTime};
        argv.insert(argv.end(), options.begin(), options.end());
        log_ = name + ".log";
        saver_ = std::make_unique<ChildProcess>(sway->inSession(argv, SaverEnvironment(name, environment)),
                                                test_support::EnvironmentChanges{}, (sway->work() / log_).string());
        ASSERT_TRUE(saver_->started());
    }

    // Every output as it shows now, each taken by itself, side by side.
    ::testing::AssertionResult Screenshot(Picture& picture) const {
        std::vector<Picture> shown(layout_.outputs.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            const std::string output = OutputName(i);
            const fs::path png = sway->work() / (output + ".png");
            const RunResult r = test_support::RunProgram(sway->inSession({"grim", "-o", output, png.string()}),
                                                         {.timeout = toolLimit});
            std::string error = r.describe() + ": " + r.err;
            if (!r.succeeded() || !ReadPng(png.string(), shown[i], error))
                return ::testing::AssertionFailure() << "no screenshot of " << output << ": " << error;
            const Output& o = layout_.outputs[i];
            if (shown[i].width != o.width || shown[i].height != o.height)
                return ::testing::AssertionFailure() << output << " is " << shown[i].width << "x" << shown[i].height
                                                     << ", not " << o.width << "x" << o.height;
        }
        picture = SideBySide(shown);
        return ::testing::AssertionSuccess();
    }

    // The picture of a headless run of that size with the same start time.
    ::testing::AssertionResult HeadlessPicture(int width, int height, Picture& picture) const {
        const fs::path dir = sway->work() / ("headless-" + std::to_string(width) + "x" + std::to_string(height));
        fs::create_directories(dir);
        std::ofstream(dir / "control.ini") << holdingSettings;
        return e2e::HeadlessPicture(dir, width, height, picture);
    }

    // Each output's part of one picture over the bounding box of them all
    // (what lies in its gaps is on no output), or over `screen` where the
    // saver's screen lies elsewhere (black beyond it); with `primaryOnly`
    // the first output's own picture, the others black.
    ::testing::AssertionResult WhatOutputsShow(bool primaryOnly, Picture& expected,
                                               std::optional<Box> screen = std::nullopt) const {
        const Output& primary = layout_.outputs.front();
        const Box box = screen        ? *screen
                        : primaryOnly ? Box{primary.x, primary.y, primary.logicalWidth(), primary.logicalHeight()}
                                      : BoundingBox(layout_.outputs);
        Picture whole;
        if (auto made = HeadlessPicture(box.width, box.height, whole); !made) return made;
        std::vector<Picture> parts;
        for (const Output& o : layout_.outputs) {
            if (primaryOnly && &o != &primary) {
                Picture black;
                black.width = o.width;
                black.height = o.height;
                black.pixels.assign(static_cast<size_t>(o.width) * o.height, 0);
                parts.push_back(black);
            } else {
                parts.push_back(Part(whole, o.x - box.x, o.y - box.y, o.logicalWidth(), o.logicalHeight(), o.scale));
            }
        }
        expected = SideBySide(parts);
        return ::testing::AssertionSuccess();
    }

    // Waits until every output shows `expected` (as WhatOutputsShow makes
    // it), while `program` runs.
    void ExpectShown(const Picture& expected, ChildProcess& program) {
        std::ostringstream where;
        int left = 0;
        for (size_t i = 0; i < layout_.outputs.size(); ++i) {
            where << " " << OutputName(i) << " from x " << left;
            left += layout_.outputs[i].width;
        }
        SCOPED_TRACE("the outputs side by side:" + where.str());
        EXPECT_TRUE(ComesToShow(
            expected, [&](Picture& p) { return Screenshot(p); }, program));
    }

    std::string Report() const { return ReadFileBytes(sway->work() / log_); }

    // swaymsg in the session, at sway's socket.
    ::testing::AssertionResult Swaymsg(const std::string& command) const {
        const RunResult r = test_support::RunProgram(
            sway->inSession({"swaymsg", command}, {"SWAYSOCK=" + sway->socket()}), {.timeout = toolLimit});
        if (r.succeeded()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "swaymsg " << command << ": " << r.describe() << ": " << r.err;
    }

    Layout layout_;
    std::unique_ptr<ChildProcess> saver_;
    std::string log_ = "none";
};

// The layouts, each natively and through Xwayland.
const Layout noRate{"no_rate", {{640, 480, 0, 0}, {640, 480, 640, 0}}};
const Layout sameRate{"same_rate", {{640, 480, 0, 0, 1, 60}, {640, 480, 640, 0, 1, 60}}};
const Layout twoRates{"rates_120_240", {{640, 480, 0, 0, 1, 120}, {640, 480, 640, 0, 1, 240}}};
// A gap of 60 rows above and below the smaller output.
const Layout twoSizes{"sizes", {{800, 600, 0, 0}, {640, 480, 800, 60}}};
// The second output's 1280 x 960 pixels are 640 x 480 in the layout.
const Layout scaleTwo{"scale_2", {{640, 480, 0, 0}, {1280, 960, 640, 0, 2}}};
// Two side by side and one below the first: a gap at the lower right.
const Layout threeOutputs{"three", {{640, 480, 0, 0}, {640, 480, 640, 0}, {640, 480, 0, 480}}};

struct Session {
    const char* name;
    const char* videoDriver;  // SDL_VIDEODRIVER, or empty for the saver's own choice
    bool primaryOnly;         // --monitors=primary
};
const Session native{"wayland", "", false};
const Session xwayland{"xwayland", "x11", false};

struct Case {
    const Layout* layout;
    Session session;
    const char* pacing;  // the pacing that the report must name, or empty
};

class OnLayouts : public OnSway, public testing::WithParamInterface<Case> {};

// Every output shows its part of one picture over them all, continuing
// across the seams; or with --monitors=primary, the primary output its own
// picture and the others black. Natively the saver has a window on each
// output; through Xwayland one over them all.
TEST_P(OnLayouts, EveryOutputShowsItsPart) {
    const Case c = GetParam();
    StartSway(*c.layout);
    if (IsSkipped() || HasFatalFailure()) return;
    Picture expected;
    ASSERT_TRUE(WhatOutputsShow(c.session.primaryOnly, expected));
    std::vector<std::string> env;
    if (*c.session.videoDriver) env.push_back(std::string("SDL_VIDEODRIVER=") + c.session.videoDriver);
    std::vector<std::string> options;
    if (c.session.primaryOnly) options.push_back("--monitors=primary");
    StartSaver(std::string(c.layout->name) + "_" + c.session.name, env, options);
    ExpectShown(expected, *saver_);
    const std::string report = Report();
    const size_t outputs = c.layout->outputs.size();
    const std::string windows = *c.session.videoDriver ? "on x11 in 1 window"
                                                       : "on wayland in " + std::to_string(outputs) + " windows";
    EXPECT_NE(report.find(windows), std::string::npos) << report;
    if (*c.pacing) {
        EXPECT_NE(report.find(std::string("pacing ") + c.pacing + " Hz"), std::string::npos) << report;
    }
}

// One layout's cases side by side, so that sway starts once for them.
INSTANTIATE_TEST_SUITE_P(
    Layouts, OnLayouts,
    testing::Values(Case{&noRate, native, "60"}, Case{&noRate, xwayland, ""}, Case{&sameRate, native, "60"},
                    Case{&sameRate, xwayland, ""}, Case{&twoRates, native, "60"}, Case{&twoRates, xwayland, "60"},
                    Case{&twoRates, {"wayland_primary", "", true}, "60"},
                    Case{&twoRates, {"xwayland_primary", "x11", true}, "60"}, Case{&twoSizes, native, ""},
                    Case{&twoSizes, xwayland, ""}, Case{&scaleTwo, native, ""}, Case{&scaleTwo, xwayland, ""},
                    Case{&threeOutputs, native, ""}, Case{&threeOutputs, xwayland, ""}),
    [](const auto& info) { return std::string(info.param.layout->name) + "_" + info.param.session.name; });

// With --monitors=each every output shows a picture of its own, the
// picture of a headless run of the output's size (a copy of the saver for
// each output), natively and through Xwayland; input on the other output
// ends them all. Natively a key does it, which reaches whichever window
// has the focus; through Xwayland the pointer moves over the second output
// (X's own test input: wtype's keys do not reach X clients).
class OverEachOutput : public OnSway {
protected:
    // Each output's own picture.
    void HeadlessPictures() {
        own_.resize(twoSizes.outputs.size());
        for (size_t i = 0; i < own_.size(); ++i) {
            const Output& o = twoSizes.outputs[i];
            ASSERT_TRUE(HeadlessPicture(o.width, o.height, own_[i]));
        }
    }

    // The saver and its copies have all ended, with the saver's exit code 0.
    void ExpectAllEnded(const std::string& windir) {
        const std::optional<int> code = saver_->waitForExit(
            std::chrono::duration_cast<std::chrono::milliseconds>(startLimit));
        ASSERT_TRUE(code.has_value()) << "the saver did not end";
        EXPECT_EQ(*code, 0);
        EXPECT_TRUE(Eventually(startLimit, 50ms, [&] { return SaverWithWindowsDirectory(windir) == 0; }))
            << "a copy of the saver still runs after the saver ended";
    }

    // Kills the follower on the second output; with `replaced`, waits for
    // the saver to start another.
    void KillFollower(const std::string& windir, bool replaced) {
        const pid_t follower = SaverWithWindowsDirectory(windir, "--follower=2");
        ASSERT_NE(follower, 0) << "no follower runs";
        ASSERT_EQ(kill(follower, SIGKILL), 0);
        if (!replaced) return;
        EXPECT_TRUE(Eventually(startLimit, 50ms,
                               [&] {
                                   const pid_t next = SaverWithWindowsDirectory(windir, "--follower=2");
                                   return next != 0 && next != follower && StillRuns(next);
                               }))
            << "no follower was started again\n"
            << Report();
    }

    // A Windows directory whose saver is protected by the password
    // "right-one", set as a user would, with "/a": typed twice.
    std::string ProtectedWindowsDirectory(const std::string& name) {
        const std::string windir = WindowsDirectory(name);
        const fs::path events = sway->work() / "password-events";
        std::ofstream(events)
            << "2 click-id 2102\n2.1 type right-one\n2.3 click-id 2103\n2.4 type right-one\n3 key RETURN\n";
        EXPECT_TRUE(test_support::RunProgram({saverPath, "/a", "--headless=640x480", "--events=" + events.string()},
                                             {.environment = {{"WINDIR", windir}}, .timeout = toolLimit})
                        .succeeded());
        sway->giveToUser(fs::path(windir) / "control.ini");
        return windir;
    }

    // How many times the saver's report says `text`.
    size_t TimesSaid(const std::string& text) const {
        const std::string report = Report();
        size_t said = 0;
        for (size_t at = report.find(text); at != std::string::npos; at = report.find(text, at + 1)) ++said;
        return said;
    }

    static constexpr int restarts = 3;
    std::vector<Picture> own_;
};

class EachOutput : public OverEachOutput, public testing::WithParamInterface<Session> {};

TEST_P(EachOutput, ShowsAPictureOfItsOwnAndInputOnTheOtherEndsThemAll) {
    const Session session = GetParam();
    StartSway(twoSizes);
    if (IsSkipped() || HasFatalFailure()) return;
    HeadlessPictures();
    if (HasFatalFailure()) return;
    std::vector<std::string> env;
    if (*session.videoDriver) env.push_back(std::string("SDL_VIDEODRIVER=") + session.videoDriver);
    const std::string name = std::string("each_") + session.name;
    StartSaver(name, env, {"--monitors=each"});
    ExpectShown(SideBySide(own_), *saver_);
    if (*session.videoDriver) {
        ASSERT_TRUE(Ran(sway->inSession(
            {"xdotool", "mousemove", "1000", "300", "sleep", "0.5", "mousemove_relative", "30", "30"})));
    } else {
        if (!HaveProgram("wtype")) GTEST_SKIP() << "wtype is not installed (Debian package wtype)";
        ASSERT_TRUE(Ran(sway->inSession({"wtype", "-s", "500", "-k", "space"})));
    }
    ExpectAllEnded((sway->work() / name).string());
}

// A follower killed leaves its output to the desktop: the saver says so
// and starts another, whose output shows its own picture again; a few
// times, and when it is killed once more an unprotected saver ends, as on
// input, with every copy of it.
TEST_P(EachOutput, StartsAFollowerKilledAgainAFewTimesThenEnds) {
    const Session session = GetParam();
    StartSway(twoSizes);
    if (IsSkipped() || HasFatalFailure()) return;
    HeadlessPictures();
    if (HasFatalFailure()) return;
    std::vector<std::string> env;
    if (*session.videoDriver) env.push_back(std::string("SDL_VIDEODRIVER=") + session.videoDriver);
    const std::string name = std::string("killed_") + session.name;
    const std::string windir = (sway->work() / name).string();
    StartSaver(name, env, {"--monitors=each"});
    ExpectShown(SideBySide(own_), *saver_);
    for (int round = 0; round < restarts; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1));
        KillFollower(windir, true);
        if (HasFailure()) return;
        if (round == 0) ExpectShown(SideBySide(own_), *saver_);
    }
    KillFollower(windir, false);
    ExpectAllEnded(windir);
    EXPECT_EQ(TimesSaid("on monitor 2 has ended; it is started again"), static_cast<size_t>(restarts)) << Report();
    EXPECT_EQ(TimesSaid("on monitor 2 has ended again; the saver ends"), 1u) << Report();
}

INSTANTIATE_TEST_SUITE_P(TwoSizes, EachOutput, testing::Values(native, xwayland),
                         [](const auto& info) { return std::string(info.param.name); });

// A protected saver takes its password as typed on Wayland, natively: one
// picture over the outputs, or one over each output (the other output then
// keeps its own picture while the primary asks, once, whichever window the
// keys go to); the right password ends the saver, and every copy of it.
class ProtectedOnWayland : public OverEachOutput, public testing::WithParamInterface<bool> {};

TEST_P(ProtectedOnWayland, AsksOnceOnThePrimaryAndTakesThePasswordTyped) {
    const bool each = GetParam();
    if (!HaveProgram("wtype")) GTEST_SKIP() << "wtype is not installed (Debian package wtype)";
    StartSway(twoSizes);
    if (IsSkipped() || HasFatalFailure()) return;
    HeadlessPictures();
    if (HasFatalFailure()) return;
    Picture expected = SideBySide(own_);
    if (!each) {
        ASSERT_TRUE(WhatOutputsShow(false, expected));
    }
    const std::string name = each ? "protected_each" : "protected_all";
    const std::string windir = ProtectedWindowsDirectory(name);
    if (HasFailure()) return;
    StartSaver(name, {}, {each ? "--monitors=each" : "--monitors=all"});
    ExpectShown(expected, *saver_);
    ASSERT_TRUE(Ran(sway->inSession({"wtype", "-s", "500", "-k", "space"})));
    const Output &first = twoSizes.outputs[0], &second = twoSizes.outputs[1];
    Picture shown;
    EXPECT_TRUE(Eventually(startLimit, 100ms,
                           [&] {
                               if (!Screenshot(shown)) return false;
                               const Picture left = Part(shown, 0, 0, first.width, first.height, 1);
                               const Picture right = Part(shown, first.width, 0, second.width, second.height, 1);
                               return left.pixels != Part(expected, 0, 0, first.width, first.height, 1).pixels &&
                                      (!each || right.pixels == own_[1].pixels);
                           }))
        << "no prompt on the primary output" << (each ? " alone" : "");
    ASSERT_TRUE(Ran(sway->inSession({"wtype", "-s", "300", "-d", "30", "right-one", "-k", "Return"})));
    ExpectAllEnded(windir);
}

INSTANTIATE_TEST_SUITE_P(Monitors, ProtectedOnWayland, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "each" : "all"); });

// A protected saver whose follower is killed once more than it is started
// again covers that output black itself, over sway's red background, and
// runs on until its password is typed.
class ProtectedOverEachOutput : public OverEachOutput {
protected:
    void TearDown() override {
        OverEachOutput::TearDown();
        // Its background is another test's no more.
        if (sway) sway->stop();
    }
};

TEST_F(ProtectedOverEachOutput, CoversAFollowersOutputItselfAtLast) {
    if (!HaveProgram("wtype")) GTEST_SKIP() << "wtype is not installed (Debian package wtype)";
    StartSway(twoSizes);
    if (IsSkipped() || HasFatalFailure()) return;
    HeadlessPictures();
    if (HasFatalFailure()) return;
    const std::string windir = ProtectedWindowsDirectory("protected_killed");
    if (HasFailure()) return;
    StartSaver("protected_killed", {}, {"--monitors=each"});
    ExpectShown(SideBySide(own_), *saver_);
    for (int round = 0; round < restarts && !HasFailure(); ++round) KillFollower(windir, true);
    if (HasFailure()) return;
    ASSERT_TRUE(Swaymsg("output * bg #ff0000 solid_color"));
    KillFollower(windir, false);
    const Output &first = twoSizes.outputs[0], &second = twoSizes.outputs[1];
    Picture shown;
    EXPECT_TRUE(Eventually(startLimit, 100ms,
                           [&] {
                               if (!Screenshot(shown)) return false;
                               const Picture right = Part(shown, first.width, 0, second.width, second.height, 1);
                               return std::all_of(right.pixels.begin(), right.pixels.end(),
                                                  [](uint32_t p) { return (p & 0xFFFFFF) == 0; });
                           }))
        << "the second output is not covered black\n"
        << Report();
    EXPECT_TRUE(saver_->running()) << "the protected saver ended";
    EXPECT_EQ(TimesSaid("on monitor 2 has ended again; the monitor is covered black"), 1u) << Report();
    ASSERT_TRUE(Ran(sway->inSession({"wtype", "-s", "500", "-k", "space"})));
    ASSERT_TRUE(Ran(sway->inSession({"wtype", "-s", "500", "-d", "30", "right-one", "-k", "Return"})));
    ExpectAllEnded(windir);
}

// The outputs change while the saver runs, as when sway applies its output
// configuration just after the saver started, or the user gives swaymsg an
// output command: the first output moves right, the second grows to
// 800 x 600 at the left. The saver runs on, its screen keeping its size and
// place, and each output shows its part of it again, black beyond it. A red
// background shows where no window of the saver covers an output any more,
// as through Xwayland its one window over the old box would leave.
class WhenOutputsChange : public OnSway, public testing::WithParamInterface<Session> {
protected:
    void TearDown() override {
        OnSway::TearDown();
        // Its outputs are another layout's now.
        if (sway) sway->stop();
    }
};

TEST_P(WhenOutputsChange, EveryOutputShowsItsPartAgain) {
    const Session session = GetParam();
    StartSway(noRate);
    if (IsSkipped() || HasFatalFailure()) return;
    Picture expected;
    ASSERT_TRUE(WhatOutputsShow(false, expected));
    std::vector<std::string> env;
    if (*session.videoDriver) env.push_back(std::string("SDL_VIDEODRIVER=") + session.videoDriver);
    StartSaver(std::string("outputs_change_") + session.name, env);
    ExpectShown(expected, *saver_);
    if (HasFailure()) return;
    ASSERT_TRUE(
        Swaymsg("output * bg #ff0000 solid_color; output HEADLESS-1 position 800 0; "
                "output HEADLESS-2 resolution 800x600 position 0 0"));
    const Box screen = BoundingBox(noRate.outputs);
    layout_ = Layout{"no_rate_changed", {{640, 480, 800, 0}, {800, 600, 0, 0}}};
    ASSERT_TRUE(WhatOutputsShow(false, expected, screen));
    ExpectShown(expected, *saver_);
}

INSTANTIATE_TEST_SUITE_P(Sessions, WhenOutputsChange, testing::Values(native, xwayland),
                         [](const auto& info) { return std::string(info.param.name); });

// The words of a shell command line, as sh splits them: blanks outside
// quotes part them, '...' and "..." quote, a backslash outside single
// quotes takes the next character as it is (at a line's end, joining it to
// the next).
std::vector<std::string> ShellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
        } else if (c == '\\' && i + 1 < line.size()) {
            if (line[++i] != '\n') word += line[i], inWord = true;
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// The README's line for swayidle: the first line of it that starts with
// "swayidle", with the lines its backslashes join to it.
std::string ReadmeSwayidleLine() {
    std::istringstream readme(ReadFileBytes(fs::path(SELVANE_SOURCE_DIR) / "README.md"));
    std::string line, command;
    while (std::getline(readme, line)) {
        if (command.empty() && line.rfind("swayidle ", 0) != 0) continue;
        command += line + "\n";
        if (line.empty() || line.back() != '\\') break;
    }
    return command;
}

// How many times swaymsg's answer of success stands in a log.
int Successes(const std::string& log) {
    int count = 0;
    for (size_t at = 0; (at = log.find("\"success\": true", at)) != std::string::npos; ++at) ++count;
    return count;
}

// The README's line for swayidle, as swayidle runs it, with its own
// commands (the saver, swaylock, swaymsg), its timeouts a fiftieth as long:
// the saver starts at the first timeout and shows on every output, and the
// later ones come on time while it runs: the lock over it, then the screen
// off, which Debian 12's sway takes as the line gives it (sway's headless
// outputs cannot be turned off, so what shows it is swaymsg's answer); and
// input turns the screen on again. swayidle -w waits for each command to
// end, and without the "&" would hold every later timeout back until the
// saver ended, to fire them all at once as the user comes back. Once the
// lock is undone, a key ends the saver, which swayidle no longer waits for.
TEST_F(OnSway, SwayidleKeepsItsTimeoutsWhileTheSaverRuns) {
    for (const char* tool : {"swayidle", "swaylock", "wtype"})
        if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed (Debian packages swayidle, swaylock, wtype)";
    const std::vector<std::string> line = ShellWords(ReadmeSwayidleLine());
    ASSERT_GE(line.size(), 2u) << "the README has no line for swayidle";
    SCOPED_TRACE("swayidle's line: " + ReadmeSwayidleLine());
    // Each of the line's commands for swaymsg, as this sway takes it.
    std::vector<std::string> forSway;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i].rfind("swaymsg ", 0) != 0) continue;
        const std::vector<std::string> words = ShellWords(line[i]);
        ASSERT_EQ(words.size(), 2u) << line[i];
        forSway.push_back(words[1]);
    }
    ASSERT_FALSE(forSway.empty()) << "the line gives swaymsg no command";
    StartSway(noRate);
    if (IsSkipped() || HasFatalFailure()) return;
    // The lock stays with this sway: it ends with the test.
    struct SwayEndsAfter {
        ~SwayEndsAfter() {
            if (sway) sway->stop();
        }
    } swayEndsAfter;
    for (const std::string& command : forSway) {
        const RunResult r = test_support::RunProgram(
            sway->inSession({"swaymsg", command}, {"SWAYSOCK=" + sway->socket()}), {.timeout = toolLimit});
        EXPECT_TRUE(r.succeeded() && Successes(r.out) == 1)
            << "sway does not take \"" << command << "\": " << r.describe() << ": " << r.out << r.err;
    }
    Picture expected;
    ASSERT_TRUE(WhatOutputsShow(false, expected));

    std::vector<std::string> argv;
    for (size_t i = 0; i < line.size(); ++i) {
        std::string word = line[i];
        if (i > 0 && line[i - 1] == "timeout") word = std::to_string(std::stoi(word) / 50);
        if (word.rfind("selvane.scr ", 0) == 0)
            word = saverPath + " --start-time=" + startTime + word.substr(std::string("selvane.scr").size());
        argv.push_back(word);
    }
    std::vector<std::string> environment = SaverEnvironment("swayidle", {});
    environment.push_back("SWAYSOCK=" + sway->socket());
    log_ = "swayidle.log";
    const fs::path log = sway->work() / log_;
    ChildProcess swayidle(sway->inSession(argv, environment), test_support::EnvironmentChanges{}, log.string());
    ASSERT_TRUE(swayidle.started());
    ExpectShown(expected, swayidle);
    const pid_t saver = SaverWithWindowsDirectory(environment.front().substr(std::string("WINDIR=").size()));
    ASSERT_NE(saver, 0) << "no saver runs";
    EXPECT_TRUE(Eventually(startLimit, 50ms, [&] { return sway->find("swaylock") != 0; }))
        << "the lock did not come while the saver ran";
    EXPECT_TRUE(Eventually(startLimit, 100ms, [&] { return Successes(ReadFileBytes(log)) >= 1; }))
        << "the screen did not go off while the saver ran:\n"
        << ReadFileBytes(log);
    EXPECT_TRUE(StillRuns(saver)) << "the saver ended before the later timeouts";

    // The lock undone (by the signal that swaylock takes for it: the
    // user's password is not the test's to type); then a key turns the
    // screen on again and ends the saver.
    const pid_t lock = sway->find("swaylock");
    ASSERT_NE(lock, 0) << "the lock ended by itself";
    ASSERT_EQ(kill(lock, SIGUSR1), 0);
    EXPECT_TRUE(Eventually(startLimit, 50ms, [&] { return sway->find("swaylock") == 0; })) << "the lock stays";
    ASSERT_TRUE(Ran(sway->inSession({"wtype", "-s", "500", "-k", "space"})));
    EXPECT_TRUE(Eventually(startLimit, 100ms, [&] { return Successes(ReadFileBytes(log)) >= 2; }))
        << "input did not turn the screen on again:\n"
        << ReadFileBytes(log);
    EXPECT_TRUE(Eventually(startLimit, 50ms, [&] { return !StillRuns(saver); })) << "a key did not end the saver";
}

// Nobody sees the saver's window on an output whose workspace is not shown:
// sway sends it no frame callbacks, as for an output powered down (sway's
// headless outputs cannot be powered down: wlroots 0.15 refuses to disable
// them, and "output * dpms off" changes nothing). The window on the other
// output goes on presenting, and the one not seen presents nothing; once
// neither is seen, the moving clouds present nothing and cost next to
// nothing, and once seen again both present again.
class NobodySeesOnSway : public OnSway {
protected:
    // How many lines of the report have told `what` so far.
    int Told(const std::string& what) const {
        const std::string report = Report();
        int told = 0;
        while (PresentsWhen(report, what, told + 1)) ++told;
        return told;
    }
    // The presents when the report tells `what` for the `occurrence`-th
    // time, waiting for it.
    std::optional<uint64_t> AwaitPresents(const std::string& what, int occurrence) const {
        std::optional<uint64_t> presents;
        Eventually(startLimit, 50ms, [&] { return (presents = PresentsWhen(Report(), what, occurrence)).has_value(); });
        return presents;
    }
    // Shows workspace `name` on output `index`.
    ::testing::AssertionResult ShowWorkspace(size_t index, const std::string& name) const {
        return Swaymsg("focus output " + OutputName(index) + "; workspace " + name);
    }
};

TEST_F(NobodySeesOnSway, NothingIsPresentedOnAnOutputNobodySees) {
    StartSway(noRate);
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string name = "nobody_sees";
    const fs::path windir = sway->work() / name;
    fs::create_directories(windir);
    std::ofstream(windir / "control.ini") << "[ScreenSaver.Selvane]\nSpecialEffects=1\n";
    StartSaver(name, {});
    ASSERT_TRUE(Eventually(startLimit, 50ms, [&] { return Report().find("first change shown") != std::string::npos; }))
        << "the saver showed nothing";
    const pid_t saver = SaverWithWindowsDirectory(windir.string());
    ASSERT_NE(saver, 0) << "no saver runs";
    std::this_thread::sleep_for(1s);
    const int nobody = Told("nobody sees the windows"), again = Told("seen again");

    // The second output shows another workspace.
    ASSERT_TRUE(ShowWorkspace(1, "9"));
    const auto secondHidden = AwaitPresents("window 2 of 2 seen by nobody", 1);
    ASSERT_TRUE(secondHidden) << "the window on the second output went on presenting";
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(ShowWorkspace(1, "2"));
    const auto secondSeen = AwaitPresents("window 2 of 2 seen again", 1);
    ASSERT_TRUE(secondSeen);
    EXPECT_EQ(*secondSeen, *secondHidden) << "presents on the output that nobody saw";
    EXPECT_EQ(Told("nobody sees the windows"), nobody) << "the first output was seen all along";

    // Both outputs show other workspaces.
    ASSERT_TRUE(ShowWorkspace(0, "8"));
    ASSERT_TRUE(ShowWorkspace(1, "9"));
    const auto hidden = AwaitPresents("nobody sees the windows", nobody + 1);
    ASSERT_TRUE(hidden) << "the saver went on presenting";
    const auto cpuBefore = CpuSeconds(saver);
    std::this_thread::sleep_for(3s);
    const auto cpuAfter = CpuSeconds(saver);
    ASSERT_TRUE(cpuBefore && cpuAfter);
    EXPECT_LT(*cpuAfter - *cpuBefore, 0.06) << "processor time in 3 s while nobody saw the saver";
    ASSERT_TRUE(ShowWorkspace(0, "1"));
    ASSERT_TRUE(ShowWorkspace(1, "2"));
    const auto seen = AwaitPresents("seen again", again + 1);
    ASSERT_TRUE(seen) << "the saver was not seen again";
    EXPECT_EQ(*seen, *hidden) << "presents while nobody saw the saver";
    // Both windows present again.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(ShowWorkspace(0, "8"));
    ASSERT_TRUE(ShowWorkspace(1, "9"));
    const auto hiddenAgain = AwaitPresents("nobody sees the windows", nobody + 2);
    ASSERT_TRUE(hiddenAgain);
    EXPECT_GT(*hiddenAgain, *seen + 10) << "the saver did not present again once seen";
    const auto secondAgain = AwaitPresents("window 2 of 2 seen by nobody", 2);
    ASSERT_TRUE(secondAgain);
    EXPECT_GT(*secondAgain, *secondSeen) << "the second output's window did not present again";
    ASSERT_TRUE(ShowWorkspace(0, "1"));
    ASSERT_TRUE(ShowWorkspace(1, "2"));
}

// A window that nobody saw while the next picture grew (its workspace not
// shown) shows that picture, whole, once seen again: not what it showed
// when it went out of sight. The second picture comes 5 s after the first
// has grown.
TEST_F(NobodySeesOnSway, AWindowSeenAgainShowsThePictureAsItStands) {
    StartSway(noRate);
    if (IsSkipped() || HasFatalFailure()) return;
    const fs::path windir = sway->work() / "seen_again";
    fs::create_directories(windir);
    std::ofstream(windir / "control.ini") << "[ScreenSaver.Selvane]\nTimeOnScreen=5\nSpecialEffects=0\n";
    StartSaver("seen_again", {});
    ASSERT_TRUE(Eventually(startLimit, 50ms, [&] { return Report().find("first change shown") != std::string::npos; }));
    // The first picture grows, and stands.
    std::this_thread::sleep_for(1500ms);
    Picture first, shown;
    ASSERT_TRUE(Screenshot(first));
    const Output& o = noRate.outputs[1];
    const auto firstOutput = [&](const Picture& p) { return Part(p, 0, 0, o.width, o.height, 1).pixels; };
    const auto secondOutput = [&](const Picture& p) { return Part(p, o.x, 0, o.width, o.height, 1).pixels; };
    ASSERT_TRUE(ShowWorkspace(1, "9"));
    ASSERT_TRUE(AwaitPresents("window 2 of 2 seen by nobody", 1)) << "the second output's window was seen";
    // The second picture, on the first output meanwhile; a moment more for
    // it to grow.
    ASSERT_TRUE(Eventually(startLimit, 100ms, [&] {
        return Screenshot(shown) && firstOutput(shown) != firstOutput(first);
    })) << "no second picture on the first output";
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(ShowWorkspace(1, "2"));
    ASSERT_TRUE(AwaitPresents("window 2 of 2 seen again", 1));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Screenshot(shown));
    EXPECT_NE(secondOutput(shown), secondOutput(first)) << "the second output shows the first picture still";
}

}  // namespace
}  // namespace e2e
