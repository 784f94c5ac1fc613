// The saver on a Wayland desktop of two monitors: a headless sway with two
// outputs side by side, refreshing at 120 and 240 Hz. Natively (Wayland) and
// through sway's Xwayland it shows one picture over both, the picture of a
// headless run of the bounding box's size, and its refreshes keep to 60 Hz.
//
// sway refuses to run as root: as root the test makes an ordinary user for
// it (and removes it at the end); as any other user it runs sway as itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "e2e/pictures.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::HaveProgram;
using test_support::RunResult;

constexpr const char* userName = "selvane-e2e";
constexpr int outputWidth = 640, outputHeight = 480;
constexpr auto startLimit = 20s;

// Serves for questions as well as actions: a failing command is just false, and its output is
// dropped, so the caller words the message.
bool Ran(const std::vector<std::string>& argv) {
    return test_support::RunProgram(argv, {.timeout = toolLimit}).succeeded();
}

// One sway for the whole suite, and whoever runs it.
class Sway {
public:
    // Why the suite cannot run, or empty once sway is up.
    std::string start() {
        // Checked before anything is created, so a machine lacking a tool gets no user and no
        // directory.
        for (const char* tool : {"sway", "grim", "Xwayland"})
            if (!HaveProgram(tool)) return std::string(tool) + " is not installed (Debian packages sway, grim, xwayland)";
        if (geteuid() == 0) {
            // id fails for an unknown user. A user of this name that already exists is used as it
            // is, and since madeUser_ then stays false the destructor leaves it in place.
            if (!Ran({"id", "-u", userName})) {
                if (!Ran({"useradd", "--no-create-home", "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin",
                          userName}))
                    return std::string("sway refuses root, and no user could be made for it (useradd ") + userName + ")";
                madeUser_ = true;
            }
            asUser_ = true;
        }
        // The process id keeps runs at the same time apart. Ids come round again, so whatever an
        // earlier process of the same id left there is removed first.
        work_ = fs::temp_directory_path() / ("selvane-sway-" + std::to_string(getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_ / "run");
        fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        // The user's run-time directory, private as sway wants it.
        fs::permissions(work_ / "run", fs::perms::owner_all);
        // This chown does not descend into directories, so each is handed over by itself. Without
        // it the directories would stay root's, and sway's user could create neither its sockets
        // in run nor the display file in work_.
        giveToUser(work_);
        giveToUser(work_ / "run");
        // The second output starts at x = 640, where the first ends, so the desktop has no gap.
        // The exec line reports the X display's name: it writes a temporary file and then renames
        // it, so a file called display is complete as soon as it exists.
        std::ofstream(work_ / "sway.conf")
            << "output HEADLESS-1 mode " << outputWidth << "x" << outputHeight << "@120Hz position 0 0\n"
            << "output HEADLESS-2 mode " << outputWidth << "x" << outputHeight << "@240Hz position " << outputWidth
            << " 0\n"
            << "exec sh -c 'echo \"$DISPLAY\" > " << (work_ / "display.tmp").string() << " && mv "
            << (work_ / "display.tmp").string() << " " << (work_ / "display").string() << "'\n";
        // env -i keeps the caller's own DISPLAY or WAYLAND_DISPLAY from reaching sway. The
        // headless backend makes two outputs, the HEADLESS-1 and HEADLESS-2 of the configuration,
        // and pixman draws in software, so neither a monitor nor a graphics card is needed.
        sway_ = std::make_unique<ChildProcess>(
            asUser({"env", "-i", "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + (work_ / "run").string(),
                    "WLR_BACKENDS=headless", "WLR_HEADLESS_OUTPUTS=2", "WLR_LIBINPUT_NO_DEVICES=1",
                    "WLR_RENDERER=pixman", "sway", "-c", (work_ / "sway.conf").string()}),
            test_support::EnvironmentChanges{}, (work_ / "sway.log").string());
        const auto deadline = std::chrono::steady_clock::now() + startLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            // Looked at in every round, so a sway that fails early is reported at once with its
            // log, not after the whole time limit.
            if (!sway_->running()) return "sway ended at its start:\n" + ReadFileBytes(work_ / "sway.log");
            if (fs::exists(work_ / "display")) {
                // echo ended the name with a newline, which would otherwise become part of the
                // DISPLAY value.
                x11Display_ = ReadFileBytes(work_ / "display");
                while (!x11Display_.empty() && x11Display_.back() == '\n') x11Display_.pop_back();
                for (const auto& entry : fs::directory_iterator(work_ / "run")) {
                    const std::string name = entry.path().filename().string();
                    // The socket is called something like wayland-1 and has a lock file
                    // wayland-1.lock beside it; the test for a dot leaves the lock file out.
                    if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) waylandDisplay_ = name;
                }
                // Both names are needed by inSession. While there is no socket yet, the loop waits
                // and looks again.
                if (!waylandDisplay_.empty()) return "";
            }
            std::this_thread::sleep_for(50ms);
        }
        return "sway did not start within " + std::to_string(startLimit.count()) + " s:\n" +
               ReadFileBytes(work_ / "sway.log");
    }

    ~Sway() {
        // The process is let go before its directory and its user are removed, since both are in
        // use while sway runs.
        sway_.reset();
        // With an error code remove_all reports failure without throwing; an exception leaving a
        // destructor would end the test program.
        std::error_code ec;
        fs::remove_all(work_, ec);
        if (madeUser_) Ran({"userdel", userName});
    }

    // argv run as sway's user.
    std::vector<std::string> asUser(std::vector<std::string> argv) const {
        // The prefix goes in front of the whole command, env included, so the environment env sets
        // up is the one the program sees. The -- ends runuser's own options.
        if (asUser_) argv.insert(argv.begin(), {"runuser", "-u", userName, "--"});
        return argv;
    }
    void giveToUser(const fs::path& path) const {
        if (asUser_) Ran({"chown", userName, path.string()});
    }

    // A program in sway's session: argv with the Wayland display and, for
    // sway's Xwayland, the X one.
    std::vector<std::string> inSession(const std::vector<std::string>& argv,
                                       const std::vector<std::string>& environment = {}) const {
        // env reads NAME=value words up to the first word without an equals sign, which is the
        // program. So the extra variables must stand between these and argv; one that repeats a
        // name from here replaces its value.
        std::vector<std::string> full{"env", "-i", "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + (work_ / "run").string(),
                                      "WAYLAND_DISPLAY=" + waylandDisplay_, "DISPLAY=" + x11Display_};
        full.insert(full.end(), environment.begin(), environment.end());
        full.insert(full.end(), argv.begin(), argv.end());
        return asUser(full);
    }

    const fs::path& work() const { return work_; }

