// The saver as a program: its command line, its headless run, its warnings
// and exit codes, its files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "saver/run_saver.h"
#include "scrnsave/single_copy.h"

namespace {

using platform::RunKind;
using platform::scrnsave::LockDirectory;
using platform::scrnsave::LockFileName;
using saver_test::PrivateWindows;
using saver_test::RunSaver;
namespace fs = std::filesystem;

// A PNG file begins with a byte outside ASCII, so the letters are looked for at offset 1. The size
// test comes first because compare throws when its start lies past the end, as it would for an
// empty string.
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
        // A directory made anew for each spelling, so that the settings found below come from this
        // run and not from the one before.
        PrivateWindows windows("options");
        auto run = RunSaver({option, "--headless=32x24", "--run-for=1"}, windows.dir());
        EXPECT_EQ(run.exitCode, 0) << option << ": " << run.err;
        // Only the saver itself writes its settings on a headless screen.
        EXPECT_FALSE(windows.read("control.ini").empty()) << option;
    }
}

// Every option but running shows the settings dialog; OK there writes the
// section, and no message box stands in for the dialog.
TEST(CommandLine, ConfiguringShowsTheSettingsDialog) {
    for (const char* option : {"/c", "-C", "c", "", "/x"}) {
        PrivateWindows windows("configure");
        // Each line gives a time in seconds, an action and its argument. The first click changes a
        // setting and the second, id 1 (IDOK), closes the dialog a second later.
        windows.write("events", "1 click-id 3586\n2 click-id 1\n");
        std::vector<std::string> args = {"--headless=640x600", "--events=" + windows.file("events").string()};
        // The empty string stands for a command line with no option at all: nothing is inserted,
        // rather than an empty argument.
        if (*option) args.insert(args.begin(), option);
        auto run = RunSaver(args, windows.dir());
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_EQ(run.err.find("message box:"), std::string::npos) << option << ": " << run.err;
        // A first run writes TimeOnScreen=3 by itself, so the 0 shows that the click in the dialog
        // reached the file.
        EXPECT_NE(windows.read("control.ini").find("TimeOnScreen=0"), std::string::npos) << option;
    }
}

