// The tests' entry: GoogleTest with a private Windows directory per run, so
// that no test touches the user's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string dir = (std::filesystem::temp_directory_path() / ("selvane-test-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    setenv("WINDIR", dir.c_str(), 1);
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}
