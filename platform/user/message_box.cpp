// Message boxes and beeps. The backend shows the box (a box of the real
// screen, or a line of the headless run's output with its scripted answer).
#include <windows.h>

#include "kernel/trace.h"
#include "user/state.h"

using namespace platform;
using namespace platform::user;

extern "C" {

void WINAPI MessageBeep(UINT uType) {
    if (trace::Trace* t = trace::Active()) t->beeps.push_back(uType);
    if (Backend* backend = TheBackend()) backend->beep(uType);
}

int WINAPI MessageBox(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    Backend* backend = TheBackend();
    if (!backend) return 0;
    // The original captions a box without a caption "Error".
    const char* caption = lpCaption ? lpCaption : "Error";
    const char* text = lpText ? lpText : "";
    const int answer = backend->messageBox(caption, text, uType);
    if (trace::Trace* t = trace::Active()) t->messageBoxes.push_back(trace::MessageBoxRecord{caption, text, uType, answer});
    return answer;
}

}  // extern "C"
