// Where the lock that keeps one copy of a saver at a time stands, and what
// it is named for. How a running copy turns others away is seen through
// the built saver (tests/saver/program/command_line_test.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "saver/run_saver.h"
#include "scrnsave/single_copy.h"

namespace {

using platform::RunKind;
using platform::scrnsave::LockDirectory;
using platform::scrnsave::LockFileName;
using saver_test::PrivateWindows;
namespace fs = std::filesystem;

// The folder of the locks, with a root of the test's own for the fallback.
TEST(SingleCopy, TheLockDirectoryIsTheUsersOwn) {
    PrivateWindows root("lock-root");
    const std::string fallback = (root.dir() / ("selvane-" + std::to_string(geteuid()))).string();
    const fs::path runtime = root.file("runtime");
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::string why;

    // The run-time directory when it will do, else the fallback.
    EXPECT_EQ(LockDirectory(runtime.c_str(), root.dir(), why), (runtime / "selvane").string()) << why;
    EXPECT_EQ(fs::status(runtime / "selvane").permissions(), fs::perms::owner_all);
    EXPECT_EQ(LockDirectory((runtime.string() + "/").c_str(), root.dir(), why), (runtime / "selvane").string());
    EXPECT_EQ(LockDirectory(nullptr, root.dir(), why), fallback) << why;
    EXPECT_EQ(fs::status(fallback).permissions(), fs::perms::owner_all);
    EXPECT_EQ(LockDirectory("", root.dir(), why), fallback);
    EXPECT_EQ(LockDirectory("relative/runtime", root.dir(), why), fallback);
    fs::create_directory_symlink(runtime, root.file("runtime-link"));
    EXPECT_EQ(LockDirectory(root.file("runtime-link").c_str(), root.dir(), why), fallback);
    fs::permissions(runtime, fs::perms::all);
    EXPECT_EQ(LockDirectory(runtime.c_str(), root.dir(), why), fallback);

    // A fallback that is not safe is refused.
    struct Unsafe {
        const char* name;
        void (*make)(const std::string& path);
        const char* why;
    };
    const Unsafe unsafe[] = {
        {"a link", [](const std::string& p) { fs::create_directory_symlink(fs::temp_directory_path(), p); },
         "is a link"},
        {"a file", [](const std::string& p) { std::ofstream(p) << "x"; }, "is not a directory"},
        {"open to all",
         [](const std::string& p) {
             fs::create_directory(p);
             fs::permissions(p, fs::perms::all);
         },
         "open to others' writes"},
        {"another user's",
         [](const std::string& p) {
             fs::create_directory(p);
             if (chown(p.c_str(), 65534, 65534) != 0) std::ofstream(p + "/.not-root");
         },
         "belongs to another user"},
    };
    for (const Unsafe& u : unsafe) {
        fs::remove_all(fallback);
        u.make(fallback);
        if (fs::exists(fallback + "/.not-root")) continue;  // only root can give a directory away
        EXPECT_EQ(LockDirectory(nullptr, root.dir(), why), std::nullopt) << u.name;
        EXPECT_NE(why.find(u.why), std::string::npos) << u.name << ": " << why;
    }
}

TEST(SingleCopy, TheLockIsNamedForTheCanonicalWindowsDirectoryAndTheKindOfRun) {
    PrivateWindows one("name-one"), two("name-two");
    fs::create_directory_symlink(one.dir(), two.file("link"));
    const std::string name = LockFileName(one.dir(), RunKind::realScreen);
    for (const fs::path& spelling :
         {one.dir() / ".", one.dir() / "", two.file("link"), two.dir() / ".." / one.dir().filename()})
        EXPECT_EQ(LockFileName(spelling, RunKind::realScreen), name) << spelling;
    EXPECT_NE(LockFileName(two.dir(), RunKind::realScreen), name);
    EXPECT_NE(LockFileName(one.dir(), RunKind::headless), name);
}

}  // namespace
