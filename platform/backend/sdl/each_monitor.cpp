// A saver over each monitor (--monitors=each): each monitor a picture of its
// own, made and timed on its own by a copy of the saver of its own. The
// saver that was started (the leader) is full screen on the primary
// monitor; as it appears it starts a follower for every other monitor: the
// same program with the same command line and --follower=N, connected to it
// by a socket on the follower's standard input. A follower only shows (it
// takes neither the single-copy lock nor a password); whatever input its
// window gets goes to the leader, which takes it as its own. So input on
// any monitor ends them all, and a protected saver asks for its password
// once, on the primary monitor. When the leader ends, its ends of the
// sockets close with it, however it ended, and each follower asks its
// program to close.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "backend/sdl/desktop_picture.h"
#include "backend/sdl/mode.h"

extern char** environ;

namespace platform::sdl {

namespace {

// How long the leader waits, as it ends, for its followers to end.
constexpr auto followersEndLimit = std::chrono::seconds(2);
constexpr auto followersEndPoll = std::chrono::milliseconds(10);
// The input events kept for the main thread at most; more are dropped, so
// that a flood cannot fill the memory.
constexpr size_t arrivedLimit = 4096;

// The event of SDL's by which a socket's news wakes the main thread.
Uint32 WakeEvent() {
    static const Uint32 type = [] {
        const Uint32 registered = SDL_RegisterEvents(1);
        return registered == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : registered;
    }();
    return type;
}

// An input event as it travels between the copies: fixed fields, each
// checked as it arrives.
struct Wire {
    int32_t kind, x, y, button;
    uint16_t key;
    char character;
    uint8_t untypable;
};

Wire ToWire(const InputEvent& e) {
    return Wire{static_cast<int32_t>(e.kind),
                e.x,
                e.y,
                e.button,
                e.key,
                e.character,
                static_cast<uint8_t>(e.untypable ? 1 : 0)};
}

bool FromWire(const Wire& w, InputEvent& e) {
    if (w.kind < 0 || w.kind > static_cast<int32_t>(InputEvent::Kind::windowMoved)) return false;
    e = InputEvent{};
    e.kind = static_cast<InputEvent::Kind>(w.kind);
    e.x = w.x;
    e.y = w.y;
    e.button = std::clamp(w.button, 0, 2);
    e.key = w.key;
    e.character = w.character;
    e.untypable = w.untypable != 0;
    return true;
}

// Sockets watched by a thread of its own: the input events that each brings
// and its end are kept for the main thread, which one event of SDL's wakes
// however much has come.
class SocketWatch {
public:
    struct Arrived {
        size_t socket;
        InputEvent event;
    };

    // Owns `sockets` from now on; false when no thread can watch them.
    bool start(std::vector<int> sockets);
    SocketWatch() = default;
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;
    // The thread ends, and the sockets close: their other ends see the end.
    ~SocketWatch();

    // What came since the last take, and the sockets whose other end has
    // gone since.
    void take(std::vector<Arrived>& arrived, std::vector<size_t>& ended);
    // Sends an event on socket `i` without waiting; false when its other
    // end is gone. An event that finds the socket full is dropped.
    bool send(size_t i, const InputEvent& event);

private:
    void watch();

