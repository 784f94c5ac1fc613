// The state that USER's parts share: windows, classes, the message queue,
// timers, activation and the cursor. One program is one task on one thread,
// so there is exactly one of each and no locking.
//
// Window procedures may do anything, destroying windows included, so no code
// keeps a Window pointer across a call into a procedure: it keeps the handle
// and looks the window up again.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <windows.h>

#include "backend/backend.h"
#include "user/region.h"

namespace platform::user {

struct WindowClass {
    WNDCLASS wc{};            // lpszClassName and lpszMenuName point into the strings below
    std::string name;
    std::string menuName;
    ATOM atom = 0;
    int windows = 0;          // windows of this class alive now
};

struct Window {
    HWND hwnd = 0;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = 0;          // for a child: the parent; for a popup: its owner
    HMENU menu = 0;           // for a child: its identifier
    HINSTANCE instance = 0;
    std::vector<HWND> children;  // top of the z-order first
    std::string text;
    ScreenRect rect;          // the window's rectangle, in its parent's client coordinates (screen for top level)
    UpdateRegion update;      // client coordinates
    bool eraseNeeded = false;
    bool destroying = false;
    bool creating = true;     // until WM_CREATE has returned
    std::vector<BYTE> extra;  // the class's cbWndExtra bytes
};

struct QueuedMessage {
    MSG msg{};
};

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT interval = 1;
    TIMERPROC proc = nullptr;
    uint32_t start = 0;       // the tick count from which the interval runs
    bool pending = false;     // a WM_TIMER waits to be taken
};

struct UserState {
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // by upper-case name
    ATOM nextAtom = 0xC000;

    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel;  // top of the z-order first: topmost windows before the others
    HWND nextHandle = 0;

    std::deque<QueuedMessage> queue;
    DWORD lastMessageTime = 0;

    std::vector<Timer> timers;   // in the order they were set
    bool refuseTimers = false;
    UINT nextTimerId = 0x100;    // for timers without a window

    HWND active = 0;             // the active top-level window, 0 while the program is inactive
    HWND lastActive = 0;         // the window to activate again when the program regains the focus
    HWND focus = 0;
    bool appActive = false;

    int cursorCount = 0;         // ShowCursor's counter: the cursor shows while it is >= 0
    HCURSOR cursor = 0;          // set at reset to the arrow
    unsigned buttons = 0;        // MK_ flags of the buttons held now
    bool shiftDown = false, controlDown = false;
    bool altDown = false;

    std::vector<WNDPROC> procTokens;  // procedures as GetWindowLong(GWL_WNDPROC) reports them
    std::vector<const void*> icons;   // the program's icons that LoadIcon gave handles to
};

UserState& State();

// The window of a handle, or null when the handle names no live window.
Window* WindowOf(HWND hwnd);

// The backend, or null when none is installed (every call then does nothing).
Backend* TheBackend();
uint32_t Now();

// Geometry. The frame that styles imply around the client area.
struct Frame { int left = 0, top = 0, right = 0, bottom = 0; };
Frame FrameOf(DWORD style);
ScreenRect ClientRectOf(const Window& w);            // client coordinates: (0, 0, width, height)
void ClientOrigin(const Window& w, int& x, int& y);  // the client's top-left on the screen
ScreenRect ClientOnScreen(const Window& w);          // the client area on the screen, clipped by the ancestors
ScreenRect WindowOnScreen(const Window& w);
bool IsShown(const Window& w);                       // visible, and all its ancestors too

// Painting (paint.cpp).
void InvalidateWhole(HWND hwnd, bool erase);
// The top-level window for activation and input.
HWND TopLevelOf(HWND hwnd);

// Activation (activation.cpp).
void Activate(HWND hwnd);
void DeactivateApp();
void ReactivateApp();
void ForgetWindow(HWND hwnd);  // a window is going: drop it from activation and focus
// A window has just appeared on the screen: if it lies under the cursor it
// learns the cursor's position.
void TellCursorPosition(HWND hwnd);

// The queue (queue.cpp).
void RemoveMessagesFor(HWND hwnd);
// A message for the window as it would be queued now.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Appends to the posted queue; false when it is full.
bool Enqueue(const MSG& msg);

// Input (input.cpp): turns what the backend reports into messages.
void TakeInput();

// Timers (timers.cpp).
void KillTimersOf(HWND hwnd);
// Marks every timer whose interval has passed as due.
void UpdateTimers();
// The first due timer for the window filter (0: any) as a WM_TIMER message;
// with `take` the timer is no longer due and its next interval begins now.
bool TimerMessage(HWND filter, bool take, MSG& out);
// Milliseconds until the next timer for the filter falls due, or
// Backend::waitForever when none runs.
uint32_t TimeToNextTimer(HWND filter);
// Whether `proc` is the callback of a timer that runs now.
bool IsTimerProc(HWND hwnd, UINT id, TIMERPROC proc);

// Procedures as 32-bit values (window.cpp).
LONG ProcToken(WNDPROC proc);
WNDPROC ProcFromToken(uintptr_t value);

void ResetCursor();

}  // namespace platform::user
