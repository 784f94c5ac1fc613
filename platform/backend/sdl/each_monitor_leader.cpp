// The leader of a saver over each monitor: its followers, started as its
// full screen appears, and their input taken as its own. A follower that
// ends while the leader runs (killed, or its program failed) leaves its
// monitor showing the desktop: the leader says so and starts it again, a
// few times at most; after that a protected saver covers the monitor
// itself, black, and an unprotected one ends, as on input.
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "backend/sdl/each_monitor.h"
#include "backend/sdl/each_monitor_connection.h"

extern char** environ;

namespace platform::sdl {

namespace {

// How long the leader waits, as it ends, for its followers to end.
constexpr auto followersEndLimit = std::chrono::seconds(2);
constexpr auto followersEndPoll = std::chrono::milliseconds(10);
// How many times the follower of a monitor is started again, at most.
constexpr int restartLimit = 3;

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

class Leader final : public EachMonitorRole {
public:
    explicit Leader(RunState& run) : run_(run) {}
    ~Leader() override;

    void shown() override;
    bool event(const SDL_Event& event) override;
    void inputTaken() override {}

private:
    // One follower, and what the leader knows of it.
    struct Follower {
        size_t monitor = 0;  // SDL's order from 1, the primary first
        pid_t pid = 0;
        std::unique_ptr<Connection> connection;
        // Where it last told its pointer was, on its own screen.
        std::optional<SDL_Point> pointer;
        int restarts = 0;
        // The leader's own black window over the monitor, once it covers
        // the monitor itself.
        ScreenWindow cover;
    };

    // A follower for each monitor after the first; those that cannot be
    // started are reported, and their monitors stay as they are.
    void startFollowers();
    // Starts `follower` on its monitor; false, reported, when it cannot.
    bool start(Follower& follower);
    // Its connection has closed: the follower has ended.
    void ended(Follower& follower);
    // The leader's own black window over the follower's monitor, whose
    // bounds are `area`.
    void cover(Follower& follower, const SDL_Rect& area);
    // One input event of `from`'s, as the leader's own.
    void takeFollowerEvent(const InputEvent& event, Follower& from);

    RunState& run_;
    bool started_ = false;
    // The program's command line, which each follower's starts from.
    std::vector<std::string> arguments_;
    std::vector<Follower> followers_;
    // Every follower started, to be waited for.
    std::vector<pid_t> pids_;
};

void Leader::shown() {
    if (started_) return;
    started_ = true;
    startFollowers();
}

void Leader::startFollowers() {
    const size_t monitors = FindMonitors().bounds.size();
    if (monitors < 2) return;
    arguments_ = OwnCommandLine();
    if (arguments_.empty()) {
        std::fprintf(stderr, "%s: the other monitors get no picture: the command line cannot be read\n", ProgramName());
        return;
    }
    for (size_t monitor = 2; monitor <= monitors; ++monitor) {
        Follower follower;
        follower.monitor = monitor;
        if (start(follower)) followers_.push_back(std::move(follower));
    }
}

bool Leader::start(Follower& follower) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        std::fprintf(stderr, "%s: monitor %zu gets no picture: no connection (%s)\n", ProgramName(), follower.monitor,
                     std::strerror(errno));
        return false;
    }
    // The follower's end becomes its standard input, and only there
    // survives the start of the program.
    std::vector<std::string> argv = arguments_;
    argv.insert(argv.begin() + 1, "--follower=" + std::to_string(follower.monitor));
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
                     follower.monitor, std::strerror(failed));
        close(pair[0]);
        return false;
    }
    follower.pid = pid;
    pids_.push_back(pid);
    follower.pointer.reset();
    follower.connection = std::make_unique<Connection>();
    if (!follower.connection->start(pair[0]))
        std::fprintf(stderr, "%s: monitor %zu's input cannot be watched\n", ProgramName(), follower.monitor);
    return true;
}

