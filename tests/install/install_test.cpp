// The installer run headless, as a user runs it: from a current directory
// that holds (or lacks) selvane.scr, with $WINDIR a private directory,
// "Continue" or "Cancel" clicked and the message boxes answered by the
// script. What it may change is the Windows directory alone.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using test_support::RunProgram;
using test_support::RunResult;

const std::string installPath = std::string(SELVANE_BUILD_DIR) + "/install";
constexpr const char* caption = "Selvane Installation";
constexpr const char* installed = "Selvane screen saver was successfully installed";
constexpr const char* interrupted = "Installation interrupted";
// The platform writes a box's line break as \n.
std::string Question(const std::string& path) { return "The file " + path + " already exists.\\nOverwrite?"; }
std::string Failed(int code) { return "Installation failed (" + std::to_string(code) + ")"; }

std::string Bytes(size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether a file holds exactly these bytes; says the sizes and the first
// difference, not the bytes, when it does not.
testing::AssertionResult Holds(const fs::path& path, const std::string& bytes) {
    const std::string held = Read(path);
    if (held == bytes) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < held.size() && at < bytes.size() && held[at] == bytes[at]) ++at;
    return testing::AssertionFailure() << path << " holds " << held.size() << " bytes, not the " << bytes.size()
                                       << " expected; they differ from byte " << at;
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The names in a directory, sorted.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Install : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(installPath)) << installPath << " is not built";
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        root_ = fs::temp_directory_path() / ("selvane-install-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(root_);
        windir_ = root_ / "windows";
        current_ = root_ / "current";
        fs::create_directories(windir_);
        fs::create_directories(current_);
    }

    void TearDown() override {
        if (mounted_) umount2(windir_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    // The saver to install, in the current directory, runnable.
    void Source(const std::string& bytes) {
        Write(current_ / "selvane.scr", bytes);
        fs::permissions(current_ / "selvane.scr", fs::perms(0755));
    }

    // Runs the installer with `events` (after the scripted answers) and
    // returns the texts of the message boxes it showed, in order.
    std::vector<std::string> Run(const std::string& events, const std::vector<std::string>& answers = {},
                                 const std::string& windir = "") {
        std::string script;
        for (const std::string& a : answers) script += "answer " + a + "\n";
        script += events;
        const fs::path eventsFile = root_ / "events.txt";
        Write(eventsFile, script);
        const RunResult r = RunProgram({"env", "-C", current_.string(), installPath, "--headless=640x480",
                                        "--events=" + eventsFile.string()},
                                       {.environment = {{"WINDIR", windir.empty() ? windir_.string() : windir}},
                                        .timeout = std::chrono::seconds(60)});
        EXPECT_EQ(r.exitCode, 1) << r.describe() << ": " << r.err;
        std::vector<std::string> boxes;
        std::istringstream lines(r.err);
        const std::string prefix = std::string("message box: ") + caption + ": ";
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(prefix, 0) == 0) boxes.push_back(line.substr(prefix.size()));
            else if (line.rfind("message box:", 0) == 0) ADD_FAILURE() << "a box not of the installer: " << line;
        }
        return boxes;
    }
    std::vector<std::string> Continue(const std::vector<std::string>& answers = {}, const std::string& windir = "") {
        return Run("0.5 click-id 1\n", answers, windir);
    }

    std::string Installed() const { return (windir_ / "selvane.scr").string(); }

    fs::path root_, windir_, current_;
    bool mounted_ = false;
};

// ---------------------------------------------------------- copies that work

// Sizes about the copy buffer's 256 bytes, and a saver's real size.
class FreshInstall : public Install, public testing::WithParamInterface<size_t> {};

TEST_P(FreshInstall, CopiesTheSaverExactlyAndKeepsItRunnable) {
    const std::string saver = Bytes(GetParam(), 1);
    Source(saver);
    EXPECT_EQ(Continue(), std::vector<std::string>{installed});
    EXPECT_TRUE(Holds(Installed(), saver));
    EXPECT_EQ(Names(windir_), std::vector<std::string>{"selvane.scr"}) << "only the saver is left behind";
    const fs::perms mode = fs::status(Installed()).permissions();
    EXPECT_NE(mode & fs::perms::owner_exec, fs::perms::none) << "the installed saver cannot be run";
    EXPECT_TRUE(Holds(current_ / "selvane.scr", saver)) << "the source changed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FreshInstall, testing::Values(0, 1, 255, 256, 257, 1000, 300000),
                         [](const auto& info) { return "bytes_" + std::to_string(info.param); });

TEST_F(Install, ReplacesALongerOldCopyWhenTheUserSaysYes) {
    const std::string saver = Bytes(1000, 2);
    Source(saver);
    Write(Installed(), Bytes(5000, 3));
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), installed}));
    EXPECT_TRUE(Holds(Installed(), saver)) << "not an exact copy, or the old tail is left";
}

TEST_F(Install, LeavesTheOldCopyWhenTheUserSaysNo) {
    Source(Bytes(1000, 2));
    const std::string old = Bytes(5000, 3);
    Write(Installed(), old);
    EXPECT_EQ(Continue({"NO"}), (std::vector<std::string>{Question(Installed()), interrupted}));
    EXPECT_TRUE(Holds(Installed(), old));
    EXPECT_EQ(Names(windir_), std::vector<std::string>{"selvane.scr"});
}

// The directory is followed by exactly one separator, whether or not it
// ends in one; and a path is shown as it is, never read as a format.
struct DirectoryCase {
    const char* name;
    const char* subdirectory;  // under the test's root
    const char* windirSuffix;  // added to $WINDIR
};

