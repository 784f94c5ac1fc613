// What a backend that hosts desktop windows can do beyond the device: it
// shows each top-level window of the program as a window of the desktop's
// own, at its place on the screen, until the program asks for the whole
// screen (a screen saver at work), which it then keeps; and it can hold
// the keyboard and the pointer, as a screen locker does.
#pragma once

#include <cstdint>
#include <vector>

#include "backend/screen.h"

namespace platform {

// A top-level window that USER shows: its whole rectangle, frame and
// caption included, and the part of its caption where a press drags it
// (empty when it has none), both on the screen.
struct TopLevelWindow {
    uintptr_t id = 0;
    ScreenRect rect, dragArea;
    bool operator==(const TopLevelWindow& o) const { return id == o.id && rect == o.rect && dragArea == o.dragArea; }
};

class DesktopHost {
public:
    virtual ~DesktopHost() = default;

    // USER tells the visible top-level windows, the topmost first, each
    // time they change; the user's moving one of them comes back as a
    // windowMoved event.
    virtual void topLevelWindowsChanged(const std::vector<TopLevelWindow>& windows) = 0;
    // From now on the program has the whole screen.
    virtual void takeWholeScreen() = 0;
    // A protected screen saver holds the keyboard and the pointer while it
    // runs, so that no key reaches another window (true), and lets them go
    // as it ends (false). A host that cannot hold them ignores it.
    virtual void holdInput(bool hold) = 0;
};

}  // namespace platform
