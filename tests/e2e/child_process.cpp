/*
 * Starts a program with fork and exec and follows it with waitpid until it is gone. The methods
 * share pid_, which is positive from a successful fork until the child is reaped or lost and -1
 * otherwise, while the exit code or signal stays readable afterwards. The destructor goes through
 * stop, and stop and running both go through waitForExit. RunCommand and HaveProgram stand apart:
 * one runs a shell command to its end, the other searches PATH.
 */
#include "e2e/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

// Going through a map lets an override replace an inherited variable, so that no key appears
// twice.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overrides) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) all[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [key, value] : overrides) all[key] = value;
    std::vector<std::string> out;
    for (const auto& [key, value] : all) out.push_back(key + "=" + value);
    return out;
}

// The pointers lead into `strings`, which must outlive them unchanged; exec needs the null at the
// end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                           const std::string& logFile, int passFd) {
    // Everything the child needs is made before the fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A test that dies must not leave X servers and savers behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come, so the child
        // checks for a new parent and leaves.
        if (getppid() != parent) _exit(127);
        if (!logFile.empty()) {
            const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, STDOUT_FILENO);
                dup2(fd, STDERR_FILENO);
                // A descriptor of 1 or 2 is itself the output by now and must stay open.
                if (fd > STDERR_FILENO) close(fd);
            }
        }
        // dup2 onto the same number would leave close-on-exec set, so the flag is cleared by hand;
        // a real dup2 makes a copy without it.
        if (passFd == passedFd) {
            fcntl(passFd, F_SETFD, 0);
        } else if (passFd >= 0) {
            dup2(passFd, passedFd);
            close(passFd);
        }
        execvpe(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
}

ChildProcess::~ChildProcess() { stop(); }

void ChildProcess::reap(int status) {
    if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
    pid_ = -1;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reap(status);
            break;
        }
        if (r < 0) {
            pid_ = -1;
            break;
        }
        // Tested after waitpid, so a limit of 0 still polls once, which running relies on.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exitCode_;
}

bool ChildProcess::running() {
    if (pid_ <= 0) return false;
    waitForExit(std::chrono::milliseconds(0));
    return pid_ > 0;
}

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // An empty result also means death by a signal. By then pid_ is -1, and kill(-1, SIGKILL)
    // would hit every process the user may signal, hence the second test.
    if (!waitForExit(std::chrono::milliseconds(2000)) && pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        if (waitpid(pid_, &status, 0) == pid_) reap(status);
        pid_ = -1;
    }
}

CommandResult RunCommand(const std::string& command, const std::map<std::string, std::string>& environment) {
    std::string prefix;
    for (const auto& [key, value] : environment) prefix += key + "='" + value + "' ";
    CommandResult result;
    FILE* pipe = popen((prefix + command).c_str(), "r");
    if (!pipe) return result;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    const std::string all = path;
    size_t start = 0;
    // With `<=`, a colon at the end of PATH still yields its empty last part, which stands for the
    // current directory.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::filesystem::path candidate = std::filesystem::path(all.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace e2e
