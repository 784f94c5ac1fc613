// USER's controls for the platform's start-up and for tests. Programs never
// see these.
#pragma once

#include <cstddef>

#include <windows.h>

#include "backend/screen.h"

namespace platform::user {

// Every window, class, timer, queued message and cursor setting dropped,
// without calling any window procedure: the state at process start.
void Reset();

// The program's entry has returned: every window it still has is destroyed
// as DestroyWindow destroys it, as the original does when a task ends. Each
// window hears WM_DESTROY and WM_NCDESTROY; children are gone before their
// parent's WM_NCDESTROY, owned windows before their owner hears anything.
// The start-up calls it before the platform is torn down.
void EndTask();

// While set, every SetTimer call refuses and returns 0, as the original does
// when its timers run out.
void RefuseTimers(bool refuse);
// The timers running now.
size_t TimerCount();
// The messages waiting in the posted queue (input waits in a queue of its
// own; paint and timer messages are made on demand; none of them counted).
size_t PostedMessageCount();

// Where the dialog of the template `name` (as DialogBox takes it) stands
// on the screen when it has no owner, frame and all, in the base units of
// its font on this screen; false when the program has no such template.
bool DialogTemplateRect(const char* name, ScreenRect& rect);

// Whether the system command Close that `hwnd` handles now is the
// desktop's close of the window (a window manager's, the trial window's
// close box), taken from the input queue just before; true once.
bool TakeDesktopClose(HWND hwnd);

}  // namespace platform::user
