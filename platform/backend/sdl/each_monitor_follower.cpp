// A follower of a saver over each monitor: full screen on its monitor
// alone, its input sent to the leader, connected on standard input; when
// the leader's end closes, the program is asked to close.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "backend/sdl/desktop_picture.h"
#include "backend/sdl/each_monitor.h"
#include "backend/sdl/each_monitor_connection.h"
#include "backend/sdl/mode.h"

namespace platform::sdl {

namespace {

class Follower final : public EachMonitorRole {
public:
    explicit Follower(RunState& run) : run_(run) {}
    // Takes the leader's connection from standard input.
    bool connect(std::string& error);

    void shown() override {}
    bool event(const SDL_Event& event) override;
    void inputTaken() override;

private:
    // The leader has ended: the program is asked to close, once.
    void leaderGone();

    RunState& run_;
    Connection leader_;
    bool leaderGone_ = false;
};

bool Follower::connect(std::string& error) {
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
    // The connection owns the socket from its start, even when it fails.
    const int socket = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (socket < 0 || !leader_.start(socket)) {
        error = std::string("--follower: the connection cannot be watched (") + std::strerror(errno) + ")";
        return false;
    }
    // Nothing else reads the connection.
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    return true;
}

bool Follower::event(const SDL_Event& event) {
    if (event.type != WakeEvent()) return false;
    std::vector<InputEvent> arrived;
    // The leader sends nothing: all that can come is its end.
    if (leader_.take(arrived)) leaderGone();
    return true;
}

void Follower::inputTaken() {
    if (leaderGone_) return;
    InputEvent e;
    while (run_.input.take(e)) {
        if (!leader_.send(e)) {
            leaderGone();
            return;
        }
    }
}

void Follower::leaderGone() {
    if (leaderGone_) return;
    leaderGone_ = true;
    run_.input.clear();
    run_.pushAtCursor(InputEvent::Kind::closeRequested);
}

}  // namespace

std::unique_ptr<Mode> OpenFollower(RunState& run, const SdlOptions& options, std::string& error) {
    auto follower = std::make_unique<Follower>(run);
    if (!follower->connect(error)) return nullptr;
    const Monitors monitors = FindMonitors();
    const size_t index = static_cast<size_t>(options.followerMonitor) - 1;
    if (index >= monitors.bounds.size()) {
        error = "--follower=" + std::to_string(options.followerMonitor) + ": there is no monitor " +
                std::to_string(options.followerMonitor) + " (" + std::to_string(monitors.bounds.size()) + " found)";
        return nullptr;
    }
    // The monitor is the primary of a plan of its own.
    FullScreenPlan plan = PlanFullScreen(std::span(&monitors.bounds[index], 1), MonitorChoice::each, run.x11);
    plan.windows.front().display = monitors.displays[index];
    const int display = monitors.displays[index];
    if (!run.openScreen(options.display, plan.screen, monitors, std::span(&display, 1), error)) return nullptr;
    // The desktop picture as it stands, before the window covers it, as the
    // leader's has it.
    if (run.x11) {
        std::string why;
        CaptureDesktopPicture(*run.screen, plan.screen.x, plan.screen.y, why);
    }
    // The leader's window takes the keyboard.
    return OpenFullScreen(run, plan, OneMonitor{index, false}, std::move(follower));
}

}  // namespace platform::sdl
