// The saver as a program: its command line, its headless run, its warnings
// and exit codes, its files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include "run_saver.h"

namespace {

using saver_test::PrivateWindows;
using saver_test::RunSaver;

// A PNG starts with one non-ASCII byte and then the letters PNG, so the comparison begins at index
// 1. The size test must come first: it turns down an empty string, on which compare at position 1
// would throw, and asks for more than the eight-byte signature.
bool IsPng(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(1, 3, "PNG") == 0; }

TEST(CommandLine, HeadlessRunWritesASnapshotAndTheSettings) {
    PrivateWindows windows("headless-run");
    auto snapshot = windows.file("out.png");
    auto run = RunSaver({"/s", "--headless=640x480", "--run-for=2", "--snapshot=" + snapshot.string()}, windows.dir());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(IsPng(windows.read("out.png")));
    EXPECT_NE(windows.read("control.ini").find("[ScreenSaver.Selvane]"), std::string::npos);
}

TEST(CommandLine, RunningOptionsIgnoreCase) {
    for (const char* option : {"/s", "-S", "s", "/S"}) {
        // The directory is made inside the loop, so the settings checked below belong to this
        // spelling of the option and not to an earlier one.
        PrivateWindows windows("options");
        auto run = RunSaver({option, "--headless=32x24", "--run-for=1"}, windows.dir());
        EXPECT_EQ(run.exitCode, 0) << option << ": " << run.err;
        // Only the saver itself writes its settings on a headless screen.
        EXPECT_FALSE(windows.read("control.ini").empty()) << option;
    }
}

TEST(CommandLine, ConfiguringSaysPlainlyWhatItCannotDoYet) {
    for (const char* option : {"/c", "-C", "c", "", "/x"}) {
        PrivateWindows windows("configure");
        std::vector<std::string> args = {"--headless=64x48"};
        if (*option)
            args.insert(args.begin(), option);
        auto run = RunSaver(args, windows.dir());
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_NE(run.err.find("message box: ScreenSaver.Selvane: The settings of this screen saver cannot be changed"),
                  std::string::npos)
            << option << ": " << run.err;
    }
}

TEST(CommandLine, HelpNamesTheOptions) {
    PrivateWindows windows("help");
    auto run = RunSaver({"--help"}, windows.dir());
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"/s", "/c", "--headless", "--snapshot", "--events", "--memory-limit"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(CommandLine, AMalformedOptionIsRefusedPlainly) {
    PrivateWindows windows("bad-option");
    // The size is width x height, so 0x10 is a width of zero and not a hexadecimal number. The
    // other cases are letters for digits, an unknown display and a negative time.
    for (const char* bad : {"--headless=0x10", "--headless=axb", "--display=mono", "--run-for=-1"}) {
        auto run = RunSaver({"/s", bad}, windows.dir());
        // Exit code 2 sets a refused command line apart from the 0 of a run that ended normally,
        // and from the 0 of a low-memory run.
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_FALSE(run.err.empty()) << bad;
    }
}

TEST(CommandLine, ASecondCopyEndsAtOnce) {
    PrivateWindows windows("second-copy");
    // The running copy holds the lock of the Windows directory.
    int fd = open(windows.file("scrnsave.lck").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    auto run = RunSaver({"/s", "--headless=64x48", "--run-for=5"}, windows.dir());
    close(fd);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(windows.read("control.ini").empty()) << "the second copy made its window";
}

TEST(CommandLine, AKeyEndsTheSaver) {
    PrivateWindows windows("key");
    // The snapshot at 0.5 comes before the key at 0.6, so before.png shows that the saver was up
    // and drawing until the key arrived. No --run-for is given, which leaves the key as the
    // scripted way out.
    windows.write("events", "# a key at half a second\n0.5 snapshot " + windows.file("before.png").string() +
                                "\n0.6 key\n");
    auto run = RunSaver({"/s", "--headless=64x48", "--events=" + windows.file("events").string()}, windows.dir());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(IsPng(windows.read("before.png")));
}

// The warnings of a saver short of memory (64 x 48, palette 256): the
// palette block takes 1032 bytes, a frame 3072, the bitmap header 1064.
struct MemoryCase {
    // Serves as the directory name and as the suffix of the test's name, so it must be unique and
    // keep to letters, digits and underscores.
    const char* name;
    const char* specialEffects;
    // In bytes, passed on as --memory-limit.
    int limit;
    const char* warning;  // as the box is reported on standard error
};

class LowMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(LowMemory, WarnsAndEndsOrGoesOn) {
    // The settings file is written before the run so that SpecialEffects is already chosen when
    // the saver starts. Afterwards the same value must still be there, even when the warning says
    // the option was switched off.
    const MemoryCase& c = GetParam();
    PrivateWindows windows(c.name);
    windows.write("control.ini", std::string("[ScreenSaver.Selvane]\nTimeOnScreen=1\nSpecialEffects=") +
                                     c.specialEffects + "\n");
    auto run = RunSaver({"/s", "--headless=64x48", "--run-for=3", "--memory-limit=" + std::to_string(c.limit)},
                        windows.dir());
    // Running short of memory is no failure to the caller: the code is 0 whether the saver ended
    // early or went on, and the warning text alone tells the cases apart.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find(std::string("message box: ScreenSaver.Selvane: ") + c.warning), std::string::npos)
        << run.err;
    // The option stays in the file whatever memory there was.
    EXPECT_NE(windows.read("control.ini").find(std::string("SpecialEffects=") + c.specialEffects),
              std::string::npos);
}

// Each limit admits the earlier blocks and stops at the next. 5368 leaves 200 bytes after palette,
// one frame and header, too few for a second frame of 3072; 2032 leaves 1000 after the palette,
// too few for the first frame; 4604 leaves 500 after palette and frame, too few for the header's
// 1064; 500 is below the palette's 1032. In the first warning the line break is matched as a
// backslash and an n.
INSTANTIATE_TEST_SUITE_P(
    Cases, LowMemory,
    testing::Values(
        MemoryCase{"OneFrameForMovingClouds", "1", 1032 + 3072 + 1064 + 200,
                   "Not enough memory for the moving clouds.\\nOption switched off."},
        MemoryCase{"NoFrame", "0", 1032 + 1000, "Not enough memory to complete the operation"},
        MemoryCase{"NoBitmapHeader", "0", 1032 + 3072 + 500, "Not enough memory to initialize the bitmap"},
        MemoryCase{"NoPaletteBlock", "0", 500, "No memory for palette"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
