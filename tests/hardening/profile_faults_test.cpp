// The saver when control.ini cannot be written: a read-only file, a
// read-only Windows directory, a Windows directory that cannot be made, a
// FIFO in the file's place, a full disk. The first run's write of the whole
// section fails; the saver says nothing, runs on with what it read (or with
// its defaults) and ends with code 0, and the file stays exactly as the user
// left it. OK in the settings dialog and in "/a" say that nothing was
// stored. And the saver killed while it writes its first run's section: the
// file holds the section whole or as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "backend/headless/events.h"
#include "in_process_saver.h"
#include "kernel/trace.h"

namespace {

using namespace hardening;

constexpr int64_t runForMs = 2500;

// No TimeOnScreen: the saver takes this for its first run and writes the
// section. Every other value differs from its default, so that a saver that
// fell back on the defaults shows it.
const std::string handEdited =
    "; kept by hand\r\n"
    "[ScreenSaver.Selvane]\r\n"
    "SpecialEffects=2\r\n"
    "PsycheDelay=77\r\n"
    "PsycheExtra=1\r\n"
    "NoBlank=1\r\n"
    "FixedPalette=1\r\n"
    "RandomPalette=0\r\n"
    "PaletteIndex=1\r\n"
    "Palette1=red\r\n";

struct ProfileRun {
    int exitCode = -1;
    size_t boxes = 0;
    bool ranToTheEnd = false;
    Held heldAfter;
};

ProfileRun RunTheSaver() {
    platform::HeadlessBackend& backend = InstallHeadless(Screen{}, runForMs);
    ProfileRun run;
    run.exitCode = RunSaver();
    run.boxes = platform::trace::Active()->messageBoxes.size();
    run.ranToTheEnd = backend.ended();
    run.heldAfter = HeldNow();
    return run;
}

void ExpectRanWithWhatItRead() {
    EXPECT_EQ(SaverSettings.Psychedelic, 1);
    EXPECT_EQ(SaverSettings.MovingClouds, 0);
    EXPECT_EQ(SaverSettings.PsycheDelay, 77);
    EXPECT_EQ(SaverSettings.PsycheExtra, PSYCHE_EXTRA_PEPPER);
    EXPECT_EQ(SaverSettings.NoBlank, 1);
    EXPECT_EQ(SaverSettings.FixedPalette, 1);
    EXPECT_EQ(SaverSettings.RandomPalette, 0);
    EXPECT_EQ(PaletteSets[0].count, 1);
    EXPECT_EQ(PaletteSets[0].stops[0], ColourNames[6].value);  // RED
}

// Nothing beside control.ini: no half-written copy was left behind.
size_t FilesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename() != "scrnsave.lck") ++n;
    }
    return n;
}

// A control.ini that cannot be written because it is read-only, or because
// the Windows directory that holds it is.
struct ReadOnlyCase {
    const char* name;  // the case's name, and its private directory's
    bool directory;    // the directory read-only, else the file
};

class ReadOnly : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnly, ControlIniIsReadAndLeftAlone) {
    PrivateWindows windows(GetParam().name);
    const auto ini = windows.file("control.ini");
    WriteFile(ini, handEdited);
    if (GetParam().directory)
        ASSERT_EQ(::chmod(windows.dir().c_str(), 0555), 0);
    else
        ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);

    ProfileRun run = RunTheSaver();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, 0u);
    EXPECT_TRUE(run.ranToTheEnd);
    EXPECT_EQ(run.heldAfter, Held{});
    ExpectRanWithWhatItRead();
    EXPECT_EQ(Slurp(ini), handEdited);
    EXPECT_EQ(FilesIn(windows.dir()), 1u);
}

INSTANTIATE_TEST_SUITE_P(ProfileFaults, ReadOnly,
                         testing::Values(ReadOnlyCase{"File", false}, ReadOnlyCase{"WindowsDirectory", true}),
                         [](const testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.name); });

TEST(ProfileFaults, AWindowsDirectoryThatCannotBeMadeGivesTheDefaults) {
    PrivateWindows windows("no-directory");
    const auto plain = windows.file("plain");
    WriteFile(plain, "a file, not a directory\n");
    windows.point(plain / "windows");

    ProfileRun run = RunTheSaver();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, 0u);
    EXPECT_TRUE(run.ranToTheEnd);
    EXPECT_EQ(run.heldAfter, Held{});
    EXPECT_EQ(SaverSettings.TimeOnScreen, 3);
    EXPECT_EQ(SaverSettings.PsycheDelay, 10);
    EXPECT_EQ(SaverSettings.MovingClouds, 0);
    EXPECT_EQ(SaverSettings.Psychedelic, 0);
    EXPECT_EQ(SaverSettings.RandomPalette, 1);
    EXPECT_EQ(PaletteSets[0].count, 3);
    EXPECT_EQ(Slurp(plain), "a file, not a directory\n");
}

constexpr char settingsNotSaved[] = "The settings could not be saved: control.ini cannot be written.";
constexpr char passwordNotStored[] = "The password cannot be stored.";

// The saver's entry with this command line and these events, as a user
// gives them; the message boxes it showed.
std::vector<std::string> RunWithEvents(const char* option, const std::string& events) {
    platform::HeadlessOptions options = Options(Screen{640, 480}, runForMs);
    std::string error;
    EXPECT_TRUE(platform::ParseEvents(events, "events", options.script, error)) << error;
    InstallFresh(std::make_unique<platform::HeadlessBackend>(std::move(options)));
    std::string commandLine = option;
    EXPECT_EQ(WinMain(platform::ProgramInstance, 0, commandLine.data(), SW_SHOW), 0);
    std::vector<std::string> boxes;
    for (const auto& box : platform::trace::Active()->messageBoxes) boxes.push_back(box.text);
    EXPECT_EQ(HeldNow(), Held{});
    return boxes;
}

