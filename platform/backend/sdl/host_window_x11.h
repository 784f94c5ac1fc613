// The host window, which a screen saver daemon made (or a settings panel
// for its preview) for the saver to draw into, on the X side: whether it
// exists, and its size as it stands now (it may be resized at any time),
// asked of the X server on a connection of its own.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sdl {

class HostWindowX11 {
public:
    HostWindowX11() = default;
    HostWindowX11(const HostWindowX11&) = delete;
    HostWindowX11& operator=(const HostWindowX11&) = delete;
    ~HostWindowX11();

    // Opens the window `id`, or the root window for 0. False, with the
    // reason, when there is no X server or no such window.
    bool open(uint64_t id, std::string& error);
    uint64_t id() const { return id_; }
    // The window's size now; false once the window is gone.
    bool size(int& width, int& height);

private:
    void* display_ = nullptr;
    uint64_t id_ = 0;
};

// From now on SIGTERM and SIGINT (a daemon's end of its saver, Control-C)
// are remembered instead of ending the process; TakeEndSignal reports
// each once.
void CatchEndSignals();
bool TakeEndSignal();

}  // namespace platform::sdl