    std::vector<int> sockets_;
    int stop_[2] = {-1, -1};  // a pipe; a byte written ends the thread
    std::mutex mutex_;
    std::vector<Arrived> arrived_;
    std::vector<size_t> ended_;
    std::atomic<bool> wakePending_{false};
    std::thread thread_;
};

bool SocketWatch::start(std::vector<int> sockets) {
    sockets_ = std::move(sockets);
    // The event's type is registered here, on the main thread, before the
    // watch pushes any.
    WakeEvent();
    if (pipe2(stop_, O_CLOEXEC) != 0) return false;
    thread_ = std::thread(&SocketWatch::watch, this);
    return true;
}

SocketWatch::~SocketWatch() {
    if (thread_.joinable()) {
        const char stop = 0;
        while (write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    for (int fd : {stop_[0], stop_[1]})
        if (fd >= 0) close(fd);
    for (int fd : sockets_) close(fd);
}

void SocketWatch::watch() {
    std::vector<pollfd> fds{{stop_[0], POLLIN, 0}};
    for (int fd : sockets_) fds.push_back(pollfd{fd, POLLIN, 0});
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        bool news = false;
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Wire wire{};
            // MSG_TRUNC: the message's whole length, so that one of another
            // size is seen and dropped.
            const ssize_t n = recv(fds[i].fd, &wire, sizeof wire, MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            InputEvent event;
            if (n == static_cast<ssize_t>(sizeof wire)) {
                if (!FromWire(wire, event) || arrived_.size() >= arrivedLimit) continue;
                arrived_.push_back(Arrived{i - 1, event});
            } else if (n <= 0) {
                // The other end is gone: the socket is watched no more.
                ended_.push_back(i - 1);
                fds[i].fd = -1;
            } else {
                continue;
            }
            news = true;
        }
        if (news && !wakePending_.exchange(true)) {
            SDL_Event wake{};
            wake.type = WakeEvent();
            SDL_PushEvent(&wake);
        }
    }
}

void SocketWatch::take(std::vector<Arrived>& arrived, std::vector<size_t>& ended) {
    // A wake-up for what comes after this is pushed anew.
    wakePending_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    arrived.swap(arrived_);
    ended.swap(ended_);
    arrived_.clear();
    ended_.clear();
}

bool SocketWatch::send(size_t i, const InputEvent& event) {
    const Wire wire = ToWire(event);
    for (;;) {
        if (::send(sockets_[i], &wire, sizeof wire, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return true;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS;
    }
}

// The program's command line as it was started, each argument in turn.
std::vector<std::string> OwnCommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\0', start), text.size());
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// The leader: the primary monitor's full screen (`primary_`, which it
// shows through), its followers, and their input taken as its own.
class LeadsEachMonitor final : public Mode {
public:
    LeadsEachMonitor(Core& core, std::unique_ptr<Mode> primary) : core_(core), primary_(std::move(primary)) {}
    ~LeadsEachMonitor() override;

    std::span<Part> parts() override { return primary_->parts(); }
    void show() override;
    bool event(const SDL_Event& event) override;
    void poll() override { primary_->poll(); }
    std::optional<Clock::duration> pollInterval() const override { return primary_->pollInterval(); }
    bool hostsDesktopWindows() const override { return primary_->hostsDesktopWindows(); }
    void topLevelWindowsChanged(const std::vector<TopLevelWindow>& windows) override {
        primary_->topLevelWindowsChanged(windows);
    }
    void holdInput(bool hold) override { primary_->holdInput(hold); }

private:
    // A follower for each monitor after the first; those that cannot be
    // started are reported, and their monitors stay as they are.
    void startFollowers();
    // An input event of follower `from`'s, as the leader's own.
    void takeFollowers(const InputEvent& event, size_t from);

    Core& core_;
    std::unique_ptr<Mode> primary_;
    bool started_ = false;
    std::vector<pid_t> followers_;
    std::unique_ptr<SocketWatch> watch_;
    // Where each follower last told its pointer was, on its own screen.
    std::vector<std::optional<SDL_Point>> pointers_;
};

void LeadsEachMonitor::show() {
    primary_->show();
    if (started_) return;
    started_ = true;
    startFollowers();
}

void LeadsEachMonitor::startFollowers() {
    const size_t monitors = FindMonitors().bounds.size();
    if (monitors < 2) return;
    const std::vector<std::string> arguments = OwnCommandLine();
    if (arguments.empty()) {
        std::fprintf(stderr, "%s: the other monitors get no picture: the command line cannot be read\n", ProgramName());
        return;
    }
    std::vector<int> sockets;
    for (size_t monitor = 2; monitor <= monitors; ++monitor) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            std::fprintf(stderr, "%s: monitor %zu gets no picture: no connection (%s)\n", ProgramName(), monitor,
                         std::strerror(errno));
            continue;
        }
        // The follower's end becomes its standard input, and only there
        // survives the start of the program.
        std::vector<std::string> argv = arguments;
        argv.insert(argv.begin() + 1, "--follower=" + std::to_string(monitor));
        std::vector<char*> pointers;
        for (std::string& a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
        pid_t pid = 0;
        const int failed = pair[1] == STDIN_FILENO
                               ? EBADF
                               : posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pair[1]);
        if (failed) {
            std::fprintf(stderr, "%s: monitor %zu gets no picture: its copy cannot be started (%s)\n", ProgramName(),
                         monitor, std::strerror(failed));
            close(pair[0]);
            continue;
        }
        followers_.push_back(pid);
        sockets.push_back(pair[0]);
    }
    pointers_.assign(sockets.size(), std::nullopt);
    if (sockets.empty()) return;
    watch_ = std::make_unique<SocketWatch>();
    if (!watch_->start(std::move(sockets)))
        std::fprintf(stderr, "%s: the other monitors' input cannot be watched\n", ProgramName());
}

bool LeadsEachMonitor::event(const SDL_Event& event) {
    if (event.type != WakeEvent()) return primary_->event(event);
    if (!watch_) return true;
    std::vector<SocketWatch::Arrived> arrived;
    std::vector<size_t> ended;
    watch_->take(arrived, ended);
    for (const SocketWatch::Arrived& a : arrived) takeFollowers(a.event, a.socket);
    // A follower that ended leaves its monitor to the desktop; the saver
    // goes on on the others.
    for (size_t i : ended) pointers_[i].reset();
    return true;
}

void LeadsEachMonitor::takeFollowers(const InputEvent& event, size_t from) {
    InputEvent e = event;
    switch (e.kind) {
    case InputEvent::Kind::mouseMove: {
        // A follower's pointer is on a screen of its own: its moves move
        // the leader's pointer as far. The first only tells where it is.
        std::optional<SDL_Point>& last = pointers_[from];
        const std::optional<SDL_Point> before = last;
        last = SDL_Point{e.x, e.y};
        if (!before) return;
        const int width = core_.screen->width(), height = core_.screen->height();
        e.x = std::clamp(core_.cursorX + (e.x - before->x), 0, width - 1);
        e.y = std::clamp(core_.cursorY + (e.y - before->y), 0, height - 1);
        core_.cursorX = e.x;
        core_.cursorY = e.y;
        break;
    }
    case InputEvent::Kind::buttonDown:
    case InputEvent::Kind::buttonUp:
    case InputEvent::Kind::closeRequested:
        e.x = core_.cursorX;
        e.y = core_.cursorY;
        break;
    case InputEvent::Kind::keyDown:
    case InputEvent::Kind::keyUp: break;
    // The focus passing to a follower's window, or its moves, are no
    // input of the leader's.
    case InputEvent::Kind::focusLost:
    case InputEvent::Kind::focusGained:
    case InputEvent::Kind::windowMoved: return;
    }
    core_.input.push(e);
}

LeadsEachMonitor::~LeadsEachMonitor() {
    // The sockets close: each follower asks its program to close, and the
    // monitors are clear soon after the leader ends.
    watch_.reset();
    const auto deadline = Clock::now() + followersEndLimit;
    for (pid_t pid : followers_) {
        while (waitpid(pid, nullptr, WNOHANG) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(followersEndPoll);
    }
}

// A follower: full screen on its monitor alone (`screen_`, which it shows
// through), its input sent to the leader.
class Follower final : public Mode {
public:
    explicit Follower(Core& core) : core_(core) {}
    bool open(const SdlOptions& options, std::string& error);

    std::span<Part> parts() override { return screen_->parts(); }
    void show() override { screen_->show(); }
    bool event(const SDL_Event& event) override;
    void poll() override { screen_->poll(); }
    std::optional<Clock::duration> pollInterval() const override { return screen_->pollInterval(); }
    void inputTaken() override;
    ScriptedRun* scriptedRun() override { return &nobodyAnswers_; }

private:
    // The leader has ended: the program is asked to close, once.
    void leaderGone();

    Core& core_;
    std::unique_ptr<Mode> screen_;
    SocketWatch leader_;
    bool leaderGone_ = false;
    NobodyAnswers nobodyAnswers_;
};

bool Follower::open(const SdlOptions& options, std::string& error) {
    // The leader's connection, on standard input: a socket of packets.
    struct stat st;
    int type = 0;
    socklen_t length = sizeof type;
    if (fstat(STDIN_FILENO, &st) != 0 || !S_ISSOCK(st.st_mode) ||
        getsockopt(STDIN_FILENO, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET) {
        error =
            "--follower: standard input is not the connection of a saver over each monitor, which starts its "
            "followers itself (--monitors=each)";
        return false;
    }
    // The watch owns the connection from its start, even when it fails.
    const int connection = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (connection < 0 || !leader_.start({connection})) {
        error = std::string("--follower: the connection cannot be watched (") + std::strerror(errno) + ")";
        return false;
    }
    // Nothing else reads the connection.
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    const Monitors monitors = FindMonitors();
    const size_t index = static_cast<size_t>(options.follower) - 1;
    if (index >= monitors.bounds.size()) {
        error = "--follower=" + std::to_string(options.follower) + ": there is no monitor " +
                std::to_string(options.follower) + " (" + std::to_string(monitors.bounds.size()) + " found)";
        return false;
    }
    // The monitor is the primary of a plan of its own.
    FullScreenPlan plan = PlanFullScreen(std::span(&monitors.bounds[index], 1), MonitorChoice::each, core_.x11);
    plan.windows.front().display = monitors.displays[index];
    const int display = monitors.displays[index];
    if (!core_.openScreen(options.display, plan.screen, monitors, std::span(&display, 1), error)) return false;
    // The desktop picture as it stands, before the window covers it, as the
    // leader's has it.
    if (core_.x11) {
        std::string why;
        CaptureDesktopPicture(*core_.screen, plan.screen.x, plan.screen.y, why);
    }
    // The leader's window takes the keyboard.
    screen_ = OpenFullScreen(core_, plan, OneMonitor{index, false});
    return true;
}

bool Follower::event(const SDL_Event& event) {
    if (event.type != WakeEvent()) return screen_->event(event);
    std::vector<SocketWatch::Arrived> arrived;
    std::vector<size_t> ended;
    leader_.take(arrived, ended);
    // The leader sends nothing: all that can come is its end.
    if (!ended.empty()) leaderGone();
    return true;
}

void Follower::inputTaken() {
    if (leaderGone_) return;
    InputEvent e;
    while (core_.input.take(e)) {
        if (!leader_.send(0, e)) {
            leaderGone();
            return;
        }
    }
}

void Follower::leaderGone() {
    if (leaderGone_) return;
    leaderGone_ = true;
    core_.input.clear();
    core_.pushAtCursor(InputEvent::Kind::closeRequested);
}

}  // namespace

std::unique_ptr<Mode> LeadEachMonitor(Core& core, std::unique_ptr<Mode> primary) {
    return std::make_unique<LeadsEachMonitor>(core, std::move(primary));
}

std::unique_ptr<Mode> OpenFollower(Core& core, const SdlOptions& options, std::string& error) {
    auto mode = std::make_unique<Follower>(core);
    if (!mode->open(options, error)) return nullptr;
    return mode;
}

}  // namespace platform::sdl
