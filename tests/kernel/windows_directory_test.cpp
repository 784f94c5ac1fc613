// Where the Windows directory is.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is copied into a string before setenv runs, since changing the environment may
    // invalidate the pointer getenv gave. The name is kept only as a pointer, so it must outlive
    // the object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was set but empty comes back as "", while one that was unset is removed
        // again.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Reads WINDIR at the moment of the call, so it must be set then, and tests take the base before
// they replace the variable.
std::string Base() { return (std::filesystem::path(std::getenv("WINDIR")) / "windows-directory-test").string(); }

std::string WindowsDirectory() {
    char buffer[1024];
    UINT n = GetWindowsDirectory(buffer, sizeof buffer);
    // Zero means failure, and a count that fills the buffer or more means the path did not fit.
    // Either comes back as text like "<0>", which no expected path equals.
    if (n == 0 || n >= sizeof buffer) return "<" + std::to_string(n) + ">";
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

struct DirectoryCase {
    const char* name;
    const char* windir;  // relative to the test's base; "" is set but empty; null unset
    const char* xdgDataHome;
    const char* home;
    const char* expected;  // relative to the base
};

const DirectoryCase kCases[] = {
    {"WindirWins", "win", "xdg", "home", "win"},
    {"WindirTrailingSlashDropped", "win/", nullptr, "home", "win"},
    {"EmptyWindirIsUnset", "", "xdg", "home", "xdg/selvane/windows"},
    {"XdgDataHome", nullptr, "xdg", "home", "xdg/selvane/windows"},
    {"HomeLast", nullptr, nullptr, "home", "home/.local/share/selvane/windows"},
    {"EmptyXdgIsUnset", nullptr, "", "home", "home/.local/share/selvane/windows"},
};

class WindowsDirectoryCases : public testing::TestWithParam<DirectoryCase> {};

TEST_P(WindowsDirectoryCases, AreFoundAndCreated) {
    const DirectoryCase& c = GetParam();
    const std::string base = Base() + "/" + c.name;
    // A directory left by an earlier run would let the is_directory check pass without the call
    // having created anything.
    std::filesystem::remove_all(base);
    // Keeps unset and empty apart: null stays null, "" stays "", and "win" becomes base + "/win".
    auto under = [&](const char* p) -> std::optional<std::string> {
        if (p == nullptr) return std::nullopt;
        return *p == '\0' ? std::string() : base + "/" + p;
    };
    const auto windir = under(c.windir), xdg = under(c.xdgDataHome), home = under(c.home);
    ScopedEnv w("WINDIR", windir ? windir->c_str() : nullptr);
    ScopedEnv x("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    ScopedEnv h("HOME", home ? home->c_str() : nullptr);

    const std::string expected = base + "/" + c.expected;
    EXPECT_EQ(WindowsDirectory(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    std::filesystem::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(WindowsDirectory, WindowsDirectoryCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

TEST(WindowsDirectory, SmallBufferGetsTheSizeNeeded) {
    const std::string dir = WindowsDirectory();
    char buffer[4] = {'z', 'z', 'z', 'z'};
    // A refused call counts the terminating null and a successful one does not: a path of 20
    // characters gives 21 here and 20 once it fits.
    EXPECT_EQ(GetWindowsDirectory(buffer, 4), dir.size() + 1);
    EXPECT_EQ(buffer[1], 'z');  // nothing of the path was written
    std::string exact(dir.size() + 1, 'z');
    EXPECT_EQ(GetWindowsDirectory(exact.data(), static_cast<UINT>(exact.size())), dir.size());
    EXPECT_STREQ(exact.c_str(), dir.c_str());
    // One byte short, with room for the characters but not for the null, must still be refused.
    EXPECT_EQ(GetWindowsDirectory(exact.data(), static_cast<UINT>(dir.size())), dir.size() + 1);
}

TEST(WindowsDirectory, NoneToBeHadGivesZero) {
    // Taken while WINDIR still has its outer value; the cleanup at the end relies on this copy.
    const std::string base = Base();
    std::filesystem::create_directories(base);
    const std::string file = base + "/a-file";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    {
        ScopedEnv w("WINDIR", (file + "/windows").c_str());  // under a plain file: cannot be made
        char buffer[256];
        EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 0u);
    }
    {
        ScopedEnv w("WINDIR", nullptr);
        // With WINDIR and HOME unset, a relative path is the only candidate left, so a result of
        // zero shows that it was passed over.
        ScopedEnv x("XDG_DATA_HOME", "relative/is/ignored");
        ScopedEnv h("HOME", nullptr);
        char buffer[256];
        EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 0u);
    }
    std::filesystem::remove_all(base);
}

}  // namespace
