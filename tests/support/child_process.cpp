#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> MergedEnvironment(const EnvironmentChanges& changes) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) all[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [name, value] : changes) {
        if (value)
            all[name] = *value;
        else
            all.erase(name);
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : all) out.push_back(name + "=" + value);
    return out;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The descriptors a child starts with; -1 for standard input is /dev/null,
// for output and error the test's own.
struct Descriptors {
    int input = -1, output = -1, error = -1;
    int pass = -1;  // becomes ChildProcess::passedFd
};

// Starts argv[0] as the leader of a new process group; -1 when no child
// could be made (a failed exec is the child's exit code 127).
pid_t Spawn(const std::vector<std::string>& argv, const EnvironmentChanges& environment, const Descriptors& fds) {
    if (argv.empty()) return -1;
    // Everything the child needs is made before the fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        // Both sides set the group, so that it is in place whichever runs first.
        if (pid > 0) setpgid(pid, pid);
        return pid;
    }
    // A test that dies must not leave X servers and savers behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    setpgid(0, 0);
    // The program starts with no signal blocked and SIGPIPE as usual,
    // whatever the test's thread had.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &usual, nullptr);

    int input = fds.input;
    if (input < 0) input = open("/dev/null", O_RDONLY);
    if (input >= 0 && input != STDIN_FILENO) dup2(input, STDIN_FILENO);
    if (fds.output >= 0) dup2(fds.output, STDOUT_FILENO);
    if (fds.error >= 0) dup2(fds.error, STDERR_FILENO);
    int firstToClose = STDERR_FILENO + 1;
    if (fds.pass >= 0) {
        if (fds.pass == ChildProcess::passedFd)
            fcntl(fds.pass, F_SETFD, 0);
        else
            dup2(fds.pass, ChildProcess::passedFd);
        firstToClose = ChildProcess::passedFd + 1;
    }
    // No descriptor of the test's reaches the program, even one opened
    // without close-on-exec (a pipe's write end held open would keep
    // another child's output from ever ending).
    close_range(static_cast<unsigned>(firstToClose), ~0u, 0);
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
}

// Signals a child that is not yet reaped and its process group.
void SignalGroup(pid_t pid, int signal) {
    kill(-pid, signal);
    kill(pid, signal);
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Reads what a pipe has now; closes it at its end.
void Drain(int& fd, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        CloseIfOpen(fd);  // the end, or an error that ends it
        return;
    }
}

// Writes what the pipe takes now of `text` from `written` on; closes it
// when all is written or the reader has gone.
void Feed(int& fd, const std::string& text, size_t& written) {
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        break;  // EPIPE: the program does not read its input
    }
    CloseIfOpen(fd);
}

bool MakePipe(int fds[2]) { return pipe2(fds, O_CLOEXEC) == 0; }

void ReadEnding(int status, std::optional<int>& exitCode, int& signal) {
    if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) signal = WTERMSIG(status);
}

// While it lives, a write to a pipe whose reader has gone fails with EPIPE
// in this thread instead of ending the test with SIGPIPE.
class QuietBrokenPipes {
public:
    QuietBrokenPipes() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~QuietBrokenPipes() {
        // A SIGPIPE of our own making is taken before the mask comes back.
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    QuietBrokenPipes(const QuietBrokenPipes&) = delete;
    QuietBrokenPipes& operator=(const QuietBrokenPipes&) = delete;

private:
    sigset_t pipe_{}, before_{};
    bool wasPending_ = false;
};

}  // namespace

