// Message boxes and beeps. The backend shows the box (a box of the real
// screen, or a line of the headless run's output with its scripted answer).
#include <windows.h>

#include "user/state.h"

using namespace platform;
using namespace platform::user;

extern "C" {

void WINAPI MessageBeep(UINT uType) {
    if (Backend* backend = TheBackend()) backend->beep(uType);
}

int WINAPI MessageBox(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    Backend* backend = TheBackend();
    if (!backend) return 0;
    // The original captions a box without a caption "Error".
    return backend->messageBox(lpCaption ? lpCaption : "Error", lpText ? lpText : "", uType);
}

}  // extern "C"