// OK, the box that it brings answered, then Escape: the dialog stays until
// the user leaves it.
const std::string okThenEscape = "1 key RETURN\n2 key ESCAPE\n";

// "/a" sets a new password: both fields typed, then OK; Escape after the box.
const std::string newPassword = "1 click-id " + std::to_string(IDC_NEW_PASSWORD) + "\n1.1 type fresh-one\n" +
                                "1.2 click-id " + std::to_string(IDC_RETYPE_PASSWORD) + "\n1.3 type fresh-one\n" +
                                "1.5 key RETURN\n2 key ESCAPE\n";

// OK in the settings dialog and in "/a" with a read-only control.ini: the
// box, and the file as it was.
TEST(ProfileFaults, OkWithAReadOnlyControlIniSaysThatNothingWasStored) {
    for (const auto& [option, events, box] :
         {std::tuple{"/c", okThenEscape, settingsNotSaved}, std::tuple{"/a", newPassword, passwordNotStored}}) {
        SCOPED_TRACE(option);
        PrivateWindows windows("read-only-dialog");
        const auto ini = windows.file("control.ini");
        WriteFile(ini, handEdited);
        ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);

        EXPECT_EQ(RunWithEvents(option, events), std::vector<std::string>{box});
        EXPECT_EQ(Slurp(ini), handEdited);
        EXPECT_EQ(FilesIn(windows.dir()), 1u);
    }
}

// Runs the saver in a child process, its standard error into `errors`; the
// child's exit code, or -1 when it had to be killed after `seconds`.
template <typename Body>
int InAChild(const std::filesystem::path& errors, int seconds, Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        _exit(body());
    }
    for (int i = 0; i < seconds * 100; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// A disk that takes nothing more: the limit on a file's size fails every
// write of the file's replacement as a full disk does, while the file can
// still be opened for writing. The profile service keeps writes back and
// makes them later; OK in the settings dialog and in "/a" learn all the same
// that theirs were lost, in time to say so, and the dialog stays.
TEST(ProfileFaults, OkOnAFullDiskSaysThatNothingWasStored) {
    struct Case {
        const char* what;
        const char* option;
        const std::string& events;
        const char* box;
    } cases[] = {
        {"the settings dialog", "/c", okThenEscape, settingsNotSaved},
        {"the change of password", "/a", newPassword, passwordNotStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateWindows windows("full-disk");
        const auto ini = windows.file("control.ini");
        WriteFile(ini, handEdited);
        const int code = InAChild("/dev/null", 60, [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
            return RunWithEvents(c.option, c.events) == std::vector<std::string>{c.box} ? 0 : 1;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Slurp(ini), handEdited);
        EXPECT_EQ(FilesIn(windows.dir()), 1u);
    }
}

TEST(ProfileFaults, AFifoAsControlIniIsRefusedAndTheSaverRunsOnItsDefaults) {
    PrivateWindows windows("fifo");
    const auto ini = windows.file("control.ini");
    ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
    const auto errors = windows.file("errors.txt");
    const int code = InAChild(errors, 20, [] {
        ProfileRun run = RunTheSaver();
        const bool defaults = SaverSettings.TimeOnScreen == 3 && SaverSettings.PsycheDelay == 10 &&
                              SaverSettings.RandomPalette == 1 && PaletteSets[0].count == 3;
        return run.exitCode == 0 && run.boxes == 0 && run.ranToTheEnd && defaults ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::is_fifo(ini));
    EXPECT_EQ(Slurp(errors),
              "profile: " + ini.string() + " is a FIFO, not a regular file; it is neither read nor written\n");
}

TEST(ProfileFaults, TheFirstRunsSectionIsWholeOrAbsentWhereverTheSaverIsKilled) {
    PrivateWindows windows("killed");
    const auto ini = windows.file("control.ini");
    const auto errors = windows.file("errors.txt");
    auto sectionKeys = [] {
        char keys[2048];
        int n = GetPrivateProfileString("ScreenSaver.Selvane", nullptr, "", keys, sizeof keys, "control.ini");
        int count = 0;
        for (int i = 0; i < n; i += static_cast<int>(std::strlen(keys + i)) + 1) ++count;
        return count;
    };

    // How long a whole run takes, and that it leaves the section whole.
    WriteFile(ini, handEdited);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(InAChild(errors, 60, [] { return RunTheSaver().exitCode; }), 0);
    const auto whole = std::chrono::steady_clock::now() - start;
    const int wholeKeys = sectionKeys();
    ASSERT_EQ(wholeKeys, 20);  // thirteen numbers and seven palettes

    for (int round = 1; round < 40; ++round) {
        WriteFile(ini, handEdited);
        pid_t pid = fork();
        if (pid == 0) _exit(RunTheSaver().exitCode);
        std::this_thread::sleep_for(whole * round / 40);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        const std::string after = Slurp(ini);
        if (after != handEdited) {
            EXPECT_EQ(sectionKeys(), wholeKeys) << "killed at " << round << "/40 of a run:\n" << after;
            EXPECT_EQ(after.substr(0, 16), "; kept by hand\r\n");
        }
    }
}

}  // namespace
