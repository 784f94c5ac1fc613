// The runner of child processes that the tests of the built programs use:
// output of any size on both pipes, input, the environment, how a program
// ended, and a time limit or a stop that ends everything the program started.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::RunProgram;
using test_support::RunResult;

RunResult Shell(const std::string& script, test_support::RunOptions options = {}) {
    return RunProgram({"/bin/sh", "-c", script}, options);
}

// Whether the process has ended (a zombie that another parent has yet to
// reap counts as ended), waiting a few seconds for it.
bool Ended(pid_t pid) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(stat);
        if (!in) return true;
        std::string line;
        std::getline(in, line);
        const size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// No child of the test is left unreaped.
bool NoChildLeft() {
    int status;
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(RunProgram, CollectsLargeOutputOnBothPipes) {
    // A megabyte on standard error before anything on standard output: a
    // runner that read one pipe to its end first would wait for ever.
    const RunResult r = Shell("yes e | head -c 1000000 >&2; yes o | head -c 1000000; exit 3");
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.timedOut);
    ASSERT_EQ(r.out.size(), 1000000u);
    ASSERT_EQ(r.err.size(), 1000000u);
    EXPECT_EQ(r.out.substr(0, 4), "o\no\n");
    EXPECT_EQ(r.err.substr(0, 4), "e\ne\n");
    EXPECT_TRUE(NoChildLeft());
}

TEST(RunProgram, GivesItsInputAndOtherwiseNone) {
    std::string input;
    for (int i = 0; input.size() < 1000000; ++i) input += std::to_string(i) + "\n";
    RunResult r = RunProgram({"cat"}, {.input = input});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, input);

    // Without input the program reads an empty one, not the test's own.
    r = RunProgram({"cat"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");

    // A program that never reads what it is given neither stops the test
    // nor is stopped by it.
    r = Shell("exec 0<&-; echo done", {.input = std::string(1000000, 'x')});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "done\n");
    EXPECT_TRUE(NoChildLeft());
}

TEST(RunProgram, SetsAndRemovesNamesOfTheEnvironment) {
    ASSERT_EQ(setenv("SELVANE_RUN_KEPT", "kept", 1), 0);
    ASSERT_EQ(setenv("SELVANE_RUN_GONE", "there", 1), 0);
    const RunResult r = Shell("echo \"$SELVANE_RUN_KEPT $SELVANE_RUN_SET ${SELVANE_RUN_GONE-unset}\"",
                              {.environment = {{"SELVANE_RUN_SET", "set"}, {"SELVANE_RUN_GONE", std::nullopt}}});
    unsetenv("SELVANE_RUN_KEPT");
    unsetenv("SELVANE_RUN_GONE");
    EXPECT_EQ(r.out, "kept set unset\n");
}

TEST(RunProgram, TellsHowTheProgramEnded) {
    RunResult r = Shell("kill -SEGV $$");
    EXPECT_FALSE(r.exitCode.has_value());
    EXPECT_EQ(r.signal, SIGSEGV);
    EXPECT_NE(r.describe().find("signal 11"), std::string::npos) << r.describe();

    r = RunProgram({"selvane-no-such-program"});
    EXPECT_EQ(r.exitCode, 127);
    EXPECT_FALSE(r.succeeded());

    r = RunProgram({});
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(NoChildLeft());
}

TEST(RunProgram, AtTheTimeLimitKillsTheWholeProcessGroup) {
    // The program and one it started that holds the output pipe open; and
    // a program that has ended but left one behind holding it.
    for (const char* script : {"sleep 100 & echo $!; wait", "sleep 100 & echo $!; exit 0"}) {
        const RunResult r = Shell(script, {.timeout = 500ms});
        EXPECT_TRUE(r.timedOut) << script;
        EXPECT_EQ(r.describe(), "killed after the time limit");
        const pid_t left = static_cast<pid_t>(std::atoi(r.out.c_str()));
        ASSERT_GT(left, 0) << script << ": " << r.out;
        EXPECT_TRUE(Ended(left)) << script << ": the program it started goes on";
        EXPECT_TRUE(NoChildLeft()) << script;
    }
}

TEST(ChildProcess, StopEndsEverythingItStarted) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("selvane-child-" + std::to_string(getpid()));
    pid_t left = 0;
    {
        ChildProcess child({"/bin/sh", "-c",
                            "sleep 100 & echo $! > '" + file.string() + ".new' && mv '" + file.string() + ".new' '" +
                                file.string() + "'; wait"},
                           {});
        ASSERT_TRUE(child.started());
        for (int i = 0; i < 500 && left == 0; ++i) {
            std::ifstream in(file);
            in >> left;
            if (left == 0) std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(child.running());
        child.stop();
        EXPECT_FALSE(child.running());
        EXPECT_TRUE(child.signalled());
    }
    std::filesystem::remove(file);
    ASSERT_GT(left, 0);
    EXPECT_TRUE(Ended(left));
    EXPECT_TRUE(NoChildLeft());
}

TEST(ChildProcess, ReportsTheExitCodeWithinTheLimit) {
    ChildProcess child({"/bin/sh", "-c", "exit 4"}, {});
    EXPECT_EQ(child.waitForExit(10s), 4);
    EXPECT_FALSE(child.signalled());

    ChildProcess slow({"sleep", "100"}, {});
    EXPECT_FALSE(slow.waitForExit(50ms).has_value());
    EXPECT_TRUE(slow.running());
}

}  // namespace