std::string RunResult::describe() const {
    if (!started) return "not started";
    if (timedOut) return "killed after the time limit";
    if (signal) return "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    if (exitCode) return "exit code " + std::to_string(*exitCode);
    return "no exit code";
}

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    RunResult result;
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    const bool pipes = MakePipe(out) && MakePipe(err) && (!options.input || MakePipe(in));
    const pid_t pid = pipes ? Spawn(argv, options.environment, Descriptors{in[0], out[1], err[1]}) : -1;
    CloseIfOpen(in[0]);
    CloseIfOpen(out[1]);
    CloseIfOpen(err[1]);
    if (pid < 0) {
        for (int* fd : {&in[1], &out[0], &err[0]}) CloseIfOpen(*fd);
        return result;
    }
    result.started = true;
    for (int fd : {in[1], out[0], err[0]})
        if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

    const QuietBrokenPipes quiet;
    const auto deadline = Clock::now() + options.timeout;
    size_t written = 0;
    if (options.input) Feed(in[1], *options.input, written);
    int status = 0;
    rusage usage{};
    bool reaped = false, ended = false;
    // Until the program has ended and both its pipes are at their end,
    // whichever comes first: a program whose output fills a pipe goes on
    // as soon as the pipe is read.
    while (!reaped || out[0] >= 0 || err[0] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd polled[3];
        int* owners[3];
        nfds_t n = 0;
        for (int* fd : {&out[0], &err[0]}) {
            if (*fd < 0) continue;
            polled[n] = pollfd{*fd, POLLIN, 0};
            owners[n++] = fd;
        }
        if (in[1] >= 0) {
            polled[n] = pollfd{in[1], POLLOUT, 0};
            owners[n++] = &in[1];
        }
        // The program's end is looked for between short waits.
        const int slice = static_cast<int>(std::min<int64_t>(left.count(), n > 0 ? 50 : 5));
        if (poll(polled, n, slice) < 0 && errno != EINTR) {
            result.timedOut = true;  // cannot wait: end it rather than spin
            break;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (polled[i].revents == 0) continue;
            if (owners[i] == &in[1])
                Feed(in[1], *options.input, written);
            else
                Drain(*owners[i], owners[i] == &out[0] ? result.out : result.err);
        }
        if (!reaped) {
            const pid_t r = wait4(pid, &status, WNOHANG, &usage);
            if (r == pid || (r < 0 && errno == ECHILD)) {
                reaped = true;
                ended = r == pid;
                CloseIfOpen(in[1]);  // nobody reads it any more
            }
        }
    }
    if (result.timedOut) {
        // The whole group, so that nothing it started goes on holding the
        // pipes; the leader alone only while it is not reaped (a reaped
        // one's number may be another process's by now).
        kill(-pid, SIGKILL);
        if (!reaped) {
            kill(pid, SIGKILL);
            pid_t r;
            while ((r = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
            }
            ended = r == pid;
        }
        if (out[0] >= 0) Drain(out[0], result.out);
        if (err[0] >= 0) Drain(err[0], result.err);
    }
    for (int* fd : {&in[1], &out[0], &err[0]}) CloseIfOpen(*fd);
    if (ended) {
        ReadEnding(status, result.exitCode, result.signal);
        result.peakResidentKiB = static_cast<uint64_t>(usage.ru_maxrss);
    }
    return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                           const std::string& logFile, int passFd) {
    int log = -1;
    if (!logFile.empty()) log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_ = Spawn(argv, environment, Descriptors{-1, log, log, passFd});
    started_ = pid_ > 0;
    CloseIfOpen(log);
}

ChildProcess::~ChildProcess() { stop(); }

void ChildProcess::reap(int status) {
    ReadEnding(status, exitCode_, signal_);
    pid_ = -1;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (pid_ > 0) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reap(status);
            break;
        }
        if (r < 0 && errno != EINTR) {
            pid_ = -1;
            break;
        }
        if (Clock::now() >= deadline) return std::nullopt;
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
    SignalGroup(pid_, SIGTERM);
    if (!waitForExit(std::chrono::milliseconds(2000)) && pid_ > 0) {
        SignalGroup(pid_, SIGKILL);
        int status = 0;
        pid_t r;
        while ((r = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        if (r == pid_) reap(status);
        pid_ = -1;
    }
}

bool ChildProcess::signal(int number) {
    if (pid_ <= 0) return false;
    SignalGroup(pid_, number);
    return true;
}

bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    const std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::filesystem::path candidate = std::filesystem::path(all.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace test_support
