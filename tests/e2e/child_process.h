// A program started by a test, with its own environment, ended when the
// test is done with it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class ChildProcess {
public:
    // Starts `argv[0]` (searched in PATH) with the test's environment plus
    // `environment`; its standard output and error go to `logFile` (when
    // not empty), and `passFd` becomes its descriptor passedFd.
    static constexpr int passedFd = 3;
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 const std::string& logFile = "", int passFd = -1);
    ~ChildProcess();  // ends the program if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit code once the program has ended within `limit`; nothing when
    // it still runs (or ended by a signal, see signalled()).
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    bool running();
    bool signalled() const { return signal_ != 0; }
    // Ends the program: SIGTERM, then SIGKILL when it does not go.
    void stop();

private:
    void reap(int status);
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    int signal_ = 0;
};

// The output of a command (run through /bin/sh -c), and its exit code.
struct CommandResult {
    int code = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& command, const std::map<std::string, std::string>& environment = {});

// Whether a program of that name is in PATH.
bool HaveProgram(const std::string& name);

}  // namespace e2e
