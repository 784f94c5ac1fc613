// Files: attributes, handles, renaming, deleting and finding them.
#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, under the run's Windows directory.
class Files : public testing::Test {
protected:
    // WINDIR must be set before these tests run. The directory is removed first, so that files
    // left by a run that was cut short cannot change the result.
    void SetUp() override {
        dir_ = fs::path(std::getenv("WINDIR")) /
               ("files-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opens only what is already there. The default sharing lets other handles in; a test that
    // wants the file alone passes a share without FILE_SHARE_READ.
    HANDLE open(const std::string& name, DWORD access, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE) const {
        return CreateFile(path(name).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    }
    // Makes a file that must not exist yet and opens it for writing. The default share leaves out
    // reading, so the new handle holds the file alone. The model is the template handle, from
    // which the new file takes its right to be run.
    HANDLE create(const std::string& name, DWORD share = FILE_SHARE_DELETE, DWORD attributes = FILE_ATTRIBUTE_NORMAL,
                  HANDLE model = 0) const {
        return CreateFile(path(name).c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW, attributes, model);
    }

    fs::path dir_;
};

TEST_F(Files, AttributesTellWhatIsThere) {
    write("file", "");
    write("read-only", "");
    fs::permissions(path("read-only"), fs::perms::owner_read);

    EXPECT_EQ(GetFileAttributes(path("absent").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributes(""), INVALID_FILE_ATTRIBUTES);
    // An empty file that can be written has no attribute to tell, and that is reported as
    // FILE_ATTRIBUTE_NORMAL and not as 0.
    EXPECT_EQ(GetFileAttributes(path("file").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes(path("read-only").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(GetFileAttributes(dir_.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// An open never waits, whatever the name leads to, and the handle tells
// what it is.
TEST_F(Files, OpenNeverWaitsAndTellsAFileOfTheDiskFromOthers) {
    write("file", "bytes");
    // A plain open of a FIFO waits for the other end. Here the reading side must open at once with
    // no writer there, and the writing side must fail at once with no reader.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    // The type told is that of the thing the link leads to: a character device, not a file of the
    // disk.
    fs::create_symlink("/dev/null", dir_ / "device");
    fs::create_directory(dir_ / "directory");

    struct Case {
        const char* name;
        DWORD access;
        DWORD type;   // when it opens
        DWORD error;  // else
    };
    for (const Case& c :
         {Case{"file", GENERIC_READ | GENERIC_WRITE, FILE_TYPE_DISK, 0}, Case{"fifo", GENERIC_READ, FILE_TYPE_PIPE, 0},
          Case{"fifo", GENERIC_WRITE, 0, ERROR_PIPE_NOT_CONNECTED},  // no one reads it
          Case{"device", GENERIC_WRITE, FILE_TYPE_CHAR, 0}, Case{"directory", GENERIC_READ, 0, ERROR_ACCESS_DENIED},
          Case{"absent", GENERIC_READ, 0, ERROR_FILE_NOT_FOUND}}) {
        const HANDLE h = open(c.name, c.access);
        // An error of 0 marks a case that must open. The others must give INVALID_HANDLE_VALUE and
        // leave their reason in GetLastError.
        if (c.error != 0) {
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.name;
            EXPECT_EQ(GetLastError(), c.error) << c.name;
            continue;
        }
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.name << " " << GetLastError();
        EXPECT_EQ(GetFileType(h), c.type) << c.name;
        EXPECT_TRUE(CloseHandle(h));
    }
    EXPECT_EQ(read("file"), "bytes") << "an open changed the file";
    // A number that is no open handle is refused by CloseHandle and has an unknown type.
    EXPECT_FALSE(CloseHandle(0x1234));
    EXPECT_EQ(GetFileType(0x1234), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
}

TEST_F(Files, ReadAndWriteMoveEveryByteOrSayWhyNot) {
    const HANDLE h = create("new");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD moved = 0;
    EXPECT_TRUE(WriteFile(h, "abcdef", 6, &moved, nullptr));
    EXPECT_EQ(moved, 6u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));

    const HANDLE r = open("new", GENERIC_READ);
    ASSERT_NE(r, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    // Asking for more than there is succeeds: 16 bytes are asked for and 6 are moved. So the
    // count, not the result, tells how much of the buffer is filled.
    EXPECT_TRUE(ReadFile(r, buffer, sizeof buffer, &moved, nullptr));
    EXPECT_EQ(std::string(buffer, moved), "abcdef");
    // At the end of the file the read still succeeds and moves 0 bytes. A caller that reads in a
    // loop must stop on the count, as no failure will come.
    EXPECT_TRUE(ReadFile(r, buffer, sizeof buffer, &moved, nullptr));
    EXPECT_EQ(moved, 0u) << "the end of the file";
    EXPECT_FALSE(WriteFile(r, "x", 1, &moved, nullptr)) << "a handle for reading wrote";
    CloseHandle(r);

    // Linux's /dev/full opens for writing but refuses each write as a full disk does, so the
    // failure can be had without filling a disk.
    fs::create_symlink("/dev/full", dir_ / "full");
    const HANDLE full = open("full", GENERIC_WRITE);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(full, "abc", 3, &moved, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(moved, 0u);
    CloseHandle(full);
}

// CREATE_NEW takes a free name alone: whatever has the name stays as it
// was, a link (even one that leads nowhere) is not followed.
TEST_F(Files, CreateNewTakesOnlyAFreeName) {
    write("file", "kept");
    write("target", "kept");
    fs::create_symlink(dir_ / "target", dir_ / "link");
    fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "directory");
    // Each kind of thing that can hold a name gives the same error, so a caller need not tell a
    // file from a link or a directory to know that the name is taken.
    for (const char* name : {"file", "link", "dangling", "fifo", "directory"}) {
        EXPECT_EQ(create(name), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS)) << name;
    }
    EXPECT_EQ(read("file"), "kept");
    EXPECT_EQ(read("target"), "kept");
    // Had the dangling link been followed, the file it names would have been made here.
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));

    // With this mask a plain file gets 0666 & ~027 = 0640, and a read-only one 0444 & ~027 = 0440.
    const mode_t mask = umask(027);
    const HANDLE plain = create("plain");
    const HANDLE readOnly = create("read-only", FILE_SHARE_DELETE, FILE_ATTRIBUTE_READONLY);
    write("program", "");
    // Set outright, as the mask would otherwise take bits away: everyone may run this template,
    // but only its owner may read it.
    fs::permissions(path("program"), fs::perms(0711));
    const HANDLE model = open("program", GENERIC_READ);
    // The new file starts from 0640 and gains the right to run for owner and group, which makes
    // 0750. Others may run the template but cannot read the new file, so they gain nothing.
    const HANDLE runnable = create("runnable", FILE_SHARE_DELETE, FILE_ATTRIBUTE_NORMAL, model);
    // The mask belongs to the whole process. It is put back before the assertions, since a failed
    // ASSERT leaves the test at once and later tests would make their files under 027.
    umask(mask);
    for (HANDLE h : {plain, readOnly, model, runnable}) {
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    EXPECT_EQ(fs::status(path("plain")).permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(path("read-only")).permissions(), fs::perms(0440));
    // Run by whoever may read it and may run the template: not by others.
    EXPECT_EQ(fs::status(path("runnable")).permissions(), fs::perms(0750));
    // The name is free, so the refusal comes from the template handle alone.
    EXPECT_EQ(create("another", FILE_SHARE_DELETE, FILE_ATTRIBUTE_NORMAL, 0x4321), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A handle that shares no reading has the file alone, until it or its
// process goes; handles that share reading do not keep each other out.
TEST_F(Files, AHandleThatSharesNoReadingHasTheFileAlone) {
    write("shared", "");
    const HANDLE a = open("shared", GENERIC_READ), b = open("shared", GENERIC_READ);
    EXPECT_NE(a, INVALID_HANDLE_VALUE);
    EXPECT_NE(b, INVALID_HANDLE_VALUE);
    // The rule works both ways: a handle that wants the file alone is also refused while others,
    // who do share reading, have it open.
    EXPECT_EQ(open("shared", GENERIC_READ, FILE_SHARE_DELETE), INVALID_HANDLE_VALUE) << "opened beside others";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(a);
    CloseHandle(b);

    // Another process makes the file and holds it, and is killed.
    int ready[2];
    // The pipe tells the parent when the child has the file. Without it the parent could try its
    // opens before the file is there.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit or be killed. If it returned, it would go on as a second
    // test run and its TearDown would remove the parent's directory.
    if (child == 0) {
        const HANDLE h = create("held");
        const char said = h != INVALID_HANDLE_VALUE ? 'y' : 'n';
        if (::write(ready[1], &said, 1) != 1) _exit(1);
        // Keeps the process, and with it the handle, alive until the parent's signal.
        pause();
        _exit(0);
    }
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(said, 'y');
    // The holder's share decides: the newcomer is refused whether it offers to share reading and
    // writing or not.
    for (DWORD share : {DWORD{FILE_SHARE_DELETE}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        EXPECT_EQ(open("held", GENERIC_READ | GENERIC_WRITE, share), INVALID_HANDLE_VALUE) << share;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << share;
    }
    // SIGKILL leaves the child no chance to close its handle, so the hold has to end with the
    // process. The wait makes sure the process is gone before the file is opened again.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const HANDLE after = open("held", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE);
    EXPECT_NE(after, INVALID_HANDLE_VALUE) << "the file is still held after its process went";
    CloseHandle(after);
}

TEST_F(Files, MoveReplacesAFileInOneStepButNeverADirectory) {
    write("new", "new");
    write("old", "old");
    // Without MOVEFILE_REPLACE_EXISTING a name in use stops the move, and both files stay as they
    // were.
    EXPECT_FALSE(MoveFileEx(path("new").c_str(), path("old").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(read("old"), "old");
    EXPECT_TRUE(
        MoveFileEx(path("new").c_str(), path("old").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(read("old"), "new");
    EXPECT_FALSE(fs::exists(dir_ / "new"));

    // A link in the way is replaced itself, not what it leads to.
    write("target", "target");
    fs::create_symlink(dir_ / "target", dir_ / "link");
    // The file named old now holds the text "new", and that is what the link's name must read
    // afterwards, while the target keeps its own.
    EXPECT_TRUE(MoveFileEx(path("old").c_str(), path("link").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(read("link"), "new");
    EXPECT_EQ(read("target"), "target");

    fs::create_directory(dir_ / "directory");
    // The flag to replace covers files only; a directory in the way is refused with another error
    // than a name in use without the flag.
    EXPECT_FALSE(MoveFileEx(path("link").c_str(), path("directory").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(MoveFileEx(path("absent").c_str(), path("other").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Deleting removes a link, never what it leads to, and no directory.
    fs::create_symlink(dir_ / "target", dir_ / "link2");
    EXPECT_TRUE(DeleteFile(path("link2").c_str()));
    EXPECT_EQ(read("target"), "target");
    EXPECT_FALSE(DeleteFile(path("directory").c_str()));
    EXPECT_TRUE(fs::is_directory(dir_ / "directory"));
}

TEST_F(Files, FindGivesTheNamesThatMatchIgnoringCase) {
    // The names differ from the patterns by one thing each: the case, nothing in the star's place,
    // no leading tilde, or a further ending.
    for (const char* name : {"~sel-1.tmp", "~SEL-22.TMP", "~sel-.tmp", "sel-3.tmp", "~sel-4.tmp.old"}) write(name, "");
    fs::create_symlink(dir_ / "~sel-1.tmp", dir_ / "~sel-link.tmp");

    // Gathers the names a pattern finds. FindFirstFile already fills in the first match, so the
    // body runs before FindNextFile is asked. The search must end with ERROR_NO_MORE_FILES, which
    // tells a finished list from one broken off by an error. The order of the names is not fixed,
    // hence the set.
    const auto Found = [&](const std::string& pattern) {
        std::set<std::string> names;
        WIN32_FIND_DATA data;
        const HANDLE h = FindFirstFile(path(pattern).c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << pattern;
            return names;
        }
        do {
            const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            // Only the link may carry the reparse attribute, so a caller can tell it from a file
            // before acting on it.
            EXPECT_EQ(link, std::string(data.cFileName) == "~sel-link.tmp") << data.cFileName;
            names.insert(data.cFileName);
        } while (FindNextFile(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    };
    // The star also stands for nothing, which lets in ~sel-.tmp. The whole name has to match,
    // which keeps out ~sel-4.tmp.old.
    EXPECT_EQ(Found("~sel-*.tmp"), (std::set<std::string>{"~sel-1.tmp", "~SEL-22.TMP", "~sel-.tmp", "~sel-link.tmp"}));
    // The question mark stands for exactly one character: 1 fits, but nothing, 22 and link do not.
    EXPECT_EQ(Found("~SEL-?.TMP"), (std::set<std::string>{"~sel-1.tmp"}));
    EXPECT_EQ(Found("*.old"), (std::set<std::string>{"~sel-4.tmp.old"}));
    EXPECT_TRUE(Found("~sel-*.none").empty());

    WIN32_FIND_DATA data;
    // A missing directory has its own error, apart from ERROR_FILE_NOT_FOUND for a directory in
    // which nothing matches.
    EXPECT_EQ(FindFirstFile((dir_ / "absent" / "*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
