// The resource compiler as the build runs it, a program of its own: a
// mistake in a script is told with its file and line, exit code 1 and no
// output written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"

namespace {

TEST(SaverResources, CommandLineToolReportsMistakes) {
    const std::string tool = std::string(SELVANE_BUILD_DIR) + "/selvane_rc";
    if (!std::ifstream(tool)) GTEST_SKIP() << "selvane_rc is not built";
    const std::string dir = testing::TempDir() + "rc-tool-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/bad.rc") << "STRINGTABLE\nBEGIN\n  1 \"never closed\nEND\n";
    std::ofstream(dir + "/ok.def") << "NAME OK\n";
    const std::string out = dir + "/out.cpp";
    const test_support::RunResult run = test_support::RunProgram({tool, dir + "/bad.rc", dir + "/ok.def", "-o", out});
    EXPECT_EQ(run.exitCode, 1) << run.describe();
    EXPECT_EQ(run.err, dir + "/bad.rc:3: string is not closed\n");
    EXPECT_FALSE(std::filesystem::exists(out));
    std::filesystem::remove_all(dir);
}

}  // namespace
