// The program's message queue, and the system's input queue beside it.
// GetMessage and PeekMessage take, in this order: the first posted message;
// the first input message; WM_PAINT for a window with something to paint;
// WM_TIMER for a due timer. Each queue is first in, first out. Input waits in
// a queue of its own, so that however much of it comes at once it never
// crowds out the messages the program posts to itself, and a mouse move
// that follows a mouse move still waiting takes that one's place. An empty
// queue makes PeekMessage yield and GetMessage wait, through the backend,
// until input or the next timer.
#include <algorithm>
#include <deque>

#include <windows.h>

#include "kernel/kernel_controls.h"
#include "user/state.h"
#include "user/user_controls.h"

namespace platform::user {

namespace {

// A program that posts without ever taking would otherwise eat all memory;
// input beyond what the input queue holds is lost, as on the original.
constexpr size_t maxPosted = 1 << 16;
constexpr size_t maxInput = 1 << 16;

struct MessageQueue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    DWORD lastMessageTime = 0;
};

MessageQueue& Queue() {
    static MessageQueue queue;
    return queue;
}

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
    if (!IsShown(w)) return false;
    if (w.frameDirty) return true;
    if (w.update.empty()) return false;
    ScreenRect client = ClientRectOf(w);
    for (const ScreenRect& r : w.update.rects())
        if (!Intersection(r, client).empty()) return true;
    return false;
}

// Parents before their children, and of the children those below first:
// a child that does not clip its siblings paints over the one beneath it,
// and under the one above. (Top-level windows are clipped by each other, so
// their order does not show; those on top come first.)
HWND FirstNeedingPaint(const Window& w, HWND filter) {
    if ((filter == 0 || filter == w.hwnd) && NeedsPaint(w)) return w.hwnd;
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        const Window* c = WindowOf(*it);
        if (!c) continue;
        if (HWND found = FirstNeedingPaint(*c, filter)) return found;
    }
    return 0;
}

HWND FirstNeedingPaint(HWND filter) {
    for (HWND h : State().topLevel) {
        const Window* w = WindowOf(h);
        if (!w) continue;
        if (HWND found = FirstNeedingPaint(*w, filter)) return found;
    }
    return 0;
}

bool TakeFirst(std::deque<MSG>& queue, MSG& out, HWND filter, UINT first, UINT last, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, filter, first, last)) continue;
        out = *it;
        if (remove) queue.erase(it);
        Queue().lastMessageTime = out.time;
        return true;
    }
    return false;
}

bool FindMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove) {
    TakeInput();
    UpdateTimers();
    MessageQueue& q = Queue();
    if (TakeFirst(q.posted, out, filter, first, last, remove)) return true;
    if (TakeFirst(q.input, out, filter, first, last, remove)) {
        TakingInput(out, remove);
        return true;
    }
    if (InRange(WM_PAINT, first, last)) {
        if (HWND h = FirstNeedingPaint(filter)) {
            out = MakeMessage(h, WM_PAINT, 0, 0);
            q.lastMessageTime = out.time;
            return true;
        }
    }
    if (InRange(WM_TIMER, first, last) && TimerMessage(filter, remove, out)) {
        q.lastMessageTime = out.time;
        return true;
    }
    return false;
}

bool Post(const MSG& msg) {
    MessageQueue& q = Queue();
    if (q.posted.size() >= maxPosted) return false;
    q.posted.push_back(msg);
    return true;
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

bool EnqueueInput(const MSG& msg, bool always) {
    auto& input = Queue().input;
    if (msg.message == WM_MOUSEMOVE && !input.empty()) {
        MSG& last = input.back();
        if (last.message == WM_MOUSEMOVE && last.hwnd == msg.hwnd && last.wParam == msg.wParam) {
            last = msg;
            return true;
        }
    }
    if (input.size() >= (always ? 2 * maxInput : maxInput)) return false;
    input.push_back(msg);
    return true;
}

void RemoveMessagesFor(HWND hwnd) {
    MessageQueue& q = Queue();
    auto forWindow = [&](const MSG& msg) { return msg.hwnd == hwnd; };
    std::erase_if(q.posted, forWindow);
    std::erase_if(q.input, forWindow);
}

void ResetQueue() { Queue() = MessageQueue(); }

size_t PostedMessageCount() { return Queue().posted.size(); }

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" {

BOOL WINAPI PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (hWnd != 0 && !WindowOf(hWnd)) return FALSE;
    return Post(MakeMessage(hWnd, uMsg, wParam, lParam)) ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int nExitCode) {
    // The quit message takes its place behind what was posted before it,
    // even in a queue that is full of posted messages.
    auto& posted = Queue().posted;
    if (posted.size() < 2 * maxPosted) posted.push_back(MakeMessage(0, WM_QUIT, static_cast<WPARAM>(nExitCode), 0));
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
        uint32_t timeout = InRange(WM_TIMER, wMsgFilterMin, wMsgFilterMax) ? TimeToNextTimer(hWnd)
                                                                           : Backend::waitForever;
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
    // field; keys a program made up type what the key says. A key whose
    // character the code page cannot hold types nothing, whatever the key.
    if (static_cast<DWORD>(lpMsg->lParam) & untypableKeyBit) return FALSE;
    char c = static_cast<char>((static_cast<DWORD>(lpMsg->lParam) >> 16) & 0xFF);
    if (c == 0) c = CharacterOfKey(lpMsg->wParam);
    if (c == 0) return FALSE;
    UINT message = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The character comes next, before anything queued after the key.
    auto& posted = Queue().posted;
    if (posted.size() >= 2 * maxPosted) return FALSE;
    posted.push_front(MakeMessage(lpMsg->hwnd, message, static_cast<WPARAM>(static_cast<BYTE>(c)), lpMsg->lParam));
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

DWORD WINAPI GetMessageTime(void) { return Queue().lastMessageTime; }

}  // extern "C"
