// The cursor, icons, system metrics, message boxes and beeps.
#include <windows.h>

#include "kernel/resources.h"
#include "kernel/trace.h"
#include "user/state.h"

namespace platform::user {

namespace {

// The stock cursors and icons have fixed handles of their own.
constexpr HCURSOR arrowCursor = 0x7F00, ibeamCursor = 0x7F01, waitCursor = 0x7F02, crossCursor = 0x7F03;
constexpr HICON applicationIcon = 0x7E00;
constexpr HICON firstProgramIcon = 0x7C00;
constexpr WORD firstStockIconId = 32512, lastStockIconId = 32516;  // application, hand, question, exclamation, asterisk

int lastReported = -1;  // the visibility last told to the backend, -1 for none

void ShowOrHide() {
    const UserState& s = State();
    bool visible = s.cursorCount >= 0 && s.cursor != 0;
    Backend* backend = TheBackend();
    if (!backend || lastReported == static_cast<int>(visible)) return;
    lastReported = visible;
    backend->setCursorVisible(visible);
}

}  // namespace

void ResetCursor() {
    UserState& s = State();
    s.cursorCount = 0;
    s.cursor = arrowCursor;
    lastReported = -1;
    ShowOrHide();
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" {

int WINAPI ShowCursor(BOOL bShow) {
    UserState& s = State();
    s.cursorCount += bShow ? 1 : -1;
    ShowOrHide();
    return s.cursorCount;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    UserState& s = State();
    HCURSOR previous = s.cursor;
    s.cursor = hCursor;
    ShowOrHide();
    return previous;
}

HCURSOR WINAPI LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    // The programs have no cursors of their own: only the stock ones exist.
    if (hInstance != 0 || lpCursorName == nullptr || !IS_INTRESOURCE(lpCursorName)) return 0;
    switch (reinterpret_cast<uintptr_t>(lpCursorName)) {
    case 32512: return arrowCursor;
    case 32513: return ibeamCursor;
    case 32514: return waitCursor;
    case 32515: return crossCursor;
    default: return 0;
    }
}

HICON WINAPI LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (lpIconName == nullptr) return 0;
    if (hInstance == 0) {
        if (!IS_INTRESOURCE(lpIconName)) return 0;
        uintptr_t id = reinterpret_cast<uintptr_t>(lpIconName);
        if (id < firstStockIconId || id > lastStockIconId) return 0;
        return static_cast<HICON>(applicationIcon + (id - firstStockIconId));
    }
    const IconResource* icon = FindIcon(lpIconName);
    if (!icon) return 0;
    auto& icons = State().icons;
    for (size_t i = 0; i < icons.size(); ++i)
        if (icons[i] == icon) return static_cast<HICON>(firstProgramIcon + i);
    if (icons.size() >= applicationIcon - firstProgramIcon) return 0;
    icons.push_back(icon);
    return static_cast<HICON>(firstProgramIcon + icons.size() - 1);
}

void WINAPI GetCursorPos(POINT FAR* lpPoint) {
    if (lpPoint == nullptr) return;
    int x = 0, y = 0;
    if (Backend* backend = TheBackend()) backend->cursorPosition(x, y);
    lpPoint->x = static_cast<int16_t>(x);
    lpPoint->y = static_cast<int16_t>(y);
}

int WINAPI GetSystemMetrics(int nIndex) {
    Backend* backend = TheBackend();
    switch (nIndex) {
    case SM_CXSCREEN: return backend ? backend->screen().width() : 0;
    case SM_CYSCREEN: return backend ? backend->screen().height() : 0;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_MOUSEPRESENT: return 1;
    default: return 0;
    }
}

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
