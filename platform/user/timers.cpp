// Timers. A timer falls due when its interval has passed on the tick count;
// it then has one WM_TIMER waiting (never more), which the queue hands out
// only when no posted message waits. The next interval begins when that
// message is taken. Intervals are compared as unsigned differences, so the
// tick count's wrap after 49.7 days changes nothing.
#include <algorithm>
#include <vector>

#include <windows.h>

#include "backend/scripted_run.h"
#include "user/state.h"
#include "user/user_controls.h"

namespace platform::user {

namespace {

// The original had room for sixteen timers in the whole system.
constexpr size_t maxTimers = 16;

// Identifiers of timers without a window start here.
constexpr UINT firstWindowlessId = 0x100;

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT interval = 1;
    TIMERPROC proc = nullptr;
    uint32_t start = 0;    // the tick count from which the interval runs
    bool pending = false;  // a WM_TIMER waits to be taken
};

struct TimerTable {
    std::vector<Timer> timers;  // in the order they were set
    bool refuse = false;
    UINT nextWindowlessId = firstWindowlessId;
};

TimerTable& Table() {
    static TimerTable table;
    return table;
}

bool Matches(const Timer& t, HWND filter) { return filter == 0 || t.hwnd == filter; }

}  // namespace

void ResetTimers() { Table() = TimerTable(); }

void KillTimersOf(HWND hwnd) {
    std::erase_if(Table().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

void UpdateTimers() {
    uint32_t now = Now();
    for (Timer& t : Table().timers)
        if (!t.pending && static_cast<uint32_t>(now - t.start) >= t.interval) t.pending = true;
}

bool TimerMessage(HWND filter, bool take, MSG& out) {
    for (Timer& t : Table().timers) {
        if (!t.pending || !Matches(t, filter)) continue;
        out = MakeMessage(t.hwnd, WM_TIMER, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(t.proc));
        if (take) {
            t.pending = false;
            t.start = Now();
        }
        return true;
    }
    return false;
}

uint32_t TimeToNextTimer(HWND filter) {
    uint32_t now = Now();
    uint32_t best = Backend::waitForever;
    for (const Timer& t : Table().timers) {
        if (!Matches(t, filter)) continue;
        if (t.pending) return 0;
        uint32_t passed = static_cast<uint32_t>(now - t.start);
        uint32_t left = passed >= t.interval ? 0 : t.interval - passed;
        best = std::min(best, left);
    }
    return best;
}

bool IsTimerProc(HWND hwnd, UINT id, TIMERPROC proc) {
    for (const Timer& t : Table().timers)
        if (t.hwnd == hwnd && t.id == id && t.proc == proc) return true;
    return false;
}

void RefuseTimers(bool refuse) { Table().refuse = refuse; }

size_t TimerCount() { return Table().timers.size(); }

}  // namespace platform::user

using namespace platform::user;

namespace {

// A scripted run hears of each timer set (a picture export writes the screen then).
void TimerSet() {
    if (platform::Backend* backend = platform::TheBackend())
        if (platform::ScriptedRun* script = backend->scriptedRun()) script->timerSet();
}

}  // namespace

extern "C" {

UINT WINAPI SetTimer(HWND hWnd, UINT nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    TimerTable& s = Table();
    if (s.refuse) return 0;
    if (hWnd && !WindowOf(hWnd)) return 0;
    // An interval of 0 would fall due again at once, and a program waiting
    // for it would never let time pass.
    UINT interval = std::max<UINT>(uElapse, 1);
    uint32_t now = Now();
    if (hWnd) {
        // Setting a window's timer again restarts it with the new interval.
        for (Timer& t : s.timers) {
            if (t.hwnd == hWnd && t.id == nIDEvent) {
                t.interval = interval;
                t.proc = lpTimerFunc;
                t.start = now;
                t.pending = false;
                TimerSet();
                return nIDEvent ? nIDEvent : 1;
            }
        }
    }
    if (s.timers.size() >= maxTimers) return 0;
    UINT id = nIDEvent;
    if (!hWnd) {
        // A timer without a window gets an identifier of its own.
        for (;;) {
            id = s.nextWindowlessId++;
            if (s.nextWindowlessId == 0) s.nextWindowlessId = firstWindowlessId;
            if (id == 0) continue;
            bool used = std::any_of(s.timers.begin(), s.timers.end(),
                                    [&](const Timer& t) { return t.hwnd == 0 && t.id == id; });
            if (!used) break;
        }
    }
    s.timers.push_back(Timer{hWnd, id, interval, lpTimerFunc, now, false});
    TimerSet();
    if (hWnd) return id ? id : 1;
    return id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT uIDEvent) {
    auto& timers = Table().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

DWORD WINAPI GetTickCount(void) { return Now(); }

}  // extern "C"
