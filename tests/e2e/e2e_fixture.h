// What the end-to-end tests share beside the X screen (x_server.h) and the
// pictures (pictures.h): a directory of a test's own, the tools of the X
// screen (xdotool, xwd) run on it, waiting for a window or a picture to
// show, the headless run's picture to compare with, and a program's output
// shown when a test fails.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/pictures.h"
#include "support/child_process.h"

namespace e2e {

// What a tool of the X screen may take, and what a window may take to show.
inline constexpr auto toolLimit = std::chrono::seconds(30);
inline constexpr auto windowLimit = std::chrono::seconds(20);

// A directory of the test's own, selvane-e2e-NAME-PID in `parent` (the
// temporary directory unless given), made empty and removed with all it
// holds at the end, whether the test passed or not.
class TempDirectory {
public:
    explicit TempDirectory(const std::string& name,
                           const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A program on the X screen `display` with `windir` as its Windows directory.
test_support::EnvironmentChanges ScreenEnvironment(const std::string& display, const std::filesystem::path& windir);

// Fails, naming the Debian package, when one of the tools is not installed.
::testing::AssertionResult Installed(std::initializer_list<std::string_view> tools);

// A tool (xdotool, xwd) with these arguments, separated by blanks, run to
// its end.
test_support::RunResult Tool(const test_support::EnvironmentChanges& environment, const std::string& program,
                             const std::string& arguments);
// Fails with what the tool said when it did not succeed.
::testing::AssertionResult Succeeded(const test_support::RunResult& r);

// Checks `done` every `step` until it holds or `limit` has passed; whether
// it held.
template <typename Done>
bool Eventually(std::chrono::milliseconds limit, std::chrono::milliseconds step, Done done) {
    for (const auto deadline = std::chrono::steady_clock::now() + limit; !done();) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

// A window's place and size on the screen.
struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

// Waits until a window whose name matches `name` (a pattern of xdotool's)
// is shown, while `program` runs, and gives it a moment to settle: its id
// and, when asked for, where it is now.
::testing::AssertionResult WaitForWindow(const test_support::EnvironmentChanges& environment, const std::string& name,
                                         test_support::ChildProcess& program, std::string* id = nullptr,
                                         Geometry* geometry = nullptr);

// The picture of the whole X screen, or of the window with that id.
::testing::AssertionResult Screenshot(const test_support::EnvironmentChanges& environment, Picture& picture,
                                      const std::string& window = "");

// The finished first picture of a headless run of that size, started at
// the tests' start time with the settings in `windir`, and `options`
// besides (a display kind); its snapshot is left in `windir`.
::testing::AssertionResult HeadlessPicture(const std::filesystem::path& windir, int width, int height, Picture& picture,
                                           const std::vector<std::string>& options = {});

// Waits until `take` gives a picture the same as `expected` (a picture
// grows part by part), while `program` runs; `shown` is the last one taken.
::testing::AssertionResult ComesToShow(const Picture& expected,
                                       const std::function<::testing::AssertionResult(Picture&)>& take,
                                       test_support::ChildProcess& program, Picture* shown = nullptr);

// The processor time a process has used so far (user and system), in
// seconds; nothing when there is no such process.
std::optional<double> CpuSeconds(pid_t pid);

// From the real screen's report (SELVANE_SDL_REPORT=1): the presents made
// when the `occurrence`-th line (from 1) that tells `what` came ("nobody
// sees the windows", "seen again", "window 2 of 2 seen by nobody", ...:
// "sdl: WHAT after [its] N presents"); nothing before it has come.
std::optional<uint64_t> PresentsWhen(const std::string& report, const std::string& what, int occurrence = 1);

// When the test has failed: what a program wrote to its log, to tell the
// failure's cause. `whose` names it ("the saver").
void ShowLogOnFailure(const std::string& whose, const std::filesystem::path& log);

}  // namespace e2e
