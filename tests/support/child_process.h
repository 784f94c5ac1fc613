// Programs started by tests: one run to its end with what it wrote
// collected (RunProgram), or one that goes on beside the test until the test ends
// it (ChildProcess). Each child leads a process group of its own, which is
// what a time limit or stop() ends, and is killed if the test process dies.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The environment of a child: the test's own, with each name here set to
// its value or, for nullopt, removed.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct RunOptions {
    EnvironmentChanges environment = {};
    std::optional<std::string> input = std::nullopt;  // its standard input; without it, /dev/null
    // After this the whole process group is killed.
    std::chrono::milliseconds timeout = std::chrono::seconds(120);
};

struct RunResult {
    bool started = false;
    std::optional<int> exitCode;   // when it exited
    int signal = 0;                // the signal that ended it, else 0
    bool timedOut = false;         // killed at the time limit
    uint64_t peakResidentKiB = 0;  // the most memory it held at once, once it has ended
    std::string out, err;

    bool succeeded() const { return exitCode == 0; }
    // "exit code 2", "signal 11", "killed after the time limit", ...
    std::string describe() const;
};

// Runs argv[0] (searched in PATH) with the rest of argv as its arguments,
// to its end, and collects its standard output and error.
RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

class ChildProcess {
public:
    static constexpr int passedFd = 3;
    // Starts argv[0] (searched in PATH) with `environment`; its standard
    // output and error are appended to `logFile` (when not empty, else they
    // are the test's own), its standard input is /dev/null, and `passFd`
    // becomes its descriptor passedFd.
    ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                 const std::string& logFile = "", int passFd = -1);
    ~ChildProcess();  // ends the program if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return started_; }
    pid_t pid() const { return pid_; }
    // The exit code once the program has ended within `limit`; nothing when
    // it still runs (or ended by a signal, see signalled()).
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    bool running();
    bool signalled() const { return signal_ != 0; }
    // Ends the program's process group: SIGTERM, then SIGKILL when it does
    // not go.
    void stop();
    // Sends the signal to the program's process group (SIGKILL, SIGSTOP,
    // SIGCONT); false once it has ended.
    bool signal(int number);

private:
    void reap(int status);
    bool started_ = false;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    int signal_ = 0;
};

// Whether a program of that name is in PATH.
bool HaveProgram(const std::string& name);

}  // namespace test_support
