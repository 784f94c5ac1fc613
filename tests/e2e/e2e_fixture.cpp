/*
 * Gives the X screen tests their shared steps: a scratch directory that serves as WINDIR, the
 * environment that points a program at a display, and the polling that waits for a window or a
 * picture. Calls to the X tools go through Tool, and the environment from ScreenEnvironment has to
 * reach both the program under test and these tools, or they would look at different displays. The
 * waits poll against a steady-clock deadline and give up early when the program has ended.
 * Failures mostly come back as assertion results whose text carries the tool's own error output,
 * so a test can pass them straight to ASSERT_TRUE.
 */
#include "e2e/e2e_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::EnvironmentChanges;
using test_support::RunResult;

// The process id keeps test processes that run at the same time apart: "desktop" in process 1234
// becomes selvane-e2e-desktop-1234. Within one process the name alone must differ, since a second
// object of the same name would empty the first one's directory.
TempDirectory::TempDirectory(const std::string& name, const fs::path& parent)
    : path_(parent / ("selvane-e2e-" + name + "-" + std::to_string(getpid()))) {
    // Process ids recur, so a directory left by a killed run may be in the way. Failure to remove
    // it is ignored, while create_directories throws when the directory cannot be made.
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::create_directories(path_);
}

// The error_code overload is needed here: an exception leaving a destructor would end the whole
// test program.
TempDirectory::~TempDirectory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

EnvironmentChanges ScreenEnvironment(const std::string& display, const fs::path& windir) {
    return {{"DISPLAY", display}, {"WINDIR", windir.string()}};
}

::testing::AssertionResult Installed(std::initializer_list<std::string_view> tools) {
    struct Package {
        std::string_view tool, package;
    };
    static constexpr Package packages[] = {
        {"xdotool", "xdotool"}, {"xwd", "x11-apps"}, {"xev", "x11-utils"}, {"xprintidle", "xprintidle"}};
    // Stops at the first tool that is missing. A tool without an entry in the table is taken to be
    // its own package; xwd, for example, is reported with x11-apps.
    for (std::string_view tool : tools) {
        if (test_support::HaveProgram(std::string(tool))) continue;
        std::string_view package = tool;
        for (const Package& p : packages)
            if (p.tool == tool) package = p.package;
        return ::testing::AssertionFailure() << tool << " is not installed (Debian package " << package << ")";
    }
    return ::testing::AssertionSuccess();
}

// The arguments are split at whitespace and no shell sees them. Patterns such as ^install$
// therefore need no quoting, but quotes would be passed on literally and a single argument cannot
// contain a space.
RunResult Tool(const EnvironmentChanges& environment, const std::string& program, const std::string& arguments) {
    std::vector<std::string> argv{program};
    std::istringstream words(arguments);
    for (std::string word; words >> word;) argv.push_back(word);
    return test_support::RunProgram(argv, {.environment = environment, .timeout = toolLimit});
}

::testing::AssertionResult Succeeded(const RunResult& r) {
    if (r.succeeded()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.describe() << ": " << r.err;
}

namespace {

// What `xdotool getwindowgeometry --shell` tells of the window.
bool ReadGeometry(const EnvironmentChanges& environment, const std::string& id, Geometry& geometry) {
    // The output is lines of KEY=number; other keys are skipped. The result is gathered in a
    // local, so the caller's geometry stays as it was on failure.
    const RunResult r = Tool(environment, "xdotool", "getwindowgeometry --shell " + id);
    std::istringstream lines(r.out);
    Geometry found;
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") found.x = value;
        if (key == "Y") found.y = value;
        if (key == "WIDTH") found.width = value;
        if (key == "HEIGHT") found.height = value;
    }
    if (!r.succeeded() || found.width <= 0) return false;
    geometry = found;
    return true;
}

}  // namespace

