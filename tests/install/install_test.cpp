// The installer run headless, as a user runs it: from a current directory
// that holds (or lacks) selvane.scr, with $WINDIR a private directory,
// "Continue" or "Cancel" clicked and the message boxes answered by the
// script. What it may change is the Windows directory alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test_support::ChildProcess;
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

// What a file holds; what stands there instead when it is no regular
// file (a FIFO would not be read to its end).
std::string Read(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return "<not a regular file>";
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

// The names in a directory, sorted; those of installers' temporary files
// alone with `temporary`.
std::vector<std::string> Names(const fs::path& dir, bool temporary = false) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (!temporary || name.rfind("~selvane-install-", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The texts of the installer's message boxes in what it wrote to standard
// error, in order.
std::vector<std::string> Boxes(const std::string& err) {
    std::vector<std::string> boxes;
    std::istringstream lines(err);
    const std::string prefix = std::string("message box: ") + caption + ": ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0)
            boxes.push_back(line.substr(prefix.size()));
        else if (line.rfind("message box:", 0) == 0)
            ADD_FAILURE() << "a box not of the installer: " << line;
    }
    return boxes;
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

    // The installer's command line, from `current`, with `events` after
    // the scripted answers.
    std::vector<std::string> Command(const std::string& events, const std::vector<std::string>& answers,
                                     const fs::path& current, const std::string& name = "events.txt") {
        std::string script;
        for (const std::string& a : answers) script += "answer " + a + "\n";
        script += events;
        const fs::path eventsFile = root_ / name;
        Write(eventsFile, script);
        return {"env", "-C", current.string(), installPath, "--headless=640x480", "--events=" + eventsFile.string()};
    }

    // Runs the installer with `events` (after the scripted answers) and
    // returns the texts of the message boxes it showed, in order.
    std::vector<std::string> Run(const std::string& events, const std::vector<std::string>& answers = {},
                                 const std::string& windir = "") {
        const RunResult r = RunProgram(Command(events, answers, current_),
                                       {.environment = {{"WINDIR", windir.empty() ? windir_.string() : windir}},
                                        .timeout = 60s});
        EXPECT_EQ(r.exitCode, 1) << r.describe() << ": " << r.err;
        return Boxes(r.err);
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
    if (geteuid() != 0 || mount("tmpfs", windir_.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small disk to fill: it takes root to mount one";
    mounted_ = true;
    Write(Installed(), old);
    Source(Bytes(1 << 20, 7));
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), Failed(3)}));
    EXPECT_TRUE(Holds(Installed(), old));
    EXPECT_EQ(Names(windir_), std::vector<std::string>{"selvane.scr"}) << "the broken copy is left behind";
}

// A FIFO or a device in the place of the source or of the old copy is no
// saver: it is refused at once (opening it, reading it or writing it could
// wait or go on for ever) and stays as it was.
struct SpecialCase {
    const char* name;
    bool source;         // in the place of the source, else of the old copy
    const char* device;  // a link to it, else a FIFO
    int code;
};

class SpecialFiles : public Install, public testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFiles, AreRefusedAtOnceWithNothingWritten) {
    const SpecialCase c = GetParam();
    const fs::path place = c.source ? current_ / "selvane.scr" : fs::path(Installed());
    if (!c.source) Source(Bytes(600, 8));
    if (c.device)
        fs::create_symlink(c.device, place);
    else
        ASSERT_EQ(mkfifo(place.c_str(), 0600), 0);
    if (c.source) {
        EXPECT_EQ(Continue(), std::vector<std::string>{Failed(c.code)});
    } else {
        EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), Failed(c.code)}));
    }
    EXPECT_EQ(fs::symlink_status(place).type(), c.device ? fs::file_type::symlink : fs::file_type::fifo);
    EXPECT_EQ(Names(windir_), c.source ? std::vector<std::string>{} : std::vector<std::string>{"selvane.scr"});
}

INSTANTIATE_TEST_SUITE_P(Places, SpecialFiles,
                         testing::Values(SpecialCase{"sourceFifo", true, nullptr, 4},
                                         SpecialCase{"sourceDevice", true, "/dev/zero", 4},
                                         SpecialCase{"destinationFifo", false, nullptr, 3},
                                         SpecialCase{"destinationDevice", false, "/dev/null", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------ the copy in the making

// The copy is made under a new name of its own: what has any other name
// is left alone, a user's file named as copies once were, and things that
// only look like an installer's temporary file, or are no file.
TEST_F(Install, LeavesEverythingElseInTheWindowsDirectoryAlone) {
    const std::string saver = Bytes(3000, 9);
    Source(saver);
    Write(root_ / "elsewhere", "elsewhere");
    Write(windir_ / "selvane.$$$", "a user's file");
    fs::create_directory(windir_ / "~selvane-install-0000ABCD.tmp");
    fs::create_symlink(root_ / "elsewhere", windir_ / "~selvane-install-0000ABCE.tmp");
    ASSERT_EQ(mkfifo((windir_ / "~selvane-install-0000ABCF.tmp").c_str(), 0600), 0);
    for (const char* name : {"~selvane-install-0000abcd.tmp", "~selvane-install-ABCD.tmp", "~selvane-install-.tmp"})
        Write(windir_ / name, name);
    const std::vector<std::string> before = Names(windir_);

    EXPECT_EQ(Continue(), std::vector<std::string>{installed});
    EXPECT_TRUE(Holds(Installed(), saver));
    std::vector<std::string> after = before;
    after.push_back("selvane.scr");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(Names(windir_), after);
    EXPECT_TRUE(Holds(windir_ / "selvane.$$$", "a user's file"));
    EXPECT_TRUE(Holds(root_ / "elsewhere", "elsewhere"));
    for (const char* name : {"~selvane-install-0000abcd.tmp", "~selvane-install-ABCD.tmp", "~selvane-install-.tmp"})
        EXPECT_TRUE(Holds(windir_ / name, name));

    // A directory, a link or a FIFO of the old name does not stop it either.
    fs::remove(windir_ / "selvane.$$$");
    fs::create_directory(windir_ / "selvane.$$$");
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), installed}));
    fs::remove(windir_ / "selvane.$$$");
    fs::create_symlink(root_ / "elsewhere", windir_ / "selvane.$$$");
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), installed}));
    EXPECT_TRUE(Holds(root_ / "elsewhere", "elsewhere"));
    fs::remove(windir_ / "selvane.$$$");
    ASSERT_EQ(mkfifo((windir_ / "selvane.$$$").c_str(), 0600), 0);
    EXPECT_EQ(Continue({"YES"}), (std::vector<std::string>{Question(Installed()), installed}));
    EXPECT_TRUE(Holds(Installed(), saver));
}