private:
    // True whenever the test runs as root, whether the user was made or found.
    bool asUser_ = false;
    bool madeUser_ = false;
    fs::path work_;
    std::unique_ptr<ChildProcess> sway_;
    std::string waylandDisplay_, x11Display_;
};

// Lives from SetUpTestSuite to TearDownTestSuite, and stays null in a build without SDL.
Sway* sway = nullptr;
// Empty when the tests can run; otherwise the reason each test gives for being skipped.
std::string whySwayIsMissing;

class TwoOutputs : public testing::Test {
protected:
    static void SetUpTestSuite() {
#ifdef SELVANE_HAVE_SDL
        // The object is kept even when start() fails, so that its destructor clears away what a
        // start cut short had already made.
        sway = new Sway();
        whySwayIsMissing = sway->start();
#else
        whySwayIsMissing = "this build has no real-screen backend: SDL2 (libsdl2-dev) was not found";
#endif
    }
    static void TearDownTestSuite() {
        delete sway;
        sway = nullptr;
    }

    void SetUp() override {
        // The skip returns from SetUp at once. The order matters: without sway the tests are
        // skipped, but with sway running a saver that was not built is a failure.
        if (!whySwayIsMissing.empty()) GTEST_SKIP() << whySwayIsMissing;
        ASSERT_TRUE(fs::exists(saverPath)) << saverPath << " is not built";
    }

    void TearDown() override {
        saver_.reset();
        if (sway) ShowLogOnFailure("the saver", sway->work() / log_);
    }

    // A Windows directory of sway's user holding the settings that keep
    // the first picture.
    std::string WindowsDirectory(const std::string& name) const {
        const fs::path dir = sway->work() / name;
        fs::create_directories(dir);
        // The temporary stream closes at the end of the statement, so the settings are fully
        // written before the file changes hands.
        std::ofstream(dir / "control.ini") << holdingSettings;
        sway->giveToUser(dir);
        sway->giveToUser(dir / "control.ini");
        return dir.string();
    }

    // The name serves twice, for the Windows directory and for the log, so each session needs its
    // own.
    void StartSaver(const std::string& name, const std::vector<std::string>& environment,
                    const std::vector<std::string>& options = {}) {
        std::vector<std::string> env = environment;
        env.push_back("WINDIR=" + WindowsDirectory(name));
        // Asks for the report on driver, windows and pacing that the test later looks for in the
        // log.
        env.push_back("SELVANE_SDL_REPORT=1");
        std::vector<std::string> argv{saverPath, "/s", std::string("--start-time=") + startTime};
        argv.insert(argv.end(), options.begin(), options.end());
        // Set before the start, so that TearDown prints this log even if the saver does not come
        // up.
        log_ = name + ".log";
        saver_ = std::make_unique<ChildProcess>(sway->inSession(argv, env), test_support::EnvironmentChanges{},
                                                (sway->work() / log_).string());
        ASSERT_TRUE(saver_->started());
    }