TEST(CommandLine, HelpNamesTheOptions) {
    PrivateWindows windows("help");
    auto run = RunSaver({"--help"}, windows.dir());
    EXPECT_EQ(run.exitCode, 0);
    // Position 0 means that the usage line opens the output; text found further down would fail as
    // well.
    EXPECT_EQ(run.out.find("Usage: selvane.scr [OPTION]... [/s | /c | /a]\n"), 0u) << run.out;
    for (const char* word : {"/s", "/c", "--headless", "--snapshot", "--events", "--memory-limit", "--version"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(CommandLine, VersionNamesTheProgramAndItsVersion) {
    PrivateWindows windows("version");
    auto run = RunSaver({"--version"}, windows.dir());
    EXPECT_EQ(run.exitCode, 0);
    // Compares the first line with its newline. Without a newline, npos + 1 wraps to 0 and the
    // empty string fails the comparison. SELVANE_VERSION must be a string literal, since it is
    // joined to its neighbours at compile time.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "selvane.scr (Selvane) " SELVANE_VERSION "\n");
    EXPECT_EQ(windows.read("control.ini"), "") << "--version ran the saver";
}

TEST(CommandLine, AMalformedOptionIsRefusedPlainly) {
    PrivateWindows windows("bad-option");
    // Zero width, letters for numbers, an unknown display kind and a negative time. With /s in
    // front, an option wrongly accepted would start the saver and not end in 2.
    for (const char* bad : {"--headless=0x10", "--headless=axb", "--display=mono", "--run-for=-1"}) {
        auto run = RunSaver({"/s", bad}, windows.dir());
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_FALSE(run.err.empty()) << bad;
    }
}

TEST(CommandLine, AKeyEndsTheSaver) {
    PrivateWindows windows("key");
    // The snapshot has to come before the key, which ends the run. No --run-for is given below, so
    // the key alone is the scripted end.
    windows.write("events",
                  "# a key at half a second\n0.5 snapshot " + windows.file("before.png").string() + "\n0.6 key\n");
    auto run = RunSaver({"/s", "--headless=64x48", "--events=" + windows.file("events").string()}, windows.dir());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(IsPng(windows.read("before.png")));
}

// The warnings of a saver short of memory (64 x 48, palette 256): the
// palette block takes 1032 bytes, a frame 3072, the bitmap header 1064.
struct MemoryCase {
    // Serves as the directory's name and as the test's name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    const char* specialEffects;
    // In bytes, handed to --memory-limit.
    int limit;
    const char* warning;  // as the box is reported on standard error
};

class LowMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(LowMemory, WarnsAndEndsOrGoesOn) {
    const MemoryCase& c = GetParam();
    PrivateWindows windows(c.name);
    windows.write("control.ini",
                  std::string("[ScreenSaver.Selvane]\nTimeOnScreen=1\nSpecialEffects=") + c.specialEffects + "\n");
    auto run = RunSaver({"/s", "--headless=64x48", "--run-for=3", "--memory-limit=" + std::to_string(c.limit)},
                        windows.dir());
    // Running short of memory still ends with 0, whether the saver goes on or gives up; the
    // warning is what tells the cases apart.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find(std::string("message box: ScreenSaver.Selvane: ") + c.warning), std::string::npos)
        << run.err;
    // The option stays in the file whatever memory there was.
    EXPECT_NE(windows.read("control.ini").find(std::string("SpecialEffects=") + c.specialEffects), std::string::npos);
}

// Each limit lets the earlier blocks through and stops at one. 1032 + 3072 + 1064 + 200 = 5368
// holds the palette, one frame and the header, but the 200 left over cannot hold a second frame of
// 3072. 1032 + 1000 leaves too little for the first frame, 1032 + 3072 + 500 too little for the
// header of 1064, and 500 is less than the palette block. The doubled backslash expects a
// backslash and an n, the box's line break as reported on one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LowMemory,
    testing::Values(MemoryCase{"OneFrameForMovingClouds", "1", 1032 + 3072 + 1064 + 200,
                               "Not enough memory for the moving clouds.\\nOption switched off."},
                    MemoryCase{"NoFrame", "0", 1032 + 1000, "Not enough memory to complete the operation"},
                    MemoryCase{"NoBitmapHeader", "0", 1032 + 3072 + 500, "Not enough memory to initialize the bitmap"},
                    MemoryCase{"NoPaletteBlock", "0", 500, "No memory for palette"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------ one copy at a time

// A run-time directory of the test's own in XDG_RUNTIME_DIR, which the
// saver started by the test inherits.
class PrivateRuntimeDirectory {
public:
    // Must be built before a HeldLock or a run, since both take the directory from the
    // environment. The XDG convention wants it open to its owner alone, hence owner_all.
    PrivateRuntimeDirectory() : dir_("runtime") {
        fs::permissions(dir_.dir(), fs::perms::owner_all);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Copied at once, because setenv may invalidate the pointer that getenv returned.
        if (old) old_ = old;
        setenv("XDG_RUNTIME_DIR", dir_.dir().c_str(), 1);
    }
    // An unset variable and an empty one are different states; the optional keeps them apart, so
    // each is put back as it was.
    ~PrivateRuntimeDirectory() {
        if (old_)
            setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    const fs::path& dir() const { return dir_.dir(); }

private:
    PrivateWindows dir_;
    std::optional<std::string> old_;
};

// The lock of a running copy, held as long as this lives.
class HeldLock {
public:
    // Finds the lock file through the saver's own LockDirectory and LockFileName, so both sides
    // meet at the same path. LOCK_NB makes a lock already taken show in held() instead of blocking
    // the test. O_CLOEXEC keeps the descriptor out of the saver started later, which would
    // otherwise share the lock and could prolong it.
    HeldLock(const fs::path& windows, RunKind kind) {
        std::string why;
        auto dir = LockDirectory(std::getenv("XDG_RUNTIME_DIR"), "/tmp", why);
        if (dir) fd_ = open((*dir + "/" + LockFileName(windows, kind)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    // Closing the descriptor gives up the flock; the file itself stays behind.
    ~HeldLock() {
        if (fd_ >= 0) close(fd_);
    }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

const char turnedAway[] = "another copy of this screen saver is running headless";

// The lock's place is seen from the copies it turns away, below.
TEST(SingleCopy, TheWindowsDirectoryHoldsOnlyTheSettingsAndTheLockGoesWithTheSaver) {
    PrivateRuntimeDirectory runtime;
    PrivateWindows windows("lock-place");
    // A file left by a copy that was killed holds no lock.
    fs::create_directory(runtime.dir() / "selvane");
    fs::permissions(runtime.dir() / "selvane", fs::perms::owner_all);
    // The temporary stream creates an empty file and closes it straight away, leaving a name that
    // nobody has locked.
    std::ofstream(runtime.dir() / "selvane" / LockFileName(windows.dir(), RunKind::headless));
    auto run = RunSaver({"/s", "--headless=32x24", "--run-for=1"}, windows.dir());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(windows.read("control.ini").empty()) << run.err;
    EXPECT_EQ(fs::status(runtime.dir() / "selvane").permissions(), fs::perms::owner_all);
    // The leftover file had the name this run uses for its lock, so an empty directory shows that
    // the saver took it over and removed it at its end.
    EXPECT_TRUE(fs::is_empty(runtime.dir() / "selvane"));
    for (const auto& entry : fs::directory_iterator(windows.dir())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "control.ini" || name == ".stdout" || name == ".stderr") << name;
    }
}

TEST(SingleCopy, ASecondCopySaysItEndsAndWritesNothing) {
    PrivateRuntimeDirectory runtime;
    PrivateWindows windows("second-copy");
    HeldLock first(windows.dir(), RunKind::headless);
    ASSERT_TRUE(first.held());
    windows.write("events", "0.5 snapshot " + windows.file("scripted.png").string() + "\n");
    // Had this copy run, the event at 0.5 and the end of the run would each have left a picture;
    // the absence of both is checked below.
    auto run = RunSaver({"/s", "--headless=64x48", "--run-for=5", "--snapshot=" + windows.file("end.png").string(),
                         "--events=" + windows.file("events").string()},
                        windows.dir());
    // Being turned away is no error: the code is 0 as after a full run, so the message and the
    // missing files have to tell the difference.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find(turnedAway), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(windows.dir().string()), std::string::npos) << run.err;
    EXPECT_TRUE(windows.read("control.ini").empty()) << "the second copy made its window";
    EXPECT_FALSE(fs::exists(windows.file("end.png")));
    EXPECT_FALSE(fs::exists(windows.file("scripted.png")));
}

// Which running copy turns a headless run away.
struct OtherCopy {
    const char* name;
    RunKind kind;
    bool sameWindows;   // the other copy has the run's Windows directory...
    // Takes effect whatever sameWindows says, as the link replaces the path chosen from it.
    bool throughALink;  // ...spelt through a link to it
    bool turnsAway;
};

class OtherCopies : public testing::TestWithParam<OtherCopy> {};

TEST_P(OtherCopies, TurnAwayOnlyTheSameKindOfRunWithTheSameWindowsDirectory) {
    const OtherCopy& c = GetParam();
    PrivateRuntimeDirectory runtime;
    PrivateWindows windows(std::string("other-") + c.name), elsewhere(std::string("elsewhere-") + c.name);
    fs::path theirs = c.sameWindows ? windows.dir() : elsewhere.dir();
    if (c.throughALink) {
        fs::create_directory_symlink(windows.dir(), elsewhere.file("link"));
        // Differs from the run's spelling both by the link and by the trailing dot, so the names
        // match only if the path is resolved first. The link lies in the other directory, leaving
        // the run's own as it was.
        theirs = elsewhere.file("link") / ".";
    }
    HeldLock other(theirs, c.kind);
    ASSERT_TRUE(other.held());
    auto run = RunSaver({"/s", "--headless=32x24", "--run-for=1", "--snapshot=" + windows.file("end.png").string()},
                        windows.dir());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find(turnedAway) != std::string::npos, c.turnsAway) << run.err;
    // The snapshot is the counterpart of the message: a run not turned away must also have gone
    // through to its end.
    EXPECT_EQ(fs::exists(windows.file("end.png")), !c.turnsAway);
}

// The last two cases each change one thing from the first, the kind of run or the directory, and
// either is enough to let both copies run. The link changes only the spelling and must not.
INSTANTIATE_TEST_SUITE_P(Cases, OtherCopies,
                         testing::Values(OtherCopy{"HeadlessHere", RunKind::headless, true, false, true},
                                         OtherCopy{"HeadlessThroughALink", RunKind::headless, true, true, true},
                                         OtherCopy{"RealScreenHere", RunKind::realScreen, true, false, false},
                                         OtherCopy{"HeadlessElsewhere", RunKind::headless, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
