// Input: what the backend reports becomes the original's messages. Mouse
// messages go to the active window (or the child of it under the cursor),
// in client coordinates; keys go to the focus; the program losing or gaining
// the user is an activation change; closing its window is the system
// command Close, as the close box's is, which DefWindowProc turns into
// WM_CLOSE (and which the screen saver library, that swallows the system
// command, can tell as the desktop's: TakeDesktopClose).
#include <algorithm>
#include <cctype>

#include <windows.h>

#include "user/state.h"

namespace platform::user {

namespace {

constexpr WORD hitClient = 1;  // the cursor is over the client area

// The keyboard and the mouse as the input has left them.
struct InputState {
    unsigned buttons = 0;  // MK_ flags of the buttons held now
    bool shiftDown = false, controlDown = false, altDown = false;
    HWND capture = 0;  // the window that takes every mouse message
};

InputState& Held() {
    static InputState state;
    return state;
}

// The keys and buttons as the messages taken so far left them: what
// GetKeyState reports, so that a program reading it while it handles a
// key hears the state of that key's time, however much input came since.
struct KeysTaken {
    bool shift = false, control = false, alt = false;
    unsigned buttons = 0;
};

// The desktop's close of a window waits in the input queue as the system
// command Close with this lParam, which no program sees: as it is taken
// the lParam becomes 0, and the window is noted as the one the desktop
// closes until the next input is taken.
const int desktopCloseTag = 0;
LPARAM DesktopCloseTag() { return reinterpret_cast<LPARAM>(&desktopCloseTag); }
HWND& ClosedByTheDesktop() {
    static HWND hwnd = 0;
    return hwnd;
}

KeysTaken& Taken() {
    static KeysTaken keys;
    return keys;
}

// The deepest shown, enabled child of `hwnd` under the screen point.
HWND ChildAt(HWND hwnd, int x, int y) {
    Window* w = WindowOf(hwnd);
    if (!w) return 0;
    for (HWND child : w->children) {
        Window* c = WindowOf(child);
        if (!c || !IsShown(*c) || (c->style & WS_DISABLED)) continue;
        ScreenRect r = WindowOnScreen(*c);
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        // A window that says it is transparent there (a group box) lets
        // the point through to the windows it frames.
        if (SendMessage(child, WM_NCHITTEST, 0, MAKELONG(x, y)) == HTTRANSPARENT) continue;
        return ChildAt(child, x, y);
    }
    return hwnd;
}

HWND MouseTarget(int x, int y) {
    UserState& s = State();
    if (HWND capture = Held().capture) {
        if (WindowOf(capture)) return capture;
        Held().capture = 0;
    }
    HWND base = s.active ? s.active : s.lastActive;
    Window* w = WindowOf(base);
    if (!w || !IsShown(*w)) {
        base = 0;
        for (HWND h : s.topLevel) {
            Window* t = WindowOf(h);
            if (!t || !IsShown(*t)) continue;
            ScreenRect r = WindowOnScreen(*t);
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                base = h;
                break;
            }
        }
        if (!base) return 0;
        w = WindowOf(base);
    }
    // A disabled window (the owner of a modal box, say) takes no input.
    if (w->style & WS_DISABLED) return 0;
    return ChildAt(base, x, y);
}

HWND KeyTarget() {
    UserState& s = State();
    for (HWND h : {s.focus, s.active, s.lastActive}) {
        Window* w = WindowOf(h);
        if (w && !(w->style & WS_DISABLED)) return h;
    }
    return 0;
}

WPARAM KeyState() {
    const InputState& s = Held();
    WPARAM state = static_cast<WPARAM>(s.buttons);
    if (s.shiftDown) state |= MK_SHIFT;
    if (s.controlDown) state |= MK_CONTROL;
    return state;
}

// The cursor shape follows the window under it, then the window hears of
// the mouse.
void PostMouse(HWND target, UINT message, int x, int y) {
    Window* w = WindowOf(target);
    if (!w) return;
    // A press on a top-level window's frame or caption is a message of the
    // frame, with the place on the screen.
    if (!(w->style & WS_CHILD) && target != Held().capture && message != WM_MOUSEMOVE) {
        int hit = HitTest(*w, x, y);
        if (hit != HTCLIENT && hit != HTNOWHERE) {
            UINT nc = message - WM_MOUSEFIRST + WM_NCMOUSEMOVE;
            MSG msg = MakeMessage(target, nc, static_cast<WPARAM>(hit), MAKELPARAM(x, y));
            msg.pt.x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
            msg.pt.y = static_cast<int16_t>(std::clamp(y, -32768, 32767));
            EnqueueInput(msg);
            return;
        }
    }
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(hitClient, message));
    if ((w = WindowOf(target)) == nullptr) return;
    int ox = 0, oy = 0;
    ClientOrigin(*w, ox, oy);
    MSG msg = MakeMessage(target, message, KeyState(), MAKELPARAM(x - ox, y - oy));
    msg.pt.x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
    msg.pt.y = static_cast<int16_t>(std::clamp(y, -32768, 32767));
    EnqueueInput(msg);
}

