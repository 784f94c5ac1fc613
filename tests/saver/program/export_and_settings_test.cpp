// The saver's command line beyond /s and /c: pictures exported as PNG
// (--export), and settings given for one run (--set).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "saver/run_saver.h"

namespace {

using saver_test::PrivateWindows;
using saver_test::RunSaver;

constexpr const char* startTime = "--start-time=1700000000.123";

// The headless snapshot of the finished first picture: the picture stays, so
// the run's end finds it whole.
std::string FinishedFirstPicture(const PrivateWindows& windows, const std::string& size, const std::string& kind) {
    const std::string png = windows.file("snapshot.png").string();
    const auto run = RunSaver({"/s", "--headless=" + size, "--display=" + kind, startTime, "--run-for=10",
                               "--set=TimeOnScreen=0", "--snapshot=" + png},
                              windows.dir());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return windows.read("snapshot.png");
}

class Export : public testing::TestWithParam<const char*> {};

// With the saver's own settings (a picture every three seconds), with no
// command to run the saver: the export is the finished first picture.
TEST_P(Export, IsTheHeadlessSnapshotOfTheFinishedFirstPicture) {
    PrivateWindows windows(std::string("export-") + GetParam());
    const std::string expected = FinishedFirstPicture(windows, "200x150", GetParam());
    ASSERT_FALSE(expected.empty());
    const auto run = RunSaver({"--export=200x150", windows.file("out.png").string(),
                               "--display=" + std::string(GetParam()), startTime},
                              windows.dir());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(windows.read("out.png") == expected) << "the export differs from the snapshot";
}

INSTANTIATE_TEST_SUITE_P(DisplayKinds, Export, testing::Values("palette256", "truecolor", "colors16"));

TEST(ExportFrames, WritesEachPictureInTurnTheFirstBeingTheSnapshot) {
    PrivateWindows windows("export-frames");
    const std::string first = FinishedFirstPicture(windows, "120x90", "palette256");
    // A hold longer than one timer's reach sets the timer again over the
    // same picture: it is still one picture.
    const auto run = RunSaver({"--export=120x90", windows.file("wall.png").string(), "--frames=3", startTime,
                               "--set=TimeOnScreen=100"},
                              windows.dir());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string one = windows.read("wall-1.png"), two = windows.read("wall-2.png"),
                      three = windows.read("wall-3.png");
    EXPECT_TRUE(one == first);
    EXPECT_FALSE(two.empty());
    EXPECT_FALSE(three.empty());
    EXPECT_NE(one, two);
    EXPECT_NE(two, three);
    EXPECT_FALSE(std::filesystem::exists(windows.file("wall.png")));
}

// Pictures that hold for ever: the first is written, and a second never
// comes, which the exit code tells.
TEST(ExportFrames, APictureThatHoldsForEverIsTheLastThereIs) {
    PrivateWindows windows("export-forever");
    const auto run = RunSaver({"--export=64x48", windows.file("w.png").string(), "--frames=2", startTime,
                               "--set=TimeOnScreen=0"},
                              windows.dir());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("finished 1 of the 2 pictures"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(windows.file("w-1.png")));
}

// A picture that cannot be written (here a FIFO in its place; a full disk
// alike) ends the export there with its message: no picture after it.
TEST(ExportFrames, StopsAtThePictureItCannotWrite) {
    PrivateWindows windows("export-blocked");
    ASSERT_EQ(mkfifo(windows.file("w-2.png").c_str(), 0600), 0);
    const auto run = RunSaver({"--export=64x48", windows.file("w.png").string(), "--frames=3", startTime,
                               "--set=TimeOnScreen=1"},
                              windows.dir());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("w-2.png: cannot write the snapshot: it is a FIFO"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("pictures asked for"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(windows.file("w-1.png")));
    EXPECT_FALSE(std::filesystem::exists(windows.file("w-3.png"))) << "a picture after the gap";
}

struct BadCommand {
    std::vector<std::string> args;
    const char* said;
};

class BadExport : public testing::TestWithParam<BadCommand> {};

TEST_P(BadExport, IsRefusedWithTwo) {
    PrivateWindows windows("export-bad");
    const auto run = RunSaver(GetParam().args, windows.dir());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BadExport,
    testing::Values(BadCommand{{"--export=64x48"}, "the file follows the size"},
                    BadCommand{{"--export=64", "a.png"}, "WIDTHxHEIGHT"},
                    BadCommand{{"--export=64x48", "a.png", "--headless=64x48"}, "no place in a picture export"},
                    BadCommand{{"--export=64x48", "a.png", "--snapshot=b.png"}, "no place in a picture export"},
                    BadCommand{{"--frames=2"}, "--frames belongs to a picture export"},
                    BadCommand{{"--export=64x48", "a.png", "--frames=0"}, "1 to 100000"},
                    BadCommand{{"--export=64x48", "a.png", "--root"}, "exclude each other"},
                    BadCommand{{"--set=Granularity"}, "KEY=VALUE"}, BadCommand{{"--set==4"}, "KEY=VALUE"},
                    BadCommand{{"--set=Granularity=1\n[x]"}, "text of one line"}));

// A setting given on the command line holds for the run, and the file keeps
// its own value, even through the first run's write of every key.
TEST(SetOption, HoldsForTheRunAndNeverReachesTheFile) {
    PrivateWindows windows("set");
    // The same picture as a run whose file holds the value.
    windows.write("control.ini", "[ScreenSaver.Selvane]\nGranularity=40\nRandomGranularity=0\nTimeOnScreen=0\n");
    const std::string byFile = FinishedFirstPicture(windows, "96x72", "palette256");
    const std::string fileAfter = windows.read("control.ini");

    windows.write("control.ini", "[ScreenSaver.Selvane]\nGranularity=2\n");
    const std::string png = windows.file("set.png").string();
    const auto run = RunSaver({"--export=96x72", png, startTime, "--set=granularity=7", "--set=Granularity=40",
                               "--set=RandomGranularity=0"},
                              windows.dir());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(windows.read("set.png") == byFile) << "the settings given did not hold";
    const std::string file = windows.read("control.ini");
    // The first run wrote the other keys, but not the ones given.
    EXPECT_NE(file.find("Granularity=2\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("RandomGranularity"), std::string::npos) << file;
    EXPECT_NE(file.find("TimeOnScreen=3"), std::string::npos) << file;
    EXPECT_NE(fileAfter.find("Granularity=40"), std::string::npos);
}

}  // namespace

namespace {

// A key the saver's section does not have (misspelt, say) would do nothing:
// in every mode that reads the settings it is refused as a bad option is,
// with the keys the section has, and nothing of its screen is written; a
// key in another case is the same key.
class UnknownSetting : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(UnknownSetting, IsRefusedNamingTheKeys) {
    PrivateWindows windows("set-unknown");
    const std::string png = windows.file("unknown.png").string();
    std::vector<std::string> args;
    for (std::string arg : GetParam()) {
        if (const size_t at = arg.find("PNG"); at != std::string::npos) arg.replace(at, 3, png);
        args.push_back(arg);
    }
    args.push_back("--set=timeonscreen=5");
    args.push_back("--set=TimeOnScren=5");
    const auto run = RunSaver(args, windows.dir());
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("--set=TimeOnScren=5: the section [ScreenSaver.Selvane] has no key TimeOnScren; its keys "
                           "are TimeOnScreen, Granularity, "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(", Palette7\n"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(png)) << "a refused run wrote its screen";
}

INSTANTIATE_TEST_SUITE_P(Modes, UnknownSetting,
                         testing::Values(std::vector<std::string>{"/s", "--headless=64x48", "--snapshot=PNG"},
                                         std::vector<std::string>{"/c", "--headless=640x600", "--snapshot=PNG"},
                                         std::vector<std::string>{"--export=64x48", "PNG"}));

}  // namespace
