// The saver when control.ini cannot be written: a read-only file, a
// read-only Windows directory, a Windows directory that cannot be made. The
// first run's write of the whole section fails; the saver says nothing, runs
// on with what it read (or with its defaults) and ends with code 0, and the
// file stays exactly as the user left it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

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

TEST(ProfileFaults, AReadOnlyControlIniIsReadAndLeftAlone) {
    PrivateWindows windows("read-only-file");
    const auto ini = windows.file("control.ini");
    WriteFile(ini, handEdited);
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

TEST(ProfileFaults, AReadOnlyWindowsDirectoryIsReadAndLeftAlone) {
    PrivateWindows windows("read-only-directory");
    const auto ini = windows.file("control.ini");
    WriteFile(ini, handEdited);
    ASSERT_EQ(::chmod(windows.dir().c_str(), 0555), 0);

    ProfileRun run = RunTheSaver();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.boxes, 0u);
    EXPECT_TRUE(run.ranToTheEnd);
    EXPECT_EQ(run.heldAfter, Held{});
    ExpectRanWithWhatItRead();
    EXPECT_EQ(Slurp(ini), handEdited);
    EXPECT_EQ(FilesIn(windows.dir()), 1u);
}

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

}  // namespace