unsigned ButtonFlag(int button) {
    switch (button) {
    case 0: return MK_LBUTTON;
    case 1: return MK_RBUTTON;
    default: return MK_MBUTTON;
    }
}

UINT ButtonMessage(int button, bool down) {
    switch (button) {
    case 0: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 1: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
}

void TrackModifier(uint16_t key, bool down) {
    InputState& s = Held();
    if (key == VK_SHIFT) s.shiftDown = down;
    if (key == VK_CONTROL) s.controlDown = down;
    if (key == VK_MENU) s.altDown = down;
}

void PostKey(const InputEvent& e, bool down) {
    bool system = Held().altDown || e.key == VK_MENU || e.key == VK_F10;
    TrackModifier(e.key, down);
    HWND target = KeyTarget();
    if (!target) return;
    // Repeat count 1; the scan-code field carries the character the key
    // typed, for TranslateMessage; a release has its previous-state and
    // transition bits set.
    DWORD bits = 1u | (static_cast<DWORD>(static_cast<BYTE>(e.character)) << 16);
    if (!down) bits |= 0xC0000000u;
    if (down && e.untypable) bits |= untypableKeyBit;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    EnqueueInput(MakeMessage(target, message, e.key, static_cast<LPARAM>(static_cast<LONG>(bits))));
}

void Deliver(const InputEvent& e) {
    UserState& s = State();
    switch (e.kind) {
    case InputEvent::Kind::mouseMove:
        if (HWND target = MouseTarget(e.x, e.y)) PostMouse(target, WM_MOUSEMOVE, e.x, e.y);
        break;
    case InputEvent::Kind::buttonDown:
    case InputEvent::Kind::buttonUp: {
        bool down = e.kind == InputEvent::Kind::buttonDown;
        if (down)
            Held().buttons |= ButtonFlag(e.button);
        else
            Held().buttons &= ~ButtonFlag(e.button);
        if (HWND target = MouseTarget(e.x, e.y)) PostMouse(target, ButtonMessage(e.button, down), e.x, e.y);
        break;
    }
    case InputEvent::Kind::keyDown: PostKey(e, true); break;
    case InputEvent::Kind::keyUp: PostKey(e, false); break;
    case InputEvent::Kind::focusLost: DeactivateApp(); break;
    case InputEvent::Kind::focusGained: ReactivateApp(); break;
    case InputEvent::Kind::windowMoved: {
        // The user moved a top-level window on the desktop: it is there now.
        HWND hwnd = static_cast<HWND>(e.window);
        Window* w = e.window == hwnd ? WindowOf(hwnd) : nullptr;
        if (w && !(w->style & WS_CHILD) && (w->rect.left != e.x || w->rect.top != e.y))
            SetWindowPos(hwnd, 0, e.x, e.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case InputEvent::Kind::closeRequested: {
        HWND target = s.active ? s.active : s.lastActive;
        if (!WindowOf(target)) target = s.topLevel.empty() ? 0 : s.topLevel.front();
        if (target)
            EnqueueInput(MakeMessage(target, WM_SYSCOMMAND, SC_CLOSE, DesktopCloseTag()), true);
        else
            PostQuitMessage(0);
        break;
    }
    }
}

}  // namespace

char CharacterOfKey(WPARAM key) {
    const InputState& s = Held();
    if (key >= 'A' && key <= 'Z') {
        if (s.controlDown) return static_cast<char>(key - 'A' + 1);
        return static_cast<char>(s.shiftDown ? key : std::tolower(key));
    }
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    switch (key) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    default: return 0;
    }
}

void ResetInput() {
    Held() = InputState();
    Taken() = KeysTaken();
    ClosedByTheDesktop() = 0;
}

bool TakeDesktopClose(HWND hwnd) {
    if (hwnd == 0 || ClosedByTheDesktop() != hwnd) return false;
    ClosedByTheDesktop() = 0;
    return true;
}

void TakingInput(MSG& msg, bool removed) {
    const bool desktopClose = msg.message == WM_SYSCOMMAND && msg.lParam == DesktopCloseTag();
    if (desktopClose) msg.lParam = 0;
    if (removed) ClosedByTheDesktop() = desktopClose ? msg.hwnd : 0;
    bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
    if (key) {
        if (HWND target = KeyTarget()) msg.hwnd = target;
    }
    // The mouse: the window under the point (or the capture) as it is now,
    // which the messages before this one may have changed.
    bool nc = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCRBUTTONUP;
    if (nc || (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)) {
        UINT client = nc ? msg.message - WM_NCMOUSEMOVE + WM_MOUSEFIRST : msg.message;
        int x = msg.pt.x, y = msg.pt.y;
        if (HWND target = MouseTarget(x, y)) {
            Window* w = WindowOf(target);
            int hit = (!(w->style & WS_CHILD) && target != Held().capture && client != WM_MOUSEMOVE) ? HitTest(*w, x, y)
                                                                                                     : HTCLIENT;
            msg.hwnd = target;
            if (hit != HTCLIENT && hit != HTNOWHERE) {
                msg.message = client - WM_MOUSEFIRST + WM_NCMOUSEMOVE;
                msg.wParam = static_cast<WPARAM>(hit);
                msg.lParam = MAKELPARAM(x, y);
            } else {
                int ox = 0, oy = 0;
                ClientOrigin(*w, ox, oy);
                msg.message = client;
                if (nc) msg.wParam = KeyState();
                msg.lParam = MAKELPARAM(x - ox, y - oy);
            }
        }
    }
    if (!removed) return;
    KeysTaken& k = Taken();
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        if (msg.wParam == VK_SHIFT) k.shift = down;
        if (msg.wParam == VK_CONTROL) k.control = down;
        if (msg.wParam == VK_MENU) k.alt = down;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: k.buttons |= MK_LBUTTON; break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: k.buttons &= ~static_cast<unsigned>(MK_LBUTTON); break;
    case WM_RBUTTONDOWN: k.buttons |= MK_RBUTTON; break;
    case WM_RBUTTONUP: k.buttons &= ~static_cast<unsigned>(MK_RBUTTON); break;
    default: break;
    }
}

