// The profile service between processes and against failures: concurrent
// writers, a writer killed half-way, and files or directories that cannot
// be written.
#include <windows.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "kernel/profile_fixture.h"

namespace {

// Runs `body` in a child process, which ends with the code body returns.
template <typename Body>
pid_t Spawn(Body body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

using ProfileProcessesTest = ProfileTest;

TEST_F(ProfileProcessesTest, TwoWritersAtOnceLoseNothing) {
    writeFile("control.ini", "; shared\n[ScreenSaver.Selvane]\nTimeOnScreen=3\n");
    constexpr int kWrites = 150;
    auto writer = [](char who) {
        return [who] {
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = std::string(1, who) + std::to_string(i);
                if (!WritePrivateProfileString("ScreenSaver.Selvane", key.c_str(), std::to_string(i).c_str(),
                                               "control.ini")) {
                    return 1;
                }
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
            EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Selvane", key.c_str(), -1, "control.ini"),
                      static_cast<UINT>(i))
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
            for (int n = 1;; ++n) WritePrivateProfileString("S", "value", std::to_string(n).c_str(), "control.ini");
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
    ASSERT_TRUE(WritePrivateProfileString("S", "value", "done", "control.ini"));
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

}  // namespace
