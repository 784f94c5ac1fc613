// The end of the program's task. When its entry returns, the original
// destroys every window the task still has, each as DestroyWindow would:
// WM_DESTROY and WM_NCDESTROY to every one, a window's children gone before
// it, and a popup's owned windows gone before their owner.
#include <windows.h>

#include "user/state.h"
#include "user/user_controls.h"

namespace platform::user {

namespace {

// A procedure may make a new window as another goes; this many destructions
// are enough for every handle there is, and then the task gives up.
constexpr unsigned maxDestructions = 0x10000;

bool OwnsAWindow(HWND owner) {
    for (HWND h : State().topLevel) {
        const Window* w = WindowOf(h);
        if (w && h != owner && w->parent == owner) return true;
    }
    return false;
}

// The next window to destroy: a top-level window that owns none, in the
// z-order; 0 when none is left.
HWND NextToDestroy() {
    const UserState& s = State();
    HWND fallback = 0;
    for (HWND h : s.topLevel) {
        const Window* w = WindowOf(h);
        if (!w || w->destroying) continue;
        if (!OwnsAWindow(h)) return h;
        if (!fallback) fallback = h;
    }
    if (fallback) return fallback;
    // A window that no list holds: a program changed WS_CHILD on it.
    for (const auto& [h, w] : s.windows)
        if (!w->destroying) return h;
    return 0;
}

}  // namespace

void EndTask() {
    for (unsigned n = 0; n < maxDestructions; ++n) {
        HWND next = NextToDestroy();
        if (!next) break;
        DestroyWindow(next);
    }
}

}  // namespace platform::user
