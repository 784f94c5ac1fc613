// The connection between two copies of a saver over each monitor: a socket
// of packets, each an input event, watched by a thread of its own. What
// arrives, and the other end's going, are kept for the main thread, which
// one event of SDL's wakes however much has come.
#pragma once

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/input_queue.h"

namespace platform::sdl {

// The type of SDL's event by which a connection's news wakes the main
// thread; registered on the main thread the first time it is asked.
Uint32 WakeEvent();

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // The thread ends, and the socket closes: the other end sees the end.
    ~Connection();

    // Owns `socket` from now on, even when it fails; false when no thread
    // can watch it.
    bool start(int socket);
    // What came since the last take; true when the other end has gone.
    bool take(std::vector<InputEvent>& arrived);
    // Sends an event without waiting; false when the other end is gone. An
    // event that finds the socket full is dropped.
    bool send(const InputEvent& event);

private:
    void watch();

    int socket_ = -1;
    int stop_[2] = {-1, -1};  // a pipe; a byte written ends the thread
    std::mutex mutex_;
    std::vector<InputEvent> arrived_;
    bool ended_ = false;
    std::atomic<bool> wakePending_{false};
    std::thread thread_;
};

}  // namespace platform::sdl