HWND CaptureWindow() {
    if (Held().capture && !WindowOf(Held().capture)) Held().capture = 0;
    return Held().capture;
}

void TakeInput() {
    Backend* backend = TheBackend();
    if (!backend) return;
    if (DesktopHost* host = backend->desktopHost()) TellHostOfWindows(*host);
    InputEvent e;
    while (backend->nextInput(e)) Deliver(e);
}

void TellCursorPosition(HWND hwnd) {
    Backend* backend = TheBackend();
    Window* w = WindowOf(hwnd);
    if (!backend || !w) return;
    int x = 0, y = 0;
    backend->cursorPosition(x, y);
    ScreenRect r = WindowOnScreen(*w);
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return;
    HWND target = ChildAt(hwnd, x, y);
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(hitClient, WM_MOUSEMOVE));
    if (!(w = WindowOf(target))) return;
    int ox = 0, oy = 0;
    ClientOrigin(*w, ox, oy);
    SendMessage(target, WM_MOUSEMOVE, KeyState(), MAKELPARAM(x - ox, y - oy));
}

}  // namespace platform::user

using namespace platform::user;

extern "C" {

HWND WINAPI SetCapture(HWND hWnd) {
    HWND previous = CaptureWindow();
    Held().capture = WindowOf(hWnd) ? hWnd : 0;
    return previous;
}

void WINAPI ReleaseCapture(void) { Held().capture = 0; }

HWND WINAPI GetCapture(void) { return CaptureWindow(); }

int16_t WINAPI GetKeyState(int nVirtKey) {
    const KeysTaken& s = Taken();
    bool down = false;
    switch (nVirtKey) {
    case VK_SHIFT: down = s.shift; break;
    case VK_CONTROL: down = s.control; break;
    case VK_MENU: down = s.alt; break;
    case VK_LBUTTON: down = (s.buttons & MK_LBUTTON) != 0; break;
    case VK_RBUTTON: down = (s.buttons & MK_RBUTTON) != 0; break;
    case VK_MBUTTON: down = (s.buttons & MK_MBUTTON) != 0; break;
    default: break;
    }
    return down ? static_cast<int16_t>(0x8000 - 0x10000) : 0;
}

}  // extern "C"
