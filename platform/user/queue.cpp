// The program's message queue. Posted messages and input wait first in,
// first out; WM_PAINT (for a window with something to paint) and WM_TIMER
// (for a due timer) are made only when no posted message waits, paint before
// timer. An empty queue makes PeekMessage yield and GetMessage wait, through
// the backend, until input or the next timer.
#include <algorithm>
#include <cctype>

#include <windows.h>

#include "kernel/kernel.h"
#include "user/state.h"
#include "user/user.h"

namespace platform::user {

namespace {

// A program that posts without ever taking would otherwise eat all memory.
constexpr size_t maxPosted = 1 << 16;

bool InRange(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    if (first <= last) return message >= first && message <= last;
    return message >= first || message <= last;
}

bool Matches(const MSG& msg, HWND filter, UINT first, UINT last) {
    // The quit message ends a loop whatever the loop filters for.
    if (msg.message == WM_QUIT) return true;
    if (filter != 0 && msg.hwnd != filter) return false;
    return InRange(msg.message, first, last);
}

bool NeedsPaint(const Window& w) {
    if (w.update.empty() || !IsShown(w)) return false;
    ScreenRect client = ClientRectOf(w);
    for (const ScreenRect& r : w.update.rects())
        if (!Intersection(r, client).empty()) return true;
    return false;
}

// Parents before their children, windows on top before those below.
HWND FirstNeedingPaint(const std::vector<HWND>& windows, HWND filter) {
    for (HWND h : windows) {
        Window* w = WindowOf(h);
        if (!w) continue;
        if ((filter == 0 || filter == h) && NeedsPaint(*w)) return h;
        if (HWND child = FirstNeedingPaint(w->children, filter)) return child;
    }
    return 0;
}

bool FindMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove) {
    TakeInput();
    UpdateTimers();
    UserState& s = State();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!Matches(it->msg, filter, first, last)) continue;
        out = it->msg;
        if (remove) s.queue.erase(it);
        s.lastMessageTime = out.time;
        return true;
    }
    if (InRange(WM_PAINT, first, last)) {
        if (HWND h = FirstNeedingPaint(s.topLevel, filter)) {
            out = MakeMessage(h, WM_PAINT, 0, 0);
            s.lastMessageTime = out.time;
            return true;
        }
    }
    if (InRange(WM_TIMER, first, last) && TimerMessage(filter, remove, out)) {
        s.lastMessageTime = out.time;
        return true;
    }
    return false;
}

// The character a key types when the backend did not say.
char DefaultCharacter(WPARAM key) {
    const UserState& s = State();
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

}  // namespace

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = Now();
    if (Backend* backend = TheBackend()) {
        int x = 0, y = 0;
        backend->cursorPosition(x, y);
        msg.pt.x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
        msg.pt.y = static_cast<int16_t>(std::clamp(y, -32768, 32767));
    }
    return msg;
}

bool Enqueue(const MSG& msg) {
    UserState& s = State();
    if (s.queue.size() >= maxPosted) return false;
    s.queue.push_back(QueuedMessage{msg});
    return true;
}

void RemoveMessagesFor(HWND hwnd) {
    std::erase_if(State().queue, [&](const QueuedMessage& q) { return q.msg.hwnd == hwnd; });
}

size_t PostedMessageCount() { return State().queue.size(); }

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" {

BOOL WINAPI PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (hWnd != 0 && !WindowOf(hWnd)) return FALSE;
    return Enqueue(MakeMessage(hWnd, uMsg, wParam, lParam)) ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int nExitCode) {
    // The quit message takes its place behind what was posted before it,
    // even in a queue that is full of posted messages.
    auto& queue = State().queue;
    if (queue.size() < 2 * maxPosted)
        queue.push_back(QueuedMessage{MakeMessage(0, WM_QUIT, static_cast<WPARAM>(nExitCode), 0)});
}

BOOL WINAPI PeekMessage(MSG FAR* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    MSG local;
    MSG& out = lpMsg ? *lpMsg : local;
    if (FindMessage(out, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0)) return TRUE;
    // Nothing waits: give the machine back for a moment, as the original
    // yielded to other tasks, so that a polling loop never spins a core.
    if (!(wRemoveMsg & PM_NOYIELD)) {
        kernel::FlushProfiles();  // before another task could read them
        if (Backend* backend = TheBackend()) backend->waitForInput(1);
    }
    return FALSE;
}

BOOL WINAPI GetMessage(MSG FAR* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    MSG local;
    MSG& out = lpMsg ? *lpMsg : local;
    for (;;) {
        if (FindMessage(out, hWnd, wMsgFilterMin, wMsgFilterMax, true)) return out.message != WM_QUIT;
        Backend* backend = TheBackend();
        uint32_t timeout =
            InRange(WM_TIMER, wMsgFilterMin, wMsgFilterMax) ? TimeToNextTimer(hWnd) : Backend::waitForever;
        if (backend && timeout == 0) continue;
        kernel::FlushProfiles();  // before another task could read them
        if (!backend || (!backend->waitForInput(timeout) && timeout == Backend::waitForever)) {
            // Nothing can ever come: the program ends as if told to quit.
            out = MakeMessage(0, WM_QUIT, 0, 0);
            return FALSE;
        }
    }
}

BOOL WINAPI TranslateMessage(const MSG FAR* lpMsg) {
    if (lpMsg == nullptr) return FALSE;
    if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN) return FALSE;
    // Keys from the input carry the character they typed in the scan-code
    // field; keys a program made up type what the key says.
    char c = static_cast<char>((static_cast<DWORD>(lpMsg->lParam) >> 16) & 0xFF);
    if (c == 0) c = DefaultCharacter(lpMsg->wParam);
    if (c == 0) return FALSE;
    UINT message = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The character comes next, before anything queued after the key.
    if (State().queue.size() >= 2 * maxPosted) return FALSE;
    State().queue.push_front(
        QueuedMessage{MakeMessage(lpMsg->hwnd, message, static_cast<WPARAM>(static_cast<BYTE>(c)), lpMsg->lParam)});
    return TRUE;
}

LONG WINAPI DispatchMessage(const MSG FAR* lpMsg) {
    if (lpMsg == nullptr) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        // Only a callback that a running timer named is called: anything
        // else in lParam is a made-up message, not code.
        if (IsTimerProc(lpMsg->hwnd, lpMsg->wParam, proc)) proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, Now());
        return 0;
    }
    return SendMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

DWORD WINAPI GetMessageTime(void) { return State().lastMessageTime; }

}  // extern "C"