bool Leader::event(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        // The covers show black alone, drawn again whenever they are shown.
        for (Follower& follower : followers_) {
            if (!follower.cover.window || SDL_GetWindowID(follower.cover.window.get()) != event.window.windowID)
                continue;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) follower.cover.presenter->present();
            return true;
        }
        return false;
    }
    if (event.type != WakeEvent()) return false;
    std::vector<InputEvent> arrived;
    for (Follower& follower : followers_) {
        if (!follower.connection) continue;
        const bool ended = follower.connection->take(arrived);
        for (const InputEvent& e : arrived) takeFollowerEvent(e, follower);
        if (ended) this->ended(follower);
    }
    return true;
}

void Leader::ended(Follower& follower) {
    follower.connection.reset();
    follower.pointer.reset();
    waitpid(follower.pid, nullptr, WNOHANG);
    const Monitors monitors = FindMonitors();
    if (follower.monitor > monitors.bounds.size()) {
        std::fprintf(stderr, "%s: the copy of the saver on monitor %zu has ended, and the monitor is gone\n",
                     ProgramName(), follower.monitor);
        return;
    }
    if (follower.restarts < restartLimit) {
        ++follower.restarts;
        std::fprintf(stderr, "%s: the copy of the saver on monitor %zu has ended; it is started again\n", ProgramName(),
                     follower.monitor);
        start(follower);
        return;
    }
    if (!run_.holding) {
        std::fprintf(stderr, "%s: the copy of the saver on monitor %zu has ended again; the saver ends\n",
                     ProgramName(), follower.monitor);
        run_.pushAtCursor(InputEvent::Kind::closeRequested);
        return;
    }
    std::fprintf(stderr, "%s: the copy of the saver on monitor %zu has ended again; the monitor is covered black\n",
                 ProgramName(), follower.monitor);
    cover(follower, monitors.bounds[follower.monitor - 1]);
}

void Leader::cover(Follower& follower, const SDL_Rect& area) {
    std::string error;
    // An empty view: black alone.
    const Presenter::View black{area.w, area.h, {0, 0, 0, 0}, {0, 0, 0, 0}};
    if (!run_.openWindow(follower.cover, area, run_.fullScreenFlags(), black, false, error)) {
        std::fprintf(stderr, "%s: monitor %zu cannot be covered: %s\n", ProgramName(), follower.monitor, error.c_str());
        return;
    }
    SDL_ShowWindow(follower.cover.window.get());
    SDL_RaiseWindow(follower.cover.window.get());
    follower.cover.presenter->present();
}

void Leader::takeFollowerEvent(const InputEvent& event, Follower& from) {
    InputEvent e = event;
    switch (e.kind) {
    case InputEvent::Kind::mouseMove: {
        // A follower's pointer is on a screen of its own: its moves move
        // the leader's pointer as far. The first only tells where it is.
        const std::optional<SDL_Point> before = from.pointer;
        from.pointer = SDL_Point{e.x, e.y};
        if (!before) return;
        const int width = run_.screen->width(), height = run_.screen->height();
        e.x = std::clamp(run_.cursorX + (e.x - before->x), 0, width - 1);
        e.y = std::clamp(run_.cursorY + (e.y - before->y), 0, height - 1);
        run_.cursorX = e.x;
        run_.cursorY = e.y;
        break;
    }
    case InputEvent::Kind::buttonDown:
    case InputEvent::Kind::buttonUp:
    case InputEvent::Kind::closeRequested:
        e.x = run_.cursorX;
        e.y = run_.cursorY;
        break;
    case InputEvent::Kind::keyDown:
    case InputEvent::Kind::keyUp: break;
    // The focus passing to a follower's window, or its moves, are no
    // input of the leader's.
    case InputEvent::Kind::focusLost:
    case InputEvent::Kind::focusGained:
    case InputEvent::Kind::windowMoved: return;
    }
    run_.input.push(e);
}

Leader::~Leader() {
    // The connections close: each follower asks its program to close, and
    // the monitors are clear soon after the leader ends.
    for (Follower& follower : followers_) follower.connection.reset();
    const auto deadline = Clock::now() + followersEndLimit;
    for (pid_t pid : pids_) {
        while (waitpid(pid, nullptr, WNOHANG) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(followersEndPoll);
    }
}

}  // namespace

std::unique_ptr<EachMonitorRole> LeaderRole(RunState& run) { return std::make_unique<Leader>(run); }

}  // namespace platform::sdl
