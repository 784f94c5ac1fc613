// The colours the system paints with: the scheme of system colours, and the
// way a control finds the colours of its background and text. Before it
// paints, a control sends WM_CTLCOLOR to its parent (a dialog asks itself)
// with the device context it paints with and its kind; the parent may set
// the context's text and background colours and returns the brush of the
// background. A parent that leaves the message to DefWindowProc, or returns
// no brush, gets the scheme's answer: the window text on the window colour
// (the scroll bar colour for a scroll bar).
#include "gdi/dc.h"
#include "user/controls.h"

namespace platform::user {

namespace {

// The Windows 3.1 default colour scheme, by COLOR_* index.
constexpr COLORREF scheme[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

}  // namespace

HBRUSH DefaultControlColours(HDC dc, int kind) {
    if (kind == CTLCOLOR_SCROLLBAR) {
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        return gdi::SystemBrush(GetSysColor(COLOR_SCROLLBAR));
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return gdi::SystemBrush(GetSysColor(COLOR_WINDOW));
}

HBRUSH AskColours(HDC dc, HWND control, int kind) {
    Window* w = WindowOf(control);
    HWND asked = kind == CTLCOLOR_DLG ? control : w ? w->parent : 0;
    LRESULT answer = 0;
    if (asked && dc) answer = SendMessage(asked, WM_CTLCOLOR, static_cast<WPARAM>(dc), MAKELPARAM(control, kind));
    auto brush = static_cast<HBRUSH>(LOWORD(answer));
    return brush ? brush : DefaultControlColours(dc, kind);
}

void FillWith(HDC dc, const RECT& r, HBRUSH brush) {
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, brush);
}

}  // namespace platform::user

extern "C" {

COLORREF WINAPI GetSysColor(int nIndex) {
    using platform::user::scheme;
    if (nIndex < 0 || nIndex >= static_cast<int>(sizeof scheme / sizeof scheme[0])) return 0;
    return scheme[nIndex];
}

}  // extern "C"
