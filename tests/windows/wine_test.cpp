// The Windows build (scripts/windows.sh, in build-windows) run under Wine on
// an X screen of its own: the saver full screen, in a preview pane, its
// settings dialog and the installer, on the system's own USER and GDI.
// Every case shares one Wine prefix, made once (wineboot takes its time),
// whose windows/control.ini and Windows directory the cases look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/pictures.h"
#include "e2e/x_server.h"
#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::EnvironmentChanges;
using test_support::HaveProgram;
using test_support::RunProgram;
using test_support::RunResult;

fs::path WindowsBuildDir() {
    const char* named = std::getenv("SELVANE_WINDOWS_BUILD");
    return named && *named ? fs::path(named) : fs::path(SELVANE_SOURCE_DIR) / "build-windows";
}

// Waits for `done`, checking every 100 ms; false at the limit.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    for (auto deadline = std::chrono::steady_clock::now() + limit; !done();) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// The keys of a section of an INI text, in their order, with their values.
std::vector<std::pair<std::string, std::string>> SectionKeys(const std::string& text, const std::string& section) {
    std::vector<std::pair<std::string, std::string>> keys;
    std::istringstream lines(text);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        const size_t equals = line.find('=');
        if (inside && equals != std::string::npos) keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return keys;
}

std::string Value(const std::vector<std::pair<std::string, std::string>>& keys, const std::string& key) {
    for (const auto& [name, value] : keys)
        if (name == key) return value;
    return "(absent)";
}

// A wall clock that stands still, as libfaketime reads it in UTC, and the
// same moment for the headless run.
constexpr const char* stoppedClockText = "2023-11-14 22:13:20";
constexpr const char* stoppedClock = "1700000000.000";

// Runs `undo` as it goes out of scope, however the scope ends.
struct Undo {
    std::function<void()> undo;
    ~Undo() { undo(); }
};

// One Wine prefix and one X screen for every case.
struct WineSetUp {
    bool built = false;
    std::string why;  // when it could not be set up
    std::string display;
    fs::path prefix;
};

WineSetUp& Shared() {
    static WineSetUp setUp;
    return setUp;
}

