// The default processing of a window's messages.
#include <algorithm>
#include <cstring>

#include <windows.h>

#include "user/controls.h"

using namespace platform::user;

namespace {

// Gives the default answer to a window's messages, once DefFrameProc has declined them. Some
// answers send a further message instead of acting: SC_CLOSE becomes WM_CLOSE, so a window's own
// procedure can step in before the window is destroyed. Text and font are kept in the Window
// record, where the set and get messages meet. CopyText counts the terminator in its limit:
// "HELLO" with a limit of 4 gives "HEL" and returns 3.
LRESULT CopyText(const Window& w, WPARAM max, LPSTR out) {
    if (out == nullptr || max == 0) return 0;
    size_t n = std::min<size_t>(w.text.size(), static_cast<size_t>(max) - 1);
    std::memcpy(out, w.text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT EraseBackground(HWND hwnd, HDC dc) {
    Window* w = WindowOf(hwnd);
    // A class without a brush leaves the background alone, and the 0 tells the sender that nothing
    // was erased.
    if (!w || !w->cls || w->cls->wc.hbrBackground == 0 || dc == 0) return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, w->cls->wc.hbrBackground);
    return 1;
}

LRESULT SetClassCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowOf(hwnd);
    if (!w) return FALSE;
    // A child asks its parent first: the parent may want one cursor over all
    // of itself.
    if ((w->style & WS_CHILD) && w->parent) {
        if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        // The parent's handler may have destroyed this window, so the earlier pointer cannot be
        // used again.
        if ((w = WindowOf(hwnd)) == nullptr) return FALSE;
    }
    SetCursor(w->cls ? w->cls->wc.hCursor : 0);
    return TRUE;
}

}  // namespace

extern "C" {

LRESULT WINAPI DefWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowOf(hWnd);
    if (!w) return 0;
    if (LRESULT result = 0; DefFrameProc(hWnd, uMsg, wParam, lParam, result)) return result;
    switch (uMsg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits can carry a hit-test code: 0xF012 is SC_MOVE with HTCAPTION, a drag by
        // the mouse.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        case SC_MOVE:
            TrackMove(hWnd, (wParam & 0x000F) == HTCAPTION, static_cast<int16_t>(LOWORD(lParam)),
                      static_cast<int16_t>(HIWORD(lParam)));
            break;
        case SC_MOUSEMENU:
        case SC_KEYMENU:
            // 0 means the menu was left without a choice. A chosen command goes back through the
            // window's procedure, which may handle it itself.
            if (UINT chosen = TrackSystemMenu(hWnd, (wParam & 0xFFF0) == SC_KEYMENU))
                SendMessage(hWnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), 0);
            break;
        default: break;
        }
        return 0;
    case WM_ERASEBKGND: return EraseBackground(hWnd, static_cast<HDC>(wParam));
    // The empty pair validates the update region; without it WM_PAINT would keep coming.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_SETCURSOR: return SetClassCursor(hWnd, wParam, lParam);
    case WM_CTLCOLOR: return DefaultControlColours(static_cast<HDC>(wParam), HIWORD(lParam));
    case WM_SETTEXT: {
        LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        w->text = text ? text : "";
        // WS_CAPTION is made of two bits, so both are compared; a window with just a border has
        // one of them.
        if (!(w->style & WS_CHILD) && (w->style & WS_CAPTION) == WS_CAPTION && IsShown(*w)) PaintFrame(hWnd);
        return TRUE;
    }
    case WM_GETTEXT: return CopyText(*w, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETFONT:
        // Only the handle is stored, so the font must outlive its use by the window.
        w->font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return w->font;
    default: return 0;
    }
}

}  // extern "C"
