#include "backend/sdl/each_monitor_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace platform::sdl {

namespace {

// The input events kept for the main thread at most; more are dropped, so
// that a flood cannot fill the memory.
constexpr size_t arrivedLimit = 4096;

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

}  // namespace

Uint32 WakeEvent() {
    static const Uint32 type = [] {
        const Uint32 registered = SDL_RegisterEvents(1);
        return registered == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : registered;
    }();
    return type;
}

bool Connection::start(int socket) {
    socket_ = socket;
    // The event's type is registered here, on the main thread, before the
    // watch pushes any.
    WakeEvent();
    if (pipe2(stop_, O_CLOEXEC) != 0) return false;
    thread_ = std::thread(&Connection::watch, this);
    return true;
}

Connection::~Connection() {
    if (thread_.joinable()) {
        const char stop = 0;
        while (write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    for (int fd : {stop_[0], stop_[1], socket_})
        if (fd >= 0) close(fd);
}

void Connection::watch() {
    pollfd fds[2] = {{stop_[0], POLLIN, 0}, {socket_, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        if (!fds[1].revents) continue;
        Wire wire{};
        // MSG_TRUNC: the message's whole length, so that one of another
        // size is seen and dropped.
        const ssize_t n = recv(socket_, &wire, sizeof wire, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            InputEvent event;
            if (n == static_cast<ssize_t>(sizeof wire)) {
                if (!FromWire(wire, event) || arrived_.size() >= arrivedLimit) continue;
                arrived_.push_back(event);
            } else if (n <= 0) {
                // The other end is gone: the socket is watched no more.
                ended_ = true;
                fds[1].fd = -1;
            } else {
                continue;
            }
        }
        if (!wakePending_.exchange(true)) {
            SDL_Event wake{};
            wake.type = WakeEvent();
            SDL_PushEvent(&wake);
        }
    }
}

bool Connection::take(std::vector<InputEvent>& arrived) {
    // A wake-up for what comes after this is pushed anew.
    wakePending_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    arrived.swap(arrived_);
    arrived_.clear();
    return ended_;
}

bool Connection::send(const InputEvent& event) {
    const Wire wire = ToWire(event);
    for (;;) {
        if (::send(socket_, &wire, sizeof wire, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return true;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS;
    }
}

}  // namespace platform::sdl