::testing::AssertionResult WaitForWindow(const EnvironmentChanges& environment, const std::string& name,
                                         test_support::ChildProcess& program, std::string* id, Geometry* geometry) {
    const auto deadline = std::chrono::steady_clock::now() + windowLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked in every round, so a program that crashes at the start fails at once instead of
        // using up the whole limit.
        if (!program.running()) return ::testing::AssertionFailure() << "the program ended before its window showed";
        const RunResult r = Tool(environment, "xdotool", "search --onlyvisible --name " + name);
        if (r.succeeded() && !r.out.empty()) {
            // The search prints one window id per line; the first is taken.
            const std::string found = r.out.substr(0, r.out.find('\n'));
            Geometry place;
            // A window can vanish between the search and this query; a failed read just leads to
            // another round.
            if (!geometry || ReadGeometry(environment, found, place)) {
                // Mapped; a moment more for the program to take the
                // pointer's first position and paint.
                std::this_thread::sleep_for(300ms);
                if (id) *id = found;
                if (geometry) *geometry = place;
                return ::testing::AssertionSuccess();
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    return ::testing::AssertionFailure() << "no window " << name << " showed within " << windowLimit.count() << " s";
}

::testing::AssertionResult Screenshot(const EnvironmentChanges& environment, Picture& picture,
                                      const std::string& window) {
    const RunResult r = Tool(environment, "xwd", (window.empty() ? "-root" : "-id " + window) + " -silent");
    // ParseXwd runs only after xwd succeeded, and gets this text to replace with its own reason.
    std::string error = r.describe() + ": " + r.err;
    if (!r.succeeded() || !ParseXwd(r.out, picture, error))
        return ::testing::AssertionFailure()
               << "no picture of " << (window.empty() ? "the screen" : "window " + window) << ": " << error;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HeadlessPicture(const fs::path& windir, int width, int height, Picture& picture,
                                           const std::vector<std::string>& options) {
    const std::string png = (windir / "snapshot.png").string();
    std::vector<std::string> argv{saverPath,
                                  "/s",
                                  "--headless=" + std::to_string(width) + "x" + std::to_string(height),
                                  std::string("--start-time=") + startTime,
                                  "--run-for=10",
                                  "--snapshot=" + png};
    argv.insert(argv.end(), options.begin(), options.end());
    const RunResult r = test_support::RunProgram(argv, {.environment = {{"WINDIR", windir.string()}},
                                                        .timeout = pictureLimit});
    if (!r.succeeded()) return ::testing::AssertionFailure() << "the headless run: " << r.describe() << ": " << r.err;
    std::string error;
    if (!ReadPng(png, picture, error))
        return ::testing::AssertionFailure() << "the headless run left no snapshot: " << error;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ComesToShow(const Picture& expected,
                                       const std::function<::testing::AssertionResult(Picture&)>& take,
                                       test_support::ChildProcess& program, Picture* shown) {
    // With `shown` given, pictures are taken straight into the caller's object, so after a failure
    // it holds the last one for the caller's message.
    Picture last;
    Picture& picture = shown ? *shown : last;
    // An empty difference means equal pictures, so this must start non-empty for the loop to run
    // at all.
    std::string difference = "no picture taken";
    const auto deadline = std::chrono::steady_clock::now() + pictureLimit;
    while (std::chrono::steady_clock::now() < deadline && !difference.empty()) {
        if (!program.running()) return ::testing::AssertionFailure() << "the program ended before its picture showed";
        std::this_thread::sleep_for(250ms);
        // A picture that cannot be taken ends the wait; only one that differs is tried again.
        if (auto taken = take(picture); !taken) return taken;
        difference = Difference(expected, picture);
    }
    if (!difference.empty()) return ::testing::AssertionFailure() << difference;
    return ::testing::AssertionSuccess();
}

// The sum of user and system time in clock ticks, divided by the ticks per second: 150 and 50
// ticks at 100 per second give 2.0. Text without a closing parenthesis gives nothing.
std::optional<double> CpuSeconds(pid_t pid) {
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command's name, which is in parentheses; user
    // and system time are the 12th and 13th of them.
    const size_t close = stat.rfind(')');
    // The search was from the end because the command's name may itself contain parentheses.
    // Skipping ") " makes the process state field 1 of the count below.
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12) user = std::stoll(field);
        if (i == 13) system = std::stoll(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Finds the number after the given occurrence, counted from 1, of "sdl: <what> after ", with an
// optional "its" before it: both "after 12 ..." and "after its 12 ..." give 12.
std::optional<uint64_t> PresentsWhen(const std::string& report, const std::string& what, int occurrence) {
    const std::string line = "sdl: " + what + " after ";
    size_t at = 0;
    for (int seen = 0; (at = report.find(line, at)) != std::string::npos; at += line.size()) {
        if (++seen < occurrence) continue;
        std::istringstream rest(report.substr(at + line.size()));
        std::string word;
        rest >> word;
        if (word == "its") rest >> word;
        // The digits check comes first because stoull throws on a word without a number and would
        // accept one like "12x" as 12.
        if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return std::stoull(word);
    }
    return std::nullopt;
}

// Must be called while the test still runs and before the TempDirectory holding the log is
// destroyed, as that deletes the file.
void ShowLogOnFailure(const std::string& whose, const fs::path& log) {
    if (!::testing::Test::HasFailure()) return;
    const std::string text = ReadFileBytes(log.string());
    if (!text.empty()) std::cerr << whose << "'s output:\n" << text << "\n";
}

}  // namespace e2e