// An installer started beside us, with a saver of its own.
struct Installer {
    fs::path current, log;
    std::string saver;
    std::unique_ptr<ChildProcess> process;
};

// Several installers at once each replace the old copy with a whole one of
// their own, and say so.
TEST_F(Install, InstallersAtOnceEachInstallAWholeCopy) {
    Write(Installed(), "old copy");
    std::vector<Installer> installers(4);
    for (size_t i = 0; i < installers.size(); ++i) {
        Installer& in = installers[i];
        in.current = root_ / ("current-" + std::to_string(i));
        in.log = root_ / ("install-" + std::to_string(i) + ".log");
        in.saver = Bytes((8 << 20) + i, static_cast<unsigned>(10 + i));
        fs::create_directories(in.current);
        Write(in.current / "selvane.scr", in.saver);
    }
    for (size_t i = 0; i < installers.size(); ++i) {
        Installer& in = installers[i];
        in.process = std::make_unique<ChildProcess>(
            Command("0.5 click-id 1\n", {"YES"}, in.current, "events-" + std::to_string(i) + ".txt"),
            test_support::EnvironmentChanges{{"WINDIR", windir_.string()}}, in.log.string());
        ASSERT_TRUE(in.process->started());
    }
    for (Installer& in : installers) {
        EXPECT_EQ(in.process->waitForExit(60s), 1);
        EXPECT_EQ(Boxes(Read(in.log)), (std::vector<std::string>{Question(Installed()), installed})) << in.log;
    }
    const std::string copy = Read(Installed());
    bool whole = false;
    for (const Installer& in : installers) whole = whole || copy == in.saver;
    EXPECT_TRUE(whole) << "the saver installed is none of the four (" << copy.size() << " bytes)";
    EXPECT_EQ(Names(windir_), std::vector<std::string>{"selvane.scr"});
}

// An installer that is killed while it copies leaves its temporary file;
// the next installer removes it, whatever it does then, but not the file
// of one that still runs (stopped here), which goes on to install.
TEST_F(Install, TheNextInstallerRemovesWhatAKilledOneLeftButNotARunningOnes) {
    const std::string saver = Bytes(64 << 20, 11);
    Source(saver);
    Write(Installed(), "old copy");
    const test_support::EnvironmentChanges environment{{"WINDIR", windir_.string()}};
    // Starts an installer and waits until its copy is under way.
    const auto StartCopying = [&](const std::string& name, std::vector<std::string>& temporaries) {
        auto process = std::make_unique<ChildProcess>(Command("0.5 click-id 1\n", {"YES"}, current_, name + ".txt"),
                                                      environment, (root_ / (name + ".log")).string());
        for (auto deadline = std::chrono::steady_clock::now() + 30s;;) {
            std::vector<std::string> now = Names(windir_, true);
            if (now.size() > temporaries.size() && fs::file_size(windir_ / now.back()) > 0) {
                temporaries = now;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline || !process->running()) {
                ADD_FAILURE() << name << ": no temporary file of the form ~selvane-install-*.tmp came";
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        return process;
    };

    std::vector<std::string> temporaries;
    auto stopped = StartCopying("stopped", temporaries);
    ASSERT_TRUE(stopped->signal(SIGSTOP));
    const std::vector<std::string> running = temporaries;
    ASSERT_EQ(running.size(), 1u);
    auto killed = StartCopying("killed", temporaries);
    ASSERT_TRUE(killed->signal(SIGKILL));
    EXPECT_FALSE(killed->waitForExit(10s).has_value()) << "it ended by a signal";
    ASSERT_EQ(temporaries.size(), 2u) << "the killed installer left nothing behind";

    // The next installer is told No: it has tidied up all the same.
    EXPECT_EQ(Continue({"NO"}), (std::vector<std::string>{Question(Installed()), interrupted}));
    EXPECT_EQ(Names(windir_, true), running);
    EXPECT_TRUE(Holds(Installed(), "old copy"));

    ASSERT_TRUE(stopped->signal(SIGCONT));
    EXPECT_EQ(stopped->waitForExit(60s), 1);
    EXPECT_EQ(Boxes(Read(root_ / "stopped.log")), (std::vector<std::string>{Question(Installed()), installed}));
    EXPECT_TRUE(Holds(Installed(), saver));
    EXPECT_EQ(Names(windir_), std::vector<std::string>{"selvane.scr"});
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
