// The profile service between processes and against failures: concurrent
// writers, a writer killed half-way, and files or directories that cannot
// be written.
#include <windows.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kernel/profile_fixture.h"

namespace {

// Runs `body` in a child process, which ends with the code body returns,
// its kept writes let out as a task's are when it ends.
template <typename Body>
pid_t Spawn(Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        int code = body();
        _exit(platform::kernel::FlushProfiles() ? code : 1);
    }
    return pid;
}

// A write let out at once, as a program's is when its message loop yields
// after it.
bool WriteNow(const char* section, const char* key, const std::string& value) {
    return WritePrivateProfileString(section, key, value.c_str(), "control.ini") &&
           WritePrivateProfileString(nullptr, nullptr, nullptr, "control.ini");
}

int WaitFor(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// As WaitFor, but a child still running after `seconds` is killed: -1.
int WaitAtMost(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    WaitFor(pid);
    return -1;
}

using ProfileProcessesTest = ProfileTest;

TEST_F(ProfileProcessesTest, TwoWritersAtOnceLoseNothing) {
    writeFile("control.ini", "; shared\n[ScreenSaver.Selvane]\nTimeOnScreen=3\n");
    constexpr int kWrites = 150;
    auto writer = [](char who) {
        return [who] {
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = std::string(1, who) + std::to_string(i);
                if (!WriteNow("ScreenSaver.Selvane", key.c_str(), std::to_string(i))) return 1;
            }
            return 0;
        };
    };
    pid_t a = Spawn(writer('A'));
    pid_t b = Spawn(writer('B'));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(WaitFor(a), 0);
    EXPECT_EQ(WaitFor(b), 0);

    for (char who : {'A', 'B'}) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string key = std::string(1, who) + std::to_string(i);
            EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Selvane", key.c_str(), -1, "control.ini"), static_cast<UINT>(i))
                << key;
        }
    }
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Selvane", "TimeOnScreen", -1, "control.ini"), 3u);
    // Nothing but the file itself is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(ProfileProcessesTest, WriterKilledHalfWayLeavesOldOrNewText) {
    // A large file, so that a write takes long enough to be caught in the middle.
    const std::string padding(4 << 20, 'p');
    auto textWith = [&](int n) { return "[S]\npad=" + padding + "\nvalue=" + std::to_string(n) + "\n"; };
    writeFile("control.ini", textWith(0));

    for (int round = 0; round < 10; ++round) {
        pid_t pid = Spawn([] {
            for (int n = 1;; ++n) WriteNow("S", "value", std::to_string(n));
            return 0;
        });
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 7 * round));
        kill(pid, SIGKILL);
        WaitFor(pid);

        std::optional<std::string> text = readFile("control.ini");
        ASSERT_TRUE(text);
        const int n = static_cast<int>(GetPrivateProfileInt("S", "value", -1, "control.ini"));
        EXPECT_EQ(*text, textWith(n)) << "round " << round;
    }
    // The next writer clears away what a killed one left behind.
    ASSERT_TRUE(WriteNow("S", "value", "done"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

// A disk that takes nothing more: the limit on a file's size fails the
// writes of a replacement as a full disk does. The write itself is kept and
// succeeds; the flush that the program asks for tells it that the write did
// not reach the file, and a flush for another file is no flush of this one.
TEST_F(ProfileProcessesTest, AFlushOnAFullDiskTellsTheProgram) {
    const std::string before = "; mine\n[S]\nk=1\n";
    writeFile("control.ini", before);
    pid_t pid = Spawn([] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        int wrong = 0;
        if (!WritePrivateProfileString("S", "k", "2", "control.ini")) wrong |= 1;
        if (!WritePrivateProfileString(nullptr, nullptr, nullptr, "other.ini")) wrong |= 2;
        if (GetPrivateProfileInt("S", "k", 0, "control.ini") != 2) wrong |= 4;  // still kept
        if (WritePrivateProfileString(nullptr, nullptr, nullptr, "control.ini")) wrong |= 8;
        if (GetPrivateProfileInt("S", "k", 0, "control.ini") != 1) wrong |= 16;  // the lost write is gone
        return wrong;
    });
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitFor(pid), 0);
    EXPECT_EQ(readFile("control.ini"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(ProfileProcessesTest, ReadOnlyFileIsKept) {
    writeFile("control.ini", "[S]\nk=1\n");
    std::filesystem::permissions(pathOf("control.ini"), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", nullptr, nullptr, "control.ini"));
    EXPECT_EQ(readFile("control.ini"), "[S]\nk=1\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 1u);
}

TEST_F(ProfileProcessesTest, ReadOnlyDirectoryIsKept) {
    writeFile("control.ini", "[S]\nk=1\n");
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "other.ini"));
    EXPECT_EQ(readFile("control.ini"), "[S]\nk=1\n");
    EXPECT_FALSE(readFile("other.ini"));
}

TEST_F(ProfileProcessesTest, MissingDirectoryFailsTheWrite) {
    const std::string path = pathOf("no/such/dir/control.ini");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "1", path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));

    // A Windows directory that cannot be made.
    writeFile("plain-file", "");
    setenv("WINDIR", pathOf("plain-file/windows").c_str(), 1);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "1", "control.ini"));
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, "control.ini"), 7u);
}

