// The STATIC class: text left, centred or right (broken into lines at
// blanks, except SS_LEFTNOWORDWRAP and SS_SIMPLE), the '&' of a mnemonic
// underlined unless SS_NOPREFIX, and the black, grey and white rectangles
// and frames. Grey text when disabled. A static takes neither the focus nor
// the mouse.
#include "user/controls.h"

namespace platform::user {

namespace {

struct StaticData : WindowData {};

// The rectangles and frames are drawn in the scheme's colours; text on
// the brush and in the colours its parent gives.
void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = dc ? AskColours(dc, hwnd, CTLCOLOR_STATIC) : 0;
    Window* w = WindowOf(hwnd);
    if (dc && w) {
        RECT r;
        GetClientRect(hwnd, &r);
        const DWORD kind = w->style & 0x0F;
        switch (kind) {
        case SS_BLACKRECT: Fill(dc, r, GetSysColor(COLOR_WINDOWFRAME)); break;
        case SS_GRAYRECT: Fill(dc, r, GetSysColor(COLOR_BACKGROUND)); break;
        case SS_WHITERECT: Fill(dc, r, GetSysColor(COLOR_WINDOW)); break;
        case SS_BLACKFRAME: Outline(dc, r, GetSysColor(COLOR_WINDOWFRAME), Scaled(1)); break;
        case SS_GRAYFRAME: Outline(dc, r, GetSysColor(COLOR_BACKGROUND), Scaled(1)); break;
        case SS_WHITEFRAME: Outline(dc, r, GetSysColor(COLOR_WINDOW), Scaled(1)); break;
        case SS_ICON: break;
        default: {
            EraseControl(dc, hwnd, brush);
            UINT format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
            if (kind == SS_CENTER) format = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
            if (kind == SS_RIGHT) format = DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS;
            if (kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE) format = DT_LEFT | DT_SINGLELINE | DT_EXPANDTABS;
            if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
            Label(dc, hwnd, w->text, r, format, (w->style & WS_DISABLED) != 0);
            break;
        }
        }
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: MakeData<StaticData>(hwnd); return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::user
