// The state that USER's parts share: the windows and their classes,
// activation, and what each part offers the others. One program is one task
// on one thread, so there is exactly one of each and no locking.
//
// Window procedures may do anything, destroying windows included, so no code
// keeps a Window pointer across a call into a procedure: it keeps the handle
// and looks the window up again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <windows.h>

#include "backend/backend.h"
#include "user/region.h"

namespace platform::user {

struct WindowClass {
    WNDCLASS wc{};  // lpszClassName and lpszMenuName point into the strings below
    std::string name;
    std::string menuName;
    ATOM atom = 0;
    int windows = 0;  // windows of this class alive now
};

// What a control or a dialog keeps beside the window record; freed with
// the window.
struct WindowData {
    virtual ~WindowData() = default;
};

struct Window {
    HWND hwnd = 0;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = 0;  // for a child: the parent; for a popup: its owner
    HMENU menu = 0;   // for a child: its identifier
    HINSTANCE instance = 0;
    std::vector<HWND> children;  // top of the z-order first
    std::string text;
    ScreenRect rect;      // the window's rectangle, in its parent's client coordinates (screen for top level)
    UpdateRegion update;  // client coordinates
    bool eraseNeeded = false;
    bool destroying = false;
    bool creating = true;              // until WM_CREATE has returned
    std::vector<BYTE> extra;           // the class's cbWndExtra bytes
    bool frameDirty = false;           // the frame and caption need drawing again
    HFONT font = 0;                    // WM_SETFONT's font, for the controls and dialogs
    std::unique_ptr<WindowData> data;  // a control's or a dialog's own state
};

// What every part of USER reads: the windows and their order, and which of
// them has the user's attention. Each part keeps the rest of its state to
// itself (the class registry, the queue, the timers, the cursor, the keys
// held) and puts it back to its start in its own Reset function.
struct UserState {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel;  // top of the z-order first: topmost windows before the others

    HWND active = 0;      // the active top-level window, 0 while the program is inactive
    HWND lastActive = 0;  // the window to activate again when the program regains the focus
    HWND focus = 0;
    bool appActive = false;
};

UserState& State();

// The window of a handle, or null when the handle names no live window.
Window* WindowOf(HWND hwnd);

uint32_t Now();
// The screen's scale (1 without a backend), and a size of the frame's and
// the controls' parts drawn at it: a scale-2 screen draws them twice as
// large, as its fonts are.
int ScreenScale();
inline int Scaled(int pixels) { return pixels * ScreenScale(); }

// Geometry. The frame that styles imply around the client area.
struct Frame {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Frame FrameOf(DWORD style, DWORD exStyle = 0);
Frame FrameOf(const Window& w);
ScreenRect ClientRectOf(const Window& w);            // client coordinates: (0, 0, width, height)
void ClientOrigin(const Window& w, int& x, int& y);  // the client's top-left on the screen
ScreenRect ClientOnScreen(const Window& w);          // the client area on the screen, clipped by the ancestors
ScreenRect WindowOnScreen(const Window& w);
bool IsShown(const Window& w);  // visible, and all its ancestors too
// The top-level window for activation and input.
HWND TopLevelOf(HWND hwnd);

// Painting (paint.cpp). The window and every shown window inside it.
void InvalidateWhole(HWND hwnd, bool erase);
// The part of the screen that a window's drawing may touch now: its client
// area (with `whole`, the whole window) within its ancestors' client areas,
// less the top-level windows above it; less its siblings above it when it
// clips them (WS_CLIPSIBLINGS), and its children when it clips them
// (WS_CLIPCHILDREN).
UpdateRegion VisibleRegion(const Window& w, bool whole);
// What a window covered shows again (`area`, on the screen): every shown
// window there but `except`, children included, paints it again, and the
// desktop shows where no window lies.
void Expose(const ScreenRect& area, HWND except);
// The frame and caption (nonclient.cpp): drawn now, and drawn at the next
// paint.
void PaintFrame(HWND hwnd);
void PaintFrame(HWND hwnd, bool active);  // in the active or the inactive look
void MarkFrameDirty(HWND hwnd);
// The outline of a window being moved, while it is on the screen; toggling
// takes it off the screen and puts it back, for whoever looks at what the
// windows themselves show.
bool MoveOutlineShown(ScreenRect& rect);
void ToggleMoveOutline();
// Where a screen point lies in a top-level window's frame: HTCLIENT,
// HTCAPTION, HTSYSMENU, HTBORDER, or HTNOWHERE outside it.
int HitTest(const Window& w, int x, int y);
// Where a press on a top-level window's caption drags it, on the screen:
// the caption but its system-menu box; empty without a caption.
ScreenRect DragAreaOf(const Window& w);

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
// Appends to the input queue; a mouse move replaces a mouse move of the same
// window and buttons that is the last input waiting. False when the queue is
// full and the message is lost; `always` queues it even then (the user
// closing the window), within a far larger bound.
bool EnqueueInput(const MSG& msg, bool always = false);

// Input (input.cpp): turns what the backend reports into messages.
void TakeInput();
// Tells the backend the visible top-level windows when they have changed
// since it last heard (desktop.cpp).
void TellHostOfWindows(DesktopHost& host);
// A message of the input queue is taken: a key goes to the window that has
// the focus now, as on the original, and (when `removed`) the key state
// that GetKeyState reports follows it.
void TakingInput(MSG& msg, bool removed);
// The window that has captured the mouse, 0 for none.
HWND CaptureWindow();
// The character a key types with the shift and control keys as held now,
// for a key message that does not carry one; 0 for none.
char CharacterOfKey(WPARAM key);
// In a key press's lParam, one of the bits the original leaves reserved: the
// key typed a character that the programs' code page cannot hold. It makes
// no character, and a field that takes text refuses it with a beep.
constexpr DWORD untypableKeyBit = 0x02000000u;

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

// Classes (class.cpp): the class of a name or atom, or null. The system's
// classes (the dialog and the controls) are registered when first asked for.
WindowClass* FindClass(LPCSTR name);
void RegisterSystemClasses();  // controls.cpp

// Dialogs (dialog.cpp): the focus moved from one window to another, so a
// dialog's default push button may change its look.
void FocusMoved(HWND from, HWND to);
// The control with `id` in the active window (or any shown top-level
// window), on the screen; for scripted clicks.
bool LocateControl(int id, ScreenRect& rect);

// Each part back to its state at process start (reset.cpp calls them all).
void ResetWindows();  // every window dropped, activation and focus cleared
void ResetClasses();
void ResetQueue();
void ResetTimers();
void ResetInput();
void ResetCursor();

}  // namespace platform::user