TEST_F(ProfileProcessesTest, ASectionWrittenKeyByKeyIsAllOrNothingWhenTheWriterIsKilled) {
    // As the saver's first run writes its section: one key after another,
    // then the task yields. Each round writes every key anew with its number.
    constexpr int kKeys = 21;
    const std::string padding(1 << 20, 'p');  // so that each replacement takes a while
    writeFile("control.ini", "; mine\n[Other]\npad=" + padding + "\n");
    for (int round = 0; round < 12; ++round) {
        pid_t pid = Spawn([] {
            for (int n = 1;; ++n) {
                for (int k = 0; k < kKeys; ++k) {
                    const std::string key = "Key" + std::to_string(k);
                    WritePrivateProfileString("ScreenSaver.Selvane", key.c_str(), std::to_string(n).c_str(),
                                              "control.ini");
                }
                platform::kernel::FlushProfiles();
            }
            return 0;
        });
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + 11 * round));
        kill(pid, SIGKILL);
        WaitFor(pid);

        char keys[1024];
        const int listed = GetPrivateProfileString("ScreenSaver.Selvane", nullptr, "", keys, sizeof keys,
                                                   "control.ini");
        const UINT first = GetPrivateProfileInt("ScreenSaver.Selvane", "Key0", 0, "control.ini");
        int count = 0;
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "Key" + std::to_string(k);
            const UINT n = GetPrivateProfileInt("ScreenSaver.Selvane", key.c_str(), 0, "control.ini");
            if (n != 0) ++count;
            EXPECT_EQ(n, first) << key << " in round " << round;
        }
        EXPECT_TRUE(listed == 0 || count == kKeys) << count << " keys in round " << round;
    }
    EXPECT_EQ(readFile("control.ini")->substr(0, 7), "; mine\n");
}

// A FIFO, a directory, a link to a FIFO in the file's place: each read gives
// the default at once, each write fails, and the file is named once on the
// standard error. Run in a child, which would otherwise wait on the FIFO for
// ever.
TEST_F(ProfileProcessesTest, ASpecialFileIsRefusedNotWaitedOn) {
    ASSERT_EQ(::mkfifo(pathOf("fifo.ini").c_str(), 0644), 0);
    std::filesystem::create_directory(dir_ / "dir.ini");
    std::filesystem::create_symlink("fifo.ini", dir_ / "link.ini");
    const std::string errors = pathOf("errors.txt");
    pid_t pid = Spawn([&] {
        int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        int wrong = 0;
        for (const char* file : {"fifo.ini", "dir.ini", "link.ini"}) {
            for (int twice = 0; twice < 2; ++twice) {
                char buffer[16];
                if (GetPrivateProfileInt("S", "k", 7, file) != 7) ++wrong;
                if (GetPrivateProfileString("S", "k", "d", buffer, sizeof buffer, file) != 1) ++wrong;
                if (WritePrivateProfileString("S", "k", "1", file)) ++wrong;
            }
        }
        return wrong;
    });
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitAtMost(pid, 20), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "fifo.ini"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "dir.ini"));
    EXPECT_EQ(onDisk("errors.txt"), "profile: " + pathOf("fifo.ini") +
                                        " is a FIFO, not a regular file; it is neither read nor written\n"
                                        "profile: " +
                                        pathOf("dir.ini") +
                                        " is a directory, not a regular file; it is neither read nor written\n"
                                        "profile: " +
                                        pathOf("link.ini") +
                                        " is a FIFO, not a regular file; it is neither read nor written\n");
}

// A file that is there but may not be read (another user's, of mode 000; a
// link that leads to itself) is no empty profile taken in silence: each
// read gives the default, and the file is named once on the standard error
// with the reason. Root reads any file: its child reads as nobody.
TEST_F(ProfileProcessesTest, AFileThatCannotBeReadIsNamedWithTheReason) {
    writeFile("closed.ini", "[S]\nk=1\n");
    std::filesystem::permissions(pathOf("closed.ini"), std::filesystem::perms::none);
    std::filesystem::permissions(dir_, std::filesystem::perms::all & ~std::filesystem::perms::group_write &
                                           ~std::filesystem::perms::others_write);
    std::filesystem::create_symlink("loop.ini", dir_ / "loop.ini");
    const std::string errors = pathOf("errors.txt");
    struct Case {
        const char* file;
        const char* reason;
        bool asNobody;
    };
    for (const Case& c : {Case{"closed.ini", "Permission denied", true},
                          Case{"loop.ini", "Too many levels of symbolic links", false}}) {
        pid_t pid = Spawn([&] {
            int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
            if (c.asNobody && ::geteuid() == 0) ::setfsuid(65534);
            int wrong = 0;
            for (int twice = 0; twice < 2; ++twice) {
                char buffer[16];
                if (GetPrivateProfileInt("S", "k", 7, c.file) != 7) ++wrong;
                if (GetPrivateProfileString("S", "k", "d", buffer, sizeof buffer, c.file) != 1) ++wrong;
            }
            return wrong;
        });
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitAtMost(pid, 20), 0) << c.file;
        EXPECT_EQ(onDisk("errors.txt"), "profile: " + pathOf(c.file) + " cannot be read (" + c.reason +
                                            "); it is neither read nor written\n");
    }
}

}  // namespace