class WindowsDirectories : public Install, public testing::WithParamInterface<DirectoryCase> {};

TEST_P(WindowsDirectories, GetTheSaverUnderExactlyOneSeparator) {
    const DirectoryCase c = GetParam();
    const fs::path dir = root_ / c.subdirectory;
    fs::create_directories(dir);
    const std::string saver = Bytes(700, 4);
    Source(saver);
    Write(dir / "selvane.scr", "old");
    const std::string expectedPath = dir.string() + "/selvane.scr";
    EXPECT_EQ(Continue({"YES"}, dir.string() + c.windirSuffix),
              (std::vector<std::string>{Question(expectedPath), installed}));
    EXPECT_TRUE(Holds(expectedPath, saver));
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsDirectories,
                         testing::Values(DirectoryCase{"plain", "win", ""},
                                         DirectoryCase{"endingInASeparator", "win", "/"},
                                         DirectoryCase{"holdingFormats", "a%s%n%d%%x", ""},
                                         DirectoryCase{"holdingFormatsEndingInASeparator", "%n%n%n%s", "/"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------- failures

TEST_F(Install, WithoutTheSaverInTheCurrentDirectoryFailsWithFourAndTouchesNothing) {
    EXPECT_EQ(Continue(), std::vector<std::string>{Failed(4)});
    EXPECT_TRUE(Names(windir_).empty());

    // An installed copy stays as it was, though the user agreed to replace it.
    Write(Installed(), "old copy");
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), Failed(4)}));
    EXPECT_TRUE(Holds(Installed(), "old copy"));
    EXPECT_EQ(Names(windir_), std::vector<std::string>{"selvane.scr"});

    // A directory of that name is no saver either.
    fs::create_directory(current_ / "selvane.scr");
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), Failed(4)}));
    EXPECT_TRUE(Holds(Installed(), "old copy"));
}

TEST_F(Install, ADirectoryInTheWayFailsWithThree) {
    Source(Bytes(600, 5));
    fs::create_directory(Installed());
    Write(windir_ / "selvane.scr" / "inside", "kept");
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), Failed(3)}));
    EXPECT_TRUE(Holds(windir_ / "selvane.scr" / "inside", "kept"));
    EXPECT_EQ(Names(windir_), std::vector<std::string>{"selvane.scr"});
}

// A read-only copy is refused for every user, root as well: read-only is
// the file's mode, not what the user may do.
TEST_F(Install, AReadOnlyCopyFailsWithThreeAndStays) {
    Source(Bytes(600, 5));
    Write(Installed(), "read-only copy");
    fs::permissions(Installed(), fs::perms(0444));
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), Failed(3)}));
    EXPECT_TRUE(Holds(Installed(), "read-only copy"));
    EXPECT_EQ(Names(windir_), std::vector<std::string>{"selvane.scr"});
}

TEST_F(Install, AFullDiskFailsAndKeepsTheOldCopy) {
    const std::string old = Bytes(4000, 6);
    if (geteuid() == 0 && mount("tmpfs", windir_.c_str(), "tmpfs", 0, "size=64k") == 0) {
        mounted_ = true;
    } else {
        // No small disk to fill: the copy in the making (the installer's
        // temporary file beside the saver) leads to a device that is full.
        fs::create_symlink("/dev/full", windir_ / "selvane.$$$");
    }
    Write(Installed(), old);
    Source(Bytes(1 << 20, 7));
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), Failed(3)}));
    EXPECT_TRUE(Holds(Installed(), old));
    EXPECT_EQ(Names(windir_), std::vector<std::string>{"selvane.scr"}) << "the broken copy is left behind";
}

TEST_F(Install, NoWindowsDirectoryFailsWithOne) {
    Source(Bytes(600, 5));
    Write(root_ / "a-file", "");
    EXPECT_EQ(Continue({}, (root_ / "a-file" / "windows").string()), std::vector<std::string>{Failed(1)});
}

// The longest destination path is 219 characters, so that the question
// about it fits the 256-byte buffer: a directory of 207 characters.
TEST_F(Install, AWindowsDirectoryTooLongFailsWithTwo) {
    Source(Bytes(600, 5));
    const auto DirectoryOf = [&](size_t length) {
        std::string dir = windir_.string() + "/";
        while (dir.size() < length) dir += std::string(std::min<size_t>(100, length - dir.size()), 'd') + "/";
        dir.pop_back();
        return dir;
    };
    for (size_t length : {208u, 300u}) {
        const std::string dir = DirectoryOf(length);
        ASSERT_EQ(dir.size(), length);
        EXPECT_EQ(Continue({}, dir), std::vector<std::string>{Failed(2)}) << length;
        EXPECT_FALSE(fs::exists(dir + "/selvane.scr")) << length;
    }
    const std::string longest = DirectoryOf(207);
    ASSERT_EQ(longest.size(), 207u);
    EXPECT_EQ(Continue({}, longest), std::vector<std::string>{installed});
    EXPECT_TRUE(Holds(longest + "/selvane.scr", Bytes(600, 5)));
}

// ------------------------------------------------------------------- Cancel

TEST_F(Install, CancelEndsWithoutAWordAndTouchesNothing) {
    Source(Bytes(600, 5));
    for (const char* cancel : {"0.5 click-id 2\n", "0.5 key ESCAPE\n"}) {
        EXPECT_TRUE(Run(cancel).empty()) << cancel;
        EXPECT_TRUE(Names(windir_).empty()) << cancel;
    }
    Write(Installed(), "old copy");
    EXPECT_TRUE(Run("0.5 click-id 2\n").empty());
    EXPECT_TRUE(Holds(Installed(), "old copy"));
}

}  // namespace
