// The saver when control.ini cannot be written: a read-only file, a
// read-only Windows directory, a Windows directory that cannot be made, a
// FIFO in the file's place. The first run's write of the whole section
// fails; the saver says nothing, runs on with what it read (or with its
// defaults) and ends with code 0, and the file stays exactly as the user
// left it. And the saver killed while it writes its first run's section:
// the file holds the section whole or as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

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

TEST(ProfileFaults, OkInTheSettingsDialogWithAReadOnlyControlIni) {
    PrivateWindows windows("read-only-dialog");
    const auto ini = windows.file("control.ini");
    WriteFile(ini, handEdited);
    ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);

    platform::HeadlessBackend& backend = InstallHeadless(Screen{640, 480}, runForMs);
    for (auto kind : {platform::InputEvent::Kind::keyDown, platform::InputEvent::Kind::keyUp}) {
        platform::InputEvent enter;
        enter.kind = kind;
        enter.key = VK_RETURN;
        enter.character = '\r';
        backend.queueInput(enter);
    }
    char commandLine[] = "/c";
    EXPECT_EQ(WinMain(platform::ProgramInstance, 0, commandLine, SW_SHOW), 0);
    EXPECT_EQ(Slurp(ini), handEdited);
    EXPECT_EQ(FilesIn(windows.dir()), 1u);
    EXPECT_EQ(HeldNow(), Held{});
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
    EXPECT_EQ(Slurp(errors), "profile: " + ini.string() +
                                 " is a FIFO, not a regular file; it is neither read nor written\n");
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
