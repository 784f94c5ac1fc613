// Activation and the input focus. One top-level window of the program is
// active while the program has the user's attention; the focus is the window
// that keys go to, the active window or one of its children.
#include <windows.h>

#include "user/state.h"

namespace platform::user {

namespace {

bool IsSelfOrDescendant(HWND hwnd, HWND ancestor) {
    for (Window* w = WindowOf(hwnd); w; w = WindowOf(w->parent)) {
        if (w->hwnd == ancestor) return true;
        if (!(w->style & WS_CHILD)) break;
    }
    return false;
}

void SendActivateApp(BOOL active) {
    // Every top-level window of the program hears that the program as a
    // whole gained or lost the user.
    for (HWND h : std::vector<HWND>(State().topLevel)) SendMessage(h, WM_ACTIVATEAPP, active, 0);
}

// The next window to take over when the active one goes.
HWND NextCandidate(HWND leaving) {
    for (HWND h : State().topLevel) {
        Window* w = WindowOf(h);
        if (h != leaving && w && !w->destroying && IsShown(*w) && !(w->style & WS_DISABLED)) return h;
    }
    return 0;
}

void ChangeFocus(HWND to) {
    UserState& s = State();
    HWND from = s.focus;
    if (from == to) return;
    s.focus = to;
    if (from && WindowOf(from)) SendMessage(from, WM_KILLFOCUS, to, 0);
    // The window that lost the focus may have moved it again meanwhile.
    if (to && s.focus == to && WindowOf(to)) SendMessage(to, WM_SETFOCUS, from, 0);
    if (s.focus == to) FocusMoved(from, to);
}

}  // namespace

void Activate(HWND hwnd) {
    UserState& s = State();
    hwnd = TopLevelOf(hwnd);
    if (!hwnd) return;
    if (s.active == hwnd && s.appActive) return;
    HWND previous = s.active;
    if (previous && previous != hwnd) {
        SendMessage(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
        if (s.focus && IsSelfOrDescendant(s.focus, previous)) ChangeFocus(0);
    }
    s.active = hwnd;
    s.lastActive = hwnd;
    if (!s.appActive) {
        s.appActive = true;
        SendActivateApp(TRUE);
    }
    if (s.active != hwnd || !WindowOf(hwnd)) return;
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (s.active != hwnd || !WindowOf(hwnd)) return;
    SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(previous, 0));
    if (s.active == hwnd && WindowOf(hwnd) && !(s.focus && IsSelfOrDescendant(s.focus, hwnd))) ChangeFocus(hwnd);
}

void DeactivateApp() {
    UserState& s = State();
    if (!s.appActive) return;
    HWND was = s.active;
    s.active = 0;
    s.appActive = false;
    if (was && WindowOf(was)) SendMessage(was, WM_ACTIVATE, WA_INACTIVE, 0);
    SendActivateApp(FALSE);
    ChangeFocus(0);
}

void ReactivateApp() {
    UserState& s = State();
    if (s.appActive) return;
    HWND again = s.lastActive;
    Window* w = WindowOf(again);
    if (!w || !IsShown(*w)) again = NextCandidate(0);
    if (again) Activate(again);
}

void ForgetWindow(HWND hwnd) {
    UserState& s = State();
    if (s.lastActive == hwnd) s.lastActive = 0;
    if (s.active == hwnd) {
        if (HWND next = NextCandidate(hwnd)) {
            Activate(next);
        } else {
            // The program's last window goes: the program loses the user.
            s.active = 0;
            s.appActive = false;
            if (WindowOf(hwnd)) SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
            SendActivateApp(FALSE);
        }
    }
    if (s.focus && IsSelfOrDescendant(s.focus, hwnd)) ChangeFocus(0);
}

}  // namespace platform::user

using namespace platform::user;

extern "C" {

HWND WINAPI GetActiveWindow(void) { return State().active; }

HWND WINAPI SetActiveWindow(HWND hWnd) {
    HWND previous = State().active;
    Window* w = WindowOf(hWnd);
    if (!w || (w->style & WS_CHILD) || !IsShown(*w) || (w->style & WS_DISABLED)) return 0;
    Activate(hWnd);
    return previous;
}

HWND WINAPI GetFocus(void) { return State().focus; }

HWND WINAPI SetFocus(HWND hWnd) {
    UserState& s = State();
    HWND previous = s.focus;
    if (hWnd == 0) {
        ChangeFocus(0);
        return previous;
    }
    Window* w = WindowOf(hWnd);
    if (!w || (w->style & WS_DISABLED)) return 0;
    HWND top = TopLevelOf(hWnd);
    if (top != s.active || !s.appActive) Activate(top);
    if (WindowOf(hWnd)) ChangeFocus(hWnd);
    return previous;
}

}  // extern "C"