class WindowsBuild : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WineSetUp& s = Shared();
        s.built = fs::exists(WindowsBuildDir() / "selvane.scr");
        if (!s.built) return;
        for (const char* tool : {"wine", "wineboot", "wineserver", "xdotool", "xwd"})
            if (!HaveProgram(tool)) {
                s.why = std::string(tool) + " is not installed (scripts/deps.sh --tests installs it)";
                return;
            }
        // An X screen of the tests' own, never the user's: the saver takes
        // it whole and the tests move its mouse.
        setenv("SELVANE_E2E_XVFB", "1", 1);
        const e2e::XScreen& x = e2e::TestXScreen();
        if (!x.available) {
            s.why = x.whyMissing;
            return;
        }
        s.display = x.display;
        s.prefix = fs::temp_directory_path() / ("selvane-wine-" + std::to_string(getpid()));
        fs::remove_all(s.prefix);
        const RunResult boot = RunProgram({"wineboot", "--init"}, {.environment = Environment(), .timeout = 240s});
        const RunResult settled = RunProgram({"wineserver", "-w"}, {.environment = Environment(), .timeout = 240s});
        if (!boot.succeeded() || !settled.succeeded() || !fs::exists(WindowsDirectory()))
            s.why = "wineboot did not make the prefix: " + boot.describe() + "\n" + boot.err;
    }

    static void TearDownTestSuite() {
        WineSetUp& s = Shared();
        if (s.prefix.empty()) return;
        // Ends this prefix's programs, and only them.
        RunProgram({"wineserver", "-k"}, {.environment = Environment(), .timeout = 30s});
        std::error_code ec;
        fs::remove_all(s.prefix, ec);
    }

    void SetUp() override {
        if (!Shared().built)
            GTEST_SKIP() << "the Windows build is absent (" << WindowsBuildDir() << "): scripts/windows.sh makes it";
        ASSERT_TRUE(Shared().why.empty()) << Shared().why;
        fs::remove(ControlIni());
    }

    static EnvironmentChanges Environment() {
        return {{"DISPLAY", Shared().display},
                {"WINEPREFIX", Shared().prefix.string()},
                {"WINEARCH", "win64"},
                {"WINEDEBUG", "-all"},
                // No prompt to install Mono or Gecko, which nothing here needs.
                {"WINEDLLOVERRIDES", "mscoree,mshtml="},
                // The Windows directory is the prefix's.
                {"WINDIR", std::nullopt}};
    }
    static fs::path WindowsDirectory() { return Shared().prefix / "drive_c" / "windows"; }
    static fs::path ControlIni() { return WindowsDirectory() / "control.ini"; }
    static fs::path Program(const std::string& name) { return WindowsBuildDir() / name; }

    // A Windows program under Wine, beside the test.
    std::unique_ptr<ChildProcess> Start(std::vector<std::string> argv, const std::string& directory = "") {
        argv.insert(argv.begin(), "wine");
        if (!directory.empty()) argv.insert(argv.begin(), {"env", "-C", directory});
        return std::make_unique<ChildProcess>(argv, Environment(), (Shared().prefix / "programs.log").string());
    }
    RunResult Run(std::vector<std::string> argv) {
        argv.insert(argv.begin(), "wine");
        return RunProgram(argv, {.environment = Environment(), .timeout = 120s});
    }
    RunResult Xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        return RunProgram(arguments, {.environment = Environment(), .timeout = 30s});
    }
    // The X windows of that exact name that are shown.
    std::vector<std::string> Windows(const std::string& name) {
        std::vector<std::string> ids;
        std::istringstream lines(Xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"}).out);
        for (std::string id; std::getline(lines, id);)
            if (!id.empty()) ids.push_back(id);
        return ids;
    }
    // Waits for the window, gives it the keyboard, and presses the keys.
    void PressIn(const std::string& name, const std::vector<std::string>& keys) {
        std::vector<std::string> shown;
        ASSERT_TRUE(WaitUntil([&] { return !(shown = Windows(name)).empty(); }, 30s)) << "no window " << name;
        ASSERT_TRUE(Xdotool({"windowfocus", shown.back()}).succeeded());
        std::this_thread::sleep_for(300ms);
        for (const std::string& key : keys) ASSERT_TRUE(Xdotool({"key", key}).succeeded());
    }
    e2e::Picture Screen() {
        e2e::Picture picture;
        const RunResult dump = RunProgram({"xwd", "-root", "-silent"}, {.environment = Environment(), .timeout = 30s});
        std::string error;
        EXPECT_TRUE(dump.succeeded() && e2e::ParseXwd(dump.out, picture, error)) << dump.describe() << error;
        return picture;
    }
    // The saver's first `count` pictures on the X screen (24 bits: a
    // display without a hardware palette) are the headless run's at the
    // same clock and the screen's whole size, pixel for pixel, each drawn
    // from where the one before left the random numbers; then a move ends
    // it.
    void ExpectPicturesOfTheHeadlessRun(int count) {
        const e2e::Picture desktop = Screen();
        ASSERT_GT(desktop.pixels.size(), 0u);

        // The headless run's pictures on a display of the same kind and size,
        // with the same settings: the defaults, and a hold of two seconds,
        // time enough to capture the screen a few times on a busy machine.
        const std::string settings = "[ScreenSaver.Selvane]\r\nTimeOnScreen=2\r\n";
        const fs::path headlessWindows = Shared().prefix / "headless-windows";
        fs::create_directories(headlessWindows);
        std::ofstream(headlessWindows / "control.ini", std::ios::binary) << settings;
        WriteControlIni(settings);
        const fs::path png = Shared().prefix / "headless-picture.png";
        const std::string size = std::to_string(desktop.width) + "x" + std::to_string(desktop.height);
        const RunResult exported = RunProgram({e2e::saverPath, "--export=" + size, png.string(),
                                               "--frames=" + std::to_string(count), "--display=truecolor",
                                               std::string("--start-time=") + stoppedClock},
                                              {.environment = {{"WINDIR", headlessWindows.string()}}, .timeout = 60s});
        ASSERT_TRUE(exported.succeeded()) << exported.describe() << "\n" << exported.err;
        std::vector<e2e::Picture> expected(static_cast<size_t>(count));
        for (size_t k = 0; k < expected.size(); k++) {
            std::string error;
            // One picture is the file named, more are numbered.
            const fs::path file = count == 1
                                      ? png
                                      : png.parent_path() / ("headless-picture-" + std::to_string(k + 1) + ".png");
            ASSERT_TRUE(e2e::ReadPng(file.string(), expected[k], error)) << error;
        }

        EnvironmentChanges environment = Environment();
        environment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
        environment["NO_FAKE_STAT"] = "1";
        environment["TZ"] = "UTC";
        ChildProcess saver({"faketime", "-f", stoppedClockText, "wine", Program("selvane.scr").string(), "/s"},
                           environment, (Shared().prefix / "programs.log").string());
        ASSERT_TRUE(saver.started());

        // Each picture grows, then stays for the seconds of its hold.
        for (size_t k = 0; k < expected.size(); k++) {
            e2e::Picture shown;
            const bool same = WaitUntil([&] { return (shown = Screen()).pixels == expected[k].pixels; },
                                        e2e::pictureLimit);
            EXPECT_TRUE(same) << "picture " << k + 1 << ": " << e2e::Difference(expected[k], shown);
            if (!same) break;
        }

        const bool ended = WaitUntil(
            [&] {
                Xdotool({"mousemove_relative", "--", "20", "20"});
                return saver.waitForExit(300ms).has_value();
            },
            20s);
        EXPECT_TRUE(ended) << "the mouse moved and the saver went on";
    }
    // The screen's DPI for the programs started from now on, as a user sets
    // it in the Control Panel; the programs of the prefix end first.
    void SetDpi(int dpi) {
        RunProgram({"wineserver", "-w"}, {.environment = Environment(), .timeout = 60s});
        const RunResult set = Run({"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                                   "/d", std::to_string(dpi), "/f"});
        EXPECT_TRUE(set.succeeded()) << set.describe() << "\n" << set.err;
        RunProgram({"wineserver", "-w"}, {.environment = Environment(), .timeout = 60s});
    }
    // The settings dialog's window, width and height, as it shows; Escape
    // then closes it.
    std::optional<std::pair<int, int>> SettingsDialogSize() {
        auto dialog = Start({Program("selvane.scr").string(), "/c"});
        std::vector<std::string> shown;
        if (!WaitUntil([&] { return !(shown = Windows("Selvane")).empty(); }, 60s)) return std::nullopt;
        std::istringstream geometry(Xdotool({"getwindowgeometry", "--shell", shown.back()}).out);
        int width = 0, height = 0;
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) height = std::atoi(line.c_str() + 7);
        }
        PressIn("Selvane", {"Escape"});
        EXPECT_TRUE(dialog->waitForExit(20s).has_value()) << "Escape did not end the dialog";
        if (width <= 0 || height <= 0) return std::nullopt;
        return std::pair(width, height);
    }
    // Why the headless run's pictures cannot be had to compare with; empty
    // when they can.
    static std::string WhyNoHeadlessPictures() {
        if (!HaveProgram("faketime")) return "faketime is not installed (scripts/deps.sh --tests installs it)";
        if (!fs::exists(e2e::saverPath)) return "the Linux build's saver is absent: " + e2e::saverPath;
        return {};
    }
    std::string ControlIniText() { return e2e::ReadFileBytes(ControlIni().string()); }
    void WriteControlIni(const std::string& text) { std::ofstream(ControlIni(), std::ios::binary) << text; }
};