    // Both outputs side by side, each taken by itself.
    ::testing::AssertionResult Screenshot(Picture& picture) const {
        Picture halves[2];
        for (int i = 0; i < 2; ++i) {
            const std::string output = "HEADLESS-" + std::to_string(i + 1);
            const fs::path png = sway->work() / (output + ".png");
            const RunResult r =
                test_support::RunProgram(sway->inSession({"grim", "-o", output, png.string()}), {.timeout = toolLimit});
            std::string error = r.describe() + ": " + r.err;
            if (!r.succeeded() || !ReadPng(png.string(), halves[i], error))
                return ::testing::AssertionFailure() << "no screenshot of " << output << ": " << error;
            // The copy below takes 640 pixels from each of 480 rows without checking bounds, so a
            // half of another size must not get that far.
            if (halves[i].width != outputWidth || halves[i].height != outputHeight)
                return ::testing::AssertionFailure() << output << " is " << halves[i].width << "x" << halves[i].height;
        }
        picture.width = 2 * outputWidth;
        picture.height = outputHeight;
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
        // Joins the halves row by row. For y = 1 and the second output, the source begins at pixel
        // 640 and the target at 1 * 1280 + 640 = 1920.
        for (int y = 0; y < outputHeight; ++y)
            for (int i = 0; i < 2; ++i)
                std::copy_n(halves[i].pixels.begin() + static_cast<ptrdiff_t>(y) * outputWidth, outputWidth,
                            picture.pixels.begin() + static_cast<ptrdiff_t>(y) * picture.width + i * outputWidth);
        return ::testing::AssertionSuccess();
    }

    // The picture of a headless run of that size with the same start time.
    ::testing::AssertionResult HeadlessPicture(int width, int height, Picture& picture) const {
        const fs::path dir = sway->work() / ("headless-" + std::to_string(width));
        fs::create_directories(dir);
        std::ofstream(dir / "control.ini") << holdingSettings;
        return e2e::HeadlessPicture(dir, width, height, picture);
    }

    // Waits until both outputs together show `expected`.
    void ExpectShown(const Picture& expected) {
        Picture shown;
        ASSERT_TRUE(ComesToShow(expected, [&](Picture& p) { return Screenshot(p); }, *saver_, &shown));
        // Not one picture shown twice: the halves differ.
        size_t same = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < outputWidth; ++x) same += shown.at(x, y) == shown.at(x + outputWidth, y);
        EXPECT_LT(same, shown.pixels.size() / 4) << "the two outputs show much the same";
    }

    std::string Report() const { return ReadFileBytes(sway->work() / log_); }

    std::unique_ptr<ChildProcess> saver_;
    std::string log_ = "none";
};

struct Session {
    const char* name;
    const char* videoDriver;  // SDL_VIDEODRIVER, or empty for the saver's own choice
    const char* driverShown;  // as the saver's report names it
    const char* windows;
    bool primaryOnly;  // --monitors=primary
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one TwoOutputs already has.
class OnTwoOutputs : public TwoOutputs, public testing::WithParamInterface<Session> {};

// One picture over both outputs, continuing across the seam, paced at
// 60 Hz on outputs of 120 and 240 Hz; or with --monitors=primary, the
// primary output's own picture and the other output black.
TEST_P(OnTwoOutputs, TheSaverShowsOnePicture) {
    const Session session = GetParam();
    Picture expected;
    if (session.primaryOnly) {
        Picture primary;
        ASSERT_TRUE(HeadlessPicture(outputWidth, outputHeight, primary));
        expected.width = 2 * outputWidth;
        expected.height = outputHeight;
        // Everything starts black and only the left half is filled in, so the right output is
        // expected to stay black.
        expected.pixels.assign(static_cast<size_t>(expected.width) * expected.height, 0);
        for (int y = 0; y < outputHeight; ++y)
            std::copy_n(primary.pixels.begin() + static_cast<ptrdiff_t>(y) * outputWidth, outputWidth,
                        expected.pixels.begin() + static_cast<ptrdiff_t>(y) * expected.width);
    } else {
        ASSERT_TRUE(HeadlessPicture(2 * outputWidth, outputHeight, expected));
    }
    std::vector<std::string> env;
    // For an empty name the variable is left unset, so that the saver chooses its driver itself.
    if (*session.videoDriver) env.push_back(std::string("SDL_VIDEODRIVER=") + session.videoDriver);
    std::vector<std::string> options;
    if (session.primaryOnly) options.push_back("--monitors=primary");
    StartSaver(session.name, env, options);
    ExpectShown(expected);
    // Read once the picture has been seen, when the saver has long since set up its windows.
    const std::string report = Report();
    // For the first session the text looked for is "on wayland in 2 windows".
    EXPECT_NE(report.find(std::string("on ") + session.driverShown + " in " + session.windows), std::string::npos)
        << report;
    EXPECT_NE(report.find("pacing 60 Hz"), std::string::npos) << report;
}

// The last argument names each test after its session, so the names must be distinct and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sessions, OnTwoOutputs,
                         testing::Values(Session{"wayland", "", "wayland", "2 windows", false},
                                         Session{"xwayland", "x11", "x11", "1 window", false},
                                         Session{"wayland_primary", "", "wayland", "2 windows", true},
                                         Session{"xwayland_primary", "x11", "x11", "1 window", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
