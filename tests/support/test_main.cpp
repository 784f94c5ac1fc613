// The tests' entry: GoogleTest with a private Windows directory per run, so
// that no test touches the user's files.
//
// --skipped-exit-code=N (CTest gives it, cmake/TestDiscovery.cmake): a run
// whose every test was skipped ends with N, so that CTest reports it
// skipped rather than passed; and a run that has no test to run fails, as a
// test that is no longer there must.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    constexpr const char skippedOption[] = "--skipped-exit-code=";
    int skippedCode = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], skippedOption, sizeof skippedOption - 1) == 0)
            skippedCode = std::atoi(argv[i] + sizeof skippedOption - 1);
    std::string dir = (std::filesystem::temp_directory_path() / ("selvane-test-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    setenv("WINDIR", dir.c_str(), 1);
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (skippedCode != 0 && result == 0) {
        if (run.test_to_run_count() == 0) {
            std::cerr << "no test of this program matches " << GTEST_FLAG_GET(filter) << "\n";
            return 1;
        }
        if (run.skipped_test_count() == run.test_to_run_count()) return skippedCode;
    }
    return result;
}