size_t DistinctColours(const e2e::Picture& picture) {
    return std::set<uint32_t>(picture.pixels.begin(), picture.pixels.end()).size();
}

// The whole section of a first run, in the order the saver writes it.
const std::vector<std::pair<std::string, std::string>> defaultNumbers = {
    {"TimeOnScreen", "3"},  {"Granularity", "1"},   {"RandomGranularity", "1"}, {"PaletteIndex", "1"},
    {"RandomPalette", "1"}, {"PredefPalette", "1"}, {"FixedPalette", "0"},      {"SpecialEffects", "0"},
    {"PsycheDelay", "10"},  {"PsycheExtra", "0"},   {"PWProtected", "0"},       {"NoBlank", "0"},
    {"ExcludeZero", "0"},
};
constexpr const char* section = "ScreenSaver.Selvane";

TEST_F(WindowsBuild, SaverCoversTheScreenWritesItsSectionAndEndsOnAMouseMove) {
    const e2e::Picture desktop = Screen();
    auto saver = Start({Program("selvane.scr").string(), "/S"});
    ASSERT_TRUE(saver->started());

    // The first picture grows over the desktop until it covers the screen.
    e2e::Picture shown;
    const bool covered = WaitUntil(
        [&] {
            shown = Screen();
            if (shown.pixels.size() != desktop.pixels.size()) return false;
            size_t unchanged = 0;
            for (size_t k = 0; k < shown.pixels.size(); k++) unchanged += shown.pixels[k] == desktop.pixels[k];
            return unchanged < shown.pixels.size() / 10 && DistinctColours(shown) >= 64;
        },
        e2e::pictureLimit);
    ASSERT_TRUE(covered) << "the screen shows " << DistinctColours(shown) << " colours";

    // The first run wrote every key with its default, and the seven sets.
    const auto keys = SectionKeys(ControlIniText(), section);
    ASSERT_EQ(keys.size(), defaultNumbers.size() + 7) << ControlIniText();
    for (size_t k = 0; k < defaultNumbers.size(); k++) EXPECT_EQ(keys[k], defaultNumbers[k]);
    for (int n = 1; n <= 7; n++) EXPECT_EQ(keys[defaultNumbers.size() + n - 1].first, "Palette" + std::to_string(n));

    // One saver at a time: a second copy ends at once, and the first goes on.
    const RunResult second = Run({Program("selvane.scr").string(), "-s"});
    EXPECT_EQ(second.exitCode, 0) << second.describe();
    EXPECT_TRUE(saver->running());

    // A move of a few pixels ends it, with code 0.
    std::optional<int> code;
    const bool ended = WaitUntil(
        [&] {
            Xdotool({"mousemove_relative", "--", "20", "20"});
            return (code = saver->waitForExit(300ms)).has_value();
        },
        20s);
    ASSERT_TRUE(ended) << "the mouse moved and the saver went on";
    EXPECT_EQ(*code, 0);
}

