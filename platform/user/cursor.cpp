// The cursor and its shape, and icons: the stock ones and the program's own.
#include <vector>

#include <windows.h>

#include "kernel/resources.h"
#include "user/state.h"

namespace platform::user {

namespace {

// The stock cursors and icons have fixed handles of their own.
constexpr HCURSOR arrowCursor = 0x7F00, ibeamCursor = 0x7F01, waitCursor = 0x7F02, crossCursor = 0x7F03;
constexpr HICON applicationIcon = 0x7E00;
constexpr HICON firstProgramIcon = 0x7C00;
constexpr WORD firstStockIconId = 32512, lastStockIconId = 32516;  // application, hand, question, exclamation, asterisk

struct CursorState {
    int count = 0;                   // ShowCursor's counter: the cursor shows while it is >= 0
    HCURSOR shape = 0;               // set at reset to the arrow
    int lastReported = -1;           // the visibility last told to the backend, -1 for none
    std::vector<const void*> icons;  // the program's icons that LoadIcon gave handles to
};

CursorState& Cursor() {
    static CursorState state;
    return state;
}

void ShowOrHide() {
    CursorState& s = Cursor();
    bool visible = s.count >= 0 && s.shape != 0;
    Backend* backend = TheBackend();
    if (!backend || s.lastReported == static_cast<int>(visible)) return;
    s.lastReported = visible;
    backend->setCursorVisible(visible);
}

}  // namespace

void ResetCursor() {
    CursorState& s = Cursor();
    s = CursorState();
    s.shape = arrowCursor;
    ShowOrHide();
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" {

int WINAPI ShowCursor(BOOL bShow) {
    CursorState& s = Cursor();
    s.count += bShow ? 1 : -1;
    ShowOrHide();
    return s.count;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    CursorState& s = Cursor();
    HCURSOR previous = s.shape;
    s.shape = hCursor;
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
    auto& icons = Cursor().icons;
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

}  // extern "C"