// The whole saver on Windows makes the pictures of the Linux build: its first
// two pictures under Wine, on the X screen (24 bits: a display without a
// hardware palette), are the headless run's at the same clock, pixel for
// pixel, the second drawn from where the first left the random numbers.
// The first picture's seeds come from the wall clock (the colours' from its
// milliseconds at window creation, the clouds' from its seconds at the
// first picture), so the saver runs with libfaketime's wall clock stopped
// at the headless run's start; the monotonic clocks, which the timers and
// the message waits run on, are left alone, and so are the files' times,
// which Wine compares to decide whether the prefix needs updating. The
// seeds are thus exact: no window of milliseconds to search.
TEST_F(WindowsBuild, SaverShowsThePicturesOfTheHeadlessRun) {
    if (const std::string why = WhyNoHeadlessPictures(); !why.empty()) GTEST_SKIP() << why;
    ExpectPicturesOfTheHeadlessRun(2);
}

// Both programs declare themselves aware of each monitor's DPI, so that
// Windows neither enlarges their windows (blurred) nor hides the monitors'
// own pixels from them: the manifest in their resources, as the system's
// loader reads it, says per-monitor (version 2, and the older forms for
// older systems), and keeps the execution level each asks for.
TEST_F(WindowsBuild, ProgramsDeclarePerMonitorDpiAwareness) {
    const std::vector<std::pair<std::string, std::string>> programs = {{"selvane.scr", "asInvoker"},
                                                                       {"install.exe", "requireAdministrator"}};
    for (const auto& [program, level] : programs) {
        const RunResult read = Run({Program("manifest.exe").string(), Program(program).string()});
        ASSERT_TRUE(read.succeeded()) << program << ": " << read.describe() << "\n" << read.err;
        for (const std::string& wanted :
             {std::string("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, "
                          "PerMonitor</dpiAwareness>"),
              std::string(
                  "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"),
              "<requestedExecutionLevel level=\"" + level + "\""})
            EXPECT_NE(read.out.find(wanted), std::string::npos) << program << " lacks " << wanted << ":\n" << read.out;
    }
}

// At twice the ordinary DPI (a high-DPI monitor) the saver still covers the
// whole screen at its own pixels: the headless run's picture of the
// screen's size, pixel for pixel. And the settings dialog grows with the
// DPI, its text as legible as at 96.
TEST_F(WindowsBuild, AtTwiceTheDpiTheSaverKeepsTheScreensPixelsAndTheDialogGrows) {
    WriteControlIni("[ScreenSaver.Selvane]\r\nTimeOnScreen=7\r\n");
    const auto ordinary = SettingsDialogSize();
    ASSERT_TRUE(ordinary) << "dialog 2003 did not show";

    SetDpi(192);
    // Whatever happens, the cases after this one run at 96 DPI.
    const Undo back{[this] { SetDpi(96); }};
    const auto large = SettingsDialogSize();
    ASSERT_TRUE(large) << "dialog 2003 did not show at 192 DPI";
    for (const auto& [at96, at192] :
         {std::pair(ordinary->first, large->first), std::pair(ordinary->second, large->second)}) {
        EXPECT_GE(at192, at96 * 18 / 10) << "the dialog is " << large->first << "x" << large->second << " at 192 DPI, "
                                         << ordinary->first << "x" << ordinary->second << " at 96";
        EXPECT_LE(at192, at96 * 22 / 10);
    }

    if (const std::string why = WhyNoHeadlessPictures(); !why.empty()) GTEST_SKIP() << why;
    ExpectPicturesOfTheHeadlessRun(1);
}

TEST_F(WindowsBuild, PreviewRunsInTheGivenWindowUntilThatWindowGoes) {
    const RunResult host = Run({Program("saver_host.exe").string(), "preview", Program("selvane.scr").string()});
    EXPECT_TRUE(host.succeeded()) << host.describe() << "\n" << host.out << host.err;
    EXPECT_NE(host.out.find("pane: 320x240"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("after input: running"), std::string::npos) << host.out;
    // The saver's window was made: its first run wrote the section.
    EXPECT_EQ(SectionKeys(ControlIniText(), section).size(), defaultNumbers.size() + 7) << ControlIniText();
}

TEST_F(WindowsBuild, SettingsDialogAndPasswordNoteBelongToTheWindowGiven) {
    const RunResult configure = Run({Program("saver_host.exe").string(), "configure", Program("selvane.scr").string()});
    EXPECT_TRUE(configure.succeeded()) << configure.describe() << "\n" << configure.out;
    EXPECT_NE(configure.out.find("owner: host"), std::string::npos) << configure.out;

    const RunResult password = Run({Program("saver_host.exe").string(), "password", Program("selvane.scr").string()});
    EXPECT_TRUE(password.succeeded()) << password.describe() << "\n" << password.out;
    EXPECT_NE(password.out.find("owner: host"), std::string::npos) << password.out;
    EXPECT_NE(password.out.find("Windows keeps the password"), std::string::npos) << password.out;
}

TEST_F(WindowsBuild, SettingsDialogShowsAndOkWritesWhatItHolds) {
    // A section that is there already: no first-run write, so what OK
    // stores is all the dialog's: the options it shows, not the password
    // flag nor the palette sets.
    WriteControlIni("[ScreenSaver.Selvane]\r\nTimeOnScreen=7\r\n");
    auto dialog = Start({Program("selvane.scr").string(), "/c"});
    ASSERT_TRUE(WaitUntil([&] { return !Windows("Selvane").empty(); }, 60s)) << "dialog 2003 did not show";
    std::this_thread::sleep_for(1s);
    // Its band shows a cloud picture over the dialog's few colours.
    const e2e::Picture screen = Screen();
    EXPECT_GE(DistinctColours(screen), 32u);
    // For a look at it: build/windows-settings-dialog.png.
    const fs::path shot = fs::path(SELVANE_BUILD_DIR) / "windows-settings-dialog";
    RunProgram({"xwd", "-root", "-silent", "-out", shot.string() + ".xwd"}, {.environment = Environment()});
    if (HaveProgram("convert")) RunProgram({"convert", "xwd:" + shot.string() + ".xwd", shot.string() + ".png"});

    // The seconds field has the focus with its text selected: typing
    // replaces it, and Enter is OK.
    PressIn("Selvane", {"4", "2", "Return"});
    const auto code = dialog->waitForExit(20s);
    ASSERT_TRUE(code.has_value()) << "OK did not end the dialog";
    EXPECT_EQ(*code, 0);
    const auto keys = SectionKeys(ControlIniText(), section);
    EXPECT_EQ(Value(keys, "TimeOnScreen"), "42");
    EXPECT_EQ(keys.size(), defaultNumbers.size() - 1) << ControlIniText();
    EXPECT_EQ(Value(keys, "Granularity"), "1");
    EXPECT_EQ(Value(keys, "PWProtected"), "(absent)") << ControlIniText();
}

// Numbers in the file read as 16-bit ones, and OK writes them back as read,
// as in the Linux build.
TEST_F(WindowsBuild, NumbersInTheFileReadAsSixteenBits) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        // key, in the file, written back by OK
        {"TimeOnScreen", "1099511627776", "0"}, {"Granularity", "-5", "65531"}, {"PaletteIndex", "9", "2"},
        {"SpecialEffects", "4", "1"},           {"RandomPalette", "256", "0"},  {"PsycheDelay", "12abc", "12"},
        {"PsycheExtra", "65537", "1"},          {"NoBlank", "x", "0"},
    };
    std::string text = "[ScreenSaver.Selvane]\r\n";
    for (const auto& [key, stored, written] : cases) text += key + "=" + stored + "\r\n";
    WriteControlIni(text);
    auto dialog = Start({Program("selvane.scr").string(), "/c"});
    PressIn("Selvane", {"Return"});
    ASSERT_TRUE(dialog->waitForExit(20s).has_value()) << "OK did not end the dialog";
    const auto keys = SectionKeys(ControlIniText(), section);
    for (const auto& [key, stored, written] : cases) EXPECT_EQ(Value(keys, key), written) << key << "=" << stored;
}

TEST_F(WindowsBuild, InstallerCopiesTheSaverIntoTheWindowsDirectory) {
    const fs::path current = Shared().prefix / "install-from";
    const fs::path installed = WindowsDirectory() / "selvane.scr";
    fs::create_directories(current);
    fs::copy_file(Program("selvane.scr"), current / "selvane.scr", fs::copy_options::overwrite_existing);
    fs::remove(installed);
    // The temporary file that a killed installer left: no one holds it.
    const fs::path leftover = WindowsDirectory() / "~selvane-install-0000ABCD.tmp";
    std::ofstream(leftover, std::ios::binary) << "half a copy";

    // Continue, then the box that tells it went well.
    auto install = Start({Program("install.exe").string()}, current.string());
    PressIn("Selvane Installation", {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(installed); }, 30s)) << "Continue did not install the saver";
    PressIn("Selvane Installation", {"Return"});
    auto code = install->waitForExit(20s);
    ASSERT_TRUE(code.has_value()) << "the installer did not end after its box";
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(e2e::ReadFileBytes(installed.string()), e2e::ReadFileBytes(Program("selvane.scr").string()));
    EXPECT_FALSE(fs::exists(leftover)) << "the file a killed installer left is still there";

    // A copy that is there already is replaced, once the user says Yes.
    std::ofstream(current / "selvane.scr", std::ios::binary) << "a newer saver";
    install = Start({Program("install.exe").string()}, current.string());
    PressIn("Selvane Installation", {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Windows("Selvane Installation").size() >= 2; }, 30s)) << "no question";
    PressIn("Selvane Installation", {"Return"});
    ASSERT_TRUE(WaitUntil([&] { return e2e::ReadFileBytes(installed.string()) == "a newer saver"; }, 30s))
        << "Yes did not replace the old copy";
    PressIn("Selvane Installation", {"Return"});
    code = install->waitForExit(20s);
    ASSERT_TRUE(code.has_value()) << "the installer did not end after its box";
    EXPECT_EQ(*code, 1);
    for (const auto& entry : fs::directory_iterator(WindowsDirectory()))
        EXPECT_NE(entry.path().filename().string().rfind("~selvane-install-", 0), 0u) << entry.path() << " is left";
}

TEST_F(WindowsBuild, SaverUnitTestsPassOnWindows) {
    if (!fs::exists(Program("saver_units.exe")))
        GTEST_SKIP() << "the Windows build has no saver_units.exe (GoogleTest's source, Debian package googletest, "
                        "was not found)";
    const RunResult units = Run({Program("saver_units.exe").string(), "--gtest_brief=1"});
    EXPECT_TRUE(units.succeeded()) << units.describe() << "\n" << units.out << units.err;
}

}  // namespace
