/*
 * windowsx.h -- message crackers: a window or dialog procedure hands each
 * message to a small function that takes its parameters already unpacked,
 * and the FORWARD_ macros pack them again to pass a message on. Written
 * with these, the same source reads right whatever the platform's packing
 * of the parameters.
 *
 *     switch (msg) {
 *         HANDLE_MSG(hwnd, WM_COMMAND, Saver_OnCommand);
 *     }
 *
 * expands to "case WM_COMMAND: return HANDLE_WM_COMMAND(hwnd, wParam,
 * lParam, Saver_OnCommand);", so the procedure's parameters must be named
 * wParam and lParam. Each HANDLE_WM_ macro below names the handler's
 * prototype; the FORWARD_WM_ macro takes the same values and calls `fn`
 * (DefWindowProc, say) as a window procedure.
 *
 * This platform packs as the 16-bit original does: WM_COMMAND carries the
 * identifier in wParam and the control and notification code in lParam;
 * WM_HSCROLL and WM_VSCROLL carry the code in wParam and the position and
 * control in lParam. A value handed to a handler as int is a signed 16-bit
 * value, as the original's int was: a position of -1 arrives as -1, and so
 * does a control identifier of -1.
 */
#ifndef SELVANE_WINDOWSX_H
#define SELVANE_WINDOWSX_H

#include <windows.h>

/* A 16-bit value as the original's int: signed. */
#define WINDOWSX_INT(w) ((int)(short)(WORD)(w))

/* The mouse position of a mouse message's lParam, in client coordinates. */
#define GET_X_LPARAM(lp) WINDOWSX_INT(LOWORD(lp))
#define GET_Y_LPARAM(lp) WINDOWSX_INT(HIWORD(lp))

#define HANDLE_MSG(hwnd, message, fn) \
    case (message):                   \
        return HANDLE_##message((hwnd), (wParam), (lParam), (fn))

/* --------------------------------------------------- the portable accessors
 * The parts of a message's parameters, and (_MPS) the wParam, lParam pair
 * that packs them, for a SendMessage or PostMessage call. */

#define GET_WM_COMMAND_ID(wp, lp) ((WORD)(wp))
#define GET_WM_COMMAND_HWND(wp, lp) ((HWND)LOWORD(lp))
#define GET_WM_COMMAND_CMD(wp, lp) ((UINT)HIWORD(lp))
#define GET_WM_COMMAND_MPS(id, hwnd, cmd) (WPARAM)(id), MAKELPARAM((hwnd), (cmd))

#define GET_WM_HSCROLL_CODE(wp, lp) ((UINT)(wp))
#define GET_WM_HSCROLL_POS(wp, lp) LOWORD(lp)
#define GET_WM_HSCROLL_HWND(wp, lp) ((HWND)HIWORD(lp))
#define GET_WM_HSCROLL_MPS(code, pos, hwnd) (WPARAM)(code), MAKELPARAM((pos), (hwnd))

#define GET_WM_VSCROLL_CODE(wp, lp) ((UINT)(wp))
#define GET_WM_VSCROLL_POS(wp, lp) LOWORD(lp)
#define GET_WM_VSCROLL_HWND(wp, lp) ((HWND)HIWORD(lp))
#define GET_WM_VSCROLL_MPS(code, pos, hwnd) (WPARAM)(code), MAKELPARAM((pos), (hwnd))

#define GET_WM_ACTIVATE_STATE(wp, lp) ((UINT)(wp))
#define GET_WM_ACTIVATE_FMINIMIZED(wp, lp) ((BOOL)HIWORD(lp))
#define GET_WM_ACTIVATE_HWND(wp, lp) ((HWND)LOWORD(lp))
#define GET_WM_ACTIVATE_MPS(state, fmin, hwnd) (WPARAM)(state), MAKELPARAM((hwnd), (fmin))

#define GET_WM_CTLCOLOR_HDC(wp, lp, msg) ((HDC)(wp))
#define GET_WM_CTLCOLOR_HWND(wp, lp, msg) ((HWND)LOWORD(lp))
#define GET_WM_CTLCOLOR_TYPE(wp, lp, msg) ((WORD)HIWORD(lp))
#define GET_WM_CTLCOLOR_MPS(hdc, hwnd, type) (WPARAM)(hdc), MAKELPARAM((hwnd), (type))
/* The message that asks for a kind's colours: here one message for every
   kind, so a procedure that answers it checks GET_WM_CTLCOLOR_TYPE. */
#define GET_WM_CTLCOLOR_MSG(type) ((WORD)WM_CTLCOLOR)

/* ------------------------------------------------------ creation and end */

/* BOOL Cls_OnNCCreate(HWND hwnd, LPCREATESTRUCT lpCreateStruct) */
#define HANDLE_WM_NCCREATE(hwnd, wParam, lParam, fn) \
    ((LRESULT)(DWORD)(UINT)(BOOL)(fn)((hwnd), (LPCREATESTRUCT)(lParam)))
#define FORWARD_WM_NCCREATE(hwnd, lpCreateStruct, fn) \
    ((BOOL)(DWORD)(fn)((hwnd), WM_NCCREATE, 0, (LPARAM)(LPCREATESTRUCT)(lpCreateStruct)))

/* BOOL Cls_OnCreate(HWND hwnd, LPCREATESTRUCT lpCreateStruct): FALSE fails
 * the creation (the procedure answers -1). */
#define HANDLE_WM_CREATE(hwnd, wParam, lParam, fn) ((fn)((hwnd), (LPCREATESTRUCT)(lParam)) ? (LRESULT)0 : (LRESULT)-1)
#define FORWARD_WM_CREATE(hwnd, lpCreateStruct, fn) \
    ((BOOL)(DWORD)(fn)((hwnd), WM_CREATE, 0, (LPARAM)(LPCREATESTRUCT)(lpCreateStruct)))

/* void Cls_OnDestroy(HWND hwnd) */
#define HANDLE_WM_DESTROY(hwnd, wParam, lParam, fn) ((fn)(hwnd), (LRESULT)0)
#define FORWARD_WM_DESTROY(hwnd, fn) (void)(fn)((hwnd), WM_DESTROY, 0, 0)

/* void Cls_OnNCDestroy(HWND hwnd) */
#define HANDLE_WM_NCDESTROY(hwnd, wParam, lParam, fn) ((fn)(hwnd), (LRESULT)0)
#define FORWARD_WM_NCDESTROY(hwnd, fn) (void)(fn)((hwnd), WM_NCDESTROY, 0, 0)

/* void Cls_OnClose(HWND hwnd) */
#define HANDLE_WM_CLOSE(hwnd, wParam, lParam, fn) ((fn)(hwnd), (LRESULT)0)
#define FORWARD_WM_CLOSE(hwnd, fn) (void)(fn)((hwnd), WM_CLOSE, 0, 0)

/* BOOL Cls_OnQueryEndSession(HWND hwnd) */
#define HANDLE_WM_QUERYENDSESSION(hwnd, wParam, lParam, fn) MAKELRESULT((BOOL)(fn)(hwnd), 0)
#define FORWARD_WM_QUERYENDSESSION(hwnd, fn) ((BOOL)(DWORD)(fn)((hwnd), WM_QUERYENDSESSION, 0, 0))

/* ------------------------------------------------------------- dialogs */

/* BOOL Cls_OnInitDialog(HWND hwnd, HWND hwndFocus, LPARAM lParam): TRUE
 * gives the focus to hwndFocus, FALSE means the handler set it itself. */
#define HANDLE_WM_INITDIALOG(hwnd, wParam, lParam, fn) \
    ((LRESULT)(DWORD)(UINT)(BOOL)(fn)((hwnd), (HWND)(wParam), (lParam)))
#define FORWARD_WM_INITDIALOG(hwnd, hwndFocus, lParam, fn) \
    ((BOOL)(DWORD)(fn)((hwnd), WM_INITDIALOG, (WPARAM)(HWND)(hwndFocus), (lParam)))

/* void Cls_OnCommand(HWND hwnd, int id, HWND hwndCtl, UINT codeNotify) */
#define HANDLE_WM_COMMAND(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), WINDOWSX_INT(wParam), (HWND)LOWORD(lParam), (UINT)HIWORD(lParam)), (LRESULT)0)
#define FORWARD_WM_COMMAND(hwnd, id, hwndCtl, codeNotify, fn) \
    (void)(fn)((hwnd), WM_COMMAND, (WPARAM)(WORD)(id), MAKELPARAM((HWND)(hwndCtl), (UINT)(codeNotify)))

/* void Cls_OnHScroll(HWND hwnd, HWND hwndCtl, UINT code, int pos) */
#define HANDLE_WM_HSCROLL(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (HWND)HIWORD(lParam), (UINT)(wParam), WINDOWSX_INT(LOWORD(lParam))), (LRESULT)0)
#define FORWARD_WM_HSCROLL(hwnd, hwndCtl, code, pos, fn) \
    (void)(fn)((hwnd), WM_HSCROLL, (WPARAM)(UINT)(code), MAKELPARAM((pos), (HWND)(hwndCtl)))

/* void Cls_OnVScroll(HWND hwnd, HWND hwndCtl, UINT code, int pos) */
#define HANDLE_WM_VSCROLL(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (HWND)HIWORD(lParam), (UINT)(wParam), WINDOWSX_INT(LOWORD(lParam))), (LRESULT)0)
#define FORWARD_WM_VSCROLL(hwnd, hwndCtl, code, pos, fn) \
    (void)(fn)((hwnd), WM_VSCROLL, (WPARAM)(UINT)(code), MAKELPARAM((pos), (HWND)(hwndCtl)))

/* HBRUSH Cls_OnCtlColor(HWND hwnd, HDC hdc, HWND hwndChild, int type) */
#define HANDLE_WM_CTLCOLOR(hwnd, wParam, lParam, fn) \
    ((LRESULT)(DWORD)(UINT)(HBRUSH)(fn)((hwnd), (HDC)(wParam), (HWND)LOWORD(lParam), WINDOWSX_INT(HIWORD(lParam))))
#define FORWARD_WM_CTLCOLOR(hwnd, hdc, hwndChild, type, fn) \
    ((HBRUSH)(UINT)(DWORD)(fn)((hwnd), WM_CTLCOLOR, (WPARAM)(HDC)(hdc), MAKELPARAM((HWND)(hwndChild), (type))))

/* UINT Cls_OnGetDlgCode(HWND hwnd, LPMSG lpmsg) */
#define HANDLE_WM_GETDLGCODE(hwnd, wParam, lParam, fn) ((LRESULT)(DWORD)(UINT)(fn)((hwnd), (LPMSG)(lParam)))
#define FORWARD_WM_GETDLGCODE(hwnd, lpmsg, fn) ((UINT)(DWORD)(fn)((hwnd), WM_GETDLGCODE, 0, (LPARAM)(LPMSG)(lpmsg)))

/* void Cls_OnSetFont(HWND hwndCtl, HFONT hfont, BOOL fRedraw) */
#define HANDLE_WM_SETFONT(hwnd, wParam, lParam, fn) ((fn)((hwnd), (HFONT)(wParam), (BOOL)LOWORD(lParam)), (LRESULT)0)
#define FORWARD_WM_SETFONT(hwnd, hfont, fRedraw, fn) \
    (void)(fn)((hwnd), WM_SETFONT, (WPARAM)(HFONT)(hfont), MAKELPARAM((BOOL)(fRedraw), 0))

/* HFONT Cls_OnGetFont(HWND hwnd) */
#define HANDLE_WM_GETFONT(hwnd, wParam, lParam, fn) ((LRESULT)(DWORD)(UINT)(HFONT)(fn)(hwnd))
#define FORWARD_WM_GETFONT(hwnd, fn) ((HFONT)(UINT)(DWORD)(fn)((hwnd), WM_GETFONT, 0, 0))

/* ----------------------------------------------------- painting and time */

/* void Cls_OnPaint(HWND hwnd) */
#define HANDLE_WM_PAINT(hwnd, wParam, lParam, fn) ((fn)(hwnd), (LRESULT)0)
#define FORWARD_WM_PAINT(hwnd, fn) (void)(fn)((hwnd), WM_PAINT, 0, 0)

/* BOOL Cls_OnEraseBkgnd(HWND hwnd, HDC hdc): TRUE when it erased */
#define HANDLE_WM_ERASEBKGND(hwnd, wParam, lParam, fn) ((LRESULT)(DWORD)(BOOL)(fn)((hwnd), (HDC)(wParam)))
#define FORWARD_WM_ERASEBKGND(hwnd, hdc, fn) ((BOOL)(DWORD)(fn)((hwnd), WM_ERASEBKGND, (WPARAM)(HDC)(hdc), 0))

/* void Cls_OnTimer(HWND hwnd, UINT id) */
#define HANDLE_WM_TIMER(hwnd, wParam, lParam, fn) ((fn)((hwnd), (UINT)(wParam)), (LRESULT)0)
#define FORWARD_WM_TIMER(hwnd, id, fn) (void)(fn)((hwnd), WM_TIMER, (WPARAM)(UINT)(id), 0)

/* ------------------------------------------------- place, size and state */

/* void Cls_OnSize(HWND hwnd, UINT state, int cx, int cy) */
#define HANDLE_WM_SIZE(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), WINDOWSX_INT(LOWORD(lParam)), WINDOWSX_INT(HIWORD(lParam))), (LRESULT)0)
#define FORWARD_WM_SIZE(hwnd, state, cx, cy, fn) \
    (void)(fn)((hwnd), WM_SIZE, (WPARAM)(UINT)(state), MAKELPARAM((cx), (cy)))

/* void Cls_OnMove(HWND hwnd, int x, int y) */
#define HANDLE_WM_MOVE(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), WINDOWSX_INT(LOWORD(lParam)), WINDOWSX_INT(HIWORD(lParam))), (LRESULT)0)
#define FORWARD_WM_MOVE(hwnd, x, y, fn) (void)(fn)((hwnd), WM_MOVE, 0, MAKELPARAM((x), (y)))

/* void Cls_OnShowWindow(HWND hwnd, BOOL fShow, UINT status) */
#define HANDLE_WM_SHOWWINDOW(hwnd, wParam, lParam, fn) ((fn)((hwnd), (BOOL)(wParam), (UINT)LOWORD(lParam)), (LRESULT)0)
#define FORWARD_WM_SHOWWINDOW(hwnd, fShow, status, fn) \
    (void)(fn)((hwnd), WM_SHOWWINDOW, (WPARAM)(BOOL)(fShow), MAKELPARAM((status), 0))

/* void Cls_OnEnable(HWND hwnd, BOOL fEnable) */
#define HANDLE_WM_ENABLE(hwnd, wParam, lParam, fn) ((fn)((hwnd), (BOOL)(wParam)), (LRESULT)0)
#define FORWARD_WM_ENABLE(hwnd, fEnable, fn) (void)(fn)((hwnd), WM_ENABLE, (WPARAM)(BOOL)(fEnable), 0)

/* void Cls_OnSetText(HWND hwnd, LPCSTR lpszText) */
#define HANDLE_WM_SETTEXT(hwnd, wParam, lParam, fn) ((fn)((hwnd), (LPCSTR)(lParam)), (LRESULT)0)
#define FORWARD_WM_SETTEXT(hwnd, lpszText, fn) (void)(fn)((hwnd), WM_SETTEXT, 0, (LPARAM)(LPCSTR)(lpszText))

/* int Cls_OnGetText(HWND hwnd, int cchTextMax, LPSTR lpszText) */
#define HANDLE_WM_GETTEXT(hwnd, wParam, lParam, fn) ((LRESULT)(int)(fn)((hwnd), (int)(WORD)(wParam), (LPSTR)(lParam)))
#define FORWARD_WM_GETTEXT(hwnd, cchTextMax, lpszText, fn) \
    ((int)(DWORD)(fn)((hwnd), WM_GETTEXT, (WPARAM)(cchTextMax), (LPARAM)(LPSTR)(lpszText)))

/* int Cls_OnGetTextLength(HWND hwnd) */
#define HANDLE_WM_GETTEXTLENGTH(hwnd, wParam, lParam, fn) ((LRESULT)(int)(fn)(hwnd))
#define FORWARD_WM_GETTEXTLENGTH(hwnd, fn) ((int)(DWORD)(fn)((hwnd), WM_GETTEXTLENGTH, 0, 0))

/* void Cls_OnSysCommand(HWND hwnd, UINT cmd, int x, int y) */
#define HANDLE_WM_SYSCOMMAND(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), WINDOWSX_INT(LOWORD(lParam)), WINDOWSX_INT(HIWORD(lParam))), (LRESULT)0)
#define FORWARD_WM_SYSCOMMAND(hwnd, cmd, x, y, fn) \
    (void)(fn)((hwnd), WM_SYSCOMMAND, (WPARAM)(UINT)(cmd), MAKELPARAM((x), (y)))

/* ------------------------------------------------ activation and focus */

/* void Cls_OnActivate(HWND hwnd, UINT state, HWND hwndActDeact, BOOL fMinimized) */
#define HANDLE_WM_ACTIVATE(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), (HWND)LOWORD(lParam), (BOOL)HIWORD(lParam)), (LRESULT)0)
#define FORWARD_WM_ACTIVATE(hwnd, state, hwndActDeact, fMinimized, fn) \
    (void)(fn)((hwnd), WM_ACTIVATE, (WPARAM)(UINT)(state), MAKELPARAM((HWND)(hwndActDeact), (BOOL)(fMinimized)))

/* void Cls_OnActivateApp(HWND hwnd, BOOL fActivate, HTASK htaskActDeact) */
#define HANDLE_WM_ACTIVATEAPP(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (BOOL)(wParam), (HTASK)LOWORD(lParam)), (LRESULT)0)
#define FORWARD_WM_ACTIVATEAPP(hwnd, fActivate, htaskActDeact, fn) \
    (void)(fn)((hwnd), WM_ACTIVATEAPP, (WPARAM)(BOOL)(fActivate), MAKELPARAM((HTASK)(htaskActDeact), 0))

/* void Cls_OnSetFocus(HWND hwnd, HWND hwndOldFocus) */
#define HANDLE_WM_SETFOCUS(hwnd, wParam, lParam, fn) ((fn)((hwnd), (HWND)(wParam)), (LRESULT)0)
#define FORWARD_WM_SETFOCUS(hwnd, hwndOldFocus, fn) (void)(fn)((hwnd), WM_SETFOCUS, (WPARAM)(HWND)(hwndOldFocus), 0)

/* void Cls_OnKillFocus(HWND hwnd, HWND hwndNewFocus) */
#define HANDLE_WM_KILLFOCUS(hwnd, wParam, lParam, fn) ((fn)((hwnd), (HWND)(wParam)), (LRESULT)0)
#define FORWARD_WM_KILLFOCUS(hwnd, hwndNewFocus, fn) (void)(fn)((hwnd), WM_KILLFOCUS, (WPARAM)(HWND)(hwndNewFocus), 0)

/* int Cls_OnMouseActivate(HWND hwnd, HWND hwndTopLevel, UINT codeHitTest, UINT msg) */
#define HANDLE_WM_MOUSEACTIVATE(hwnd, wParam, lParam, fn) \
    ((LRESULT)(DWORD)(int)(fn)((hwnd), (HWND)(wParam), (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)))
#define FORWARD_WM_MOUSEACTIVATE(hwnd, hwndTopLevel, codeHitTest, msg, fn) \
    ((int)(DWORD)(fn)((hwnd), WM_MOUSEACTIVATE, (WPARAM)(HWND)(hwndTopLevel), MAKELPARAM((codeHitTest), (msg))))

/* --------------------------------------------------------------- input */

/* BOOL Cls_OnSetCursor(HWND hwnd, HWND hwndCursor, UINT codeHitTest, UINT msg) */
#define HANDLE_WM_SETCURSOR(hwnd, wParam, lParam, fn) \
    ((LRESULT)(DWORD)(BOOL)(fn)((hwnd), (HWND)(wParam), (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)))
#define FORWARD_WM_SETCURSOR(hwnd, hwndCursor, codeHitTest, msg, fn) \
    ((BOOL)(DWORD)(fn)((hwnd), WM_SETCURSOR, (WPARAM)(HWND)(hwndCursor), MAKELPARAM((codeHitTest), (msg))))

/* void Cls_OnKey(HWND hwnd, UINT vk, BOOL fDown, int cRepeat, UINT flags) */
#define HANDLE_WM_KEYDOWN(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), TRUE, WINDOWSX_INT(LOWORD(lParam)), (UINT)HIWORD(lParam)), (LRESULT)0)
#define FORWARD_WM_KEYDOWN(hwnd, vk, cRepeat, flags, fn) \
    (void)(fn)((hwnd), WM_KEYDOWN, (WPARAM)(UINT)(vk), MAKELPARAM((cRepeat), (flags)))
#define HANDLE_WM_KEYUP(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), FALSE, WINDOWSX_INT(LOWORD(lParam)), (UINT)HIWORD(lParam)), (LRESULT)0)
#define FORWARD_WM_KEYUP(hwnd, vk, cRepeat, flags, fn) \
    (void)(fn)((hwnd), WM_KEYUP, (WPARAM)(UINT)(vk), MAKELPARAM((cRepeat), (flags)))

/* void Cls_OnSysKey(HWND hwnd, UINT vk, BOOL fDown, int cRepeat, UINT flags) */
#define HANDLE_WM_SYSKEYDOWN(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), TRUE, WINDOWSX_INT(LOWORD(lParam)), (UINT)HIWORD(lParam)), (LRESULT)0)
#define FORWARD_WM_SYSKEYDOWN(hwnd, vk, cRepeat, flags, fn) \
    (void)(fn)((hwnd), WM_SYSKEYDOWN, (WPARAM)(UINT)(vk), MAKELPARAM((cRepeat), (flags)))
#define HANDLE_WM_SYSKEYUP(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), FALSE, WINDOWSX_INT(LOWORD(lParam)), (UINT)HIWORD(lParam)), (LRESULT)0)
#define FORWARD_WM_SYSKEYUP(hwnd, vk, cRepeat, flags, fn) \
    (void)(fn)((hwnd), WM_SYSKEYUP, (WPARAM)(UINT)(vk), MAKELPARAM((cRepeat), (flags)))

/* void Cls_OnChar(HWND hwnd, UINT ch, int cRepeat) */
#define HANDLE_WM_CHAR(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), WINDOWSX_INT(LOWORD(lParam))), (LRESULT)0)
#define FORWARD_WM_CHAR(hwnd, ch, cRepeat, fn) (void)(fn)((hwnd), WM_CHAR, (WPARAM)(UINT)(ch), MAKELPARAM((cRepeat), 0))

/* void Cls_OnSysChar(HWND hwnd, UINT ch, int cRepeat) */
#define HANDLE_WM_SYSCHAR(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), WINDOWSX_INT(LOWORD(lParam))), (LRESULT)0)
#define FORWARD_WM_SYSCHAR(hwnd, ch, cRepeat, fn) \
    (void)(fn)((hwnd), WM_SYSCHAR, (WPARAM)(UINT)(ch), MAKELPARAM((cRepeat), 0))

/* void Cls_OnMouseMove(HWND hwnd, int x, int y, UINT keyFlags) */
#define HANDLE_WM_MOUSEMOVE(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define FORWARD_WM_MOUSEMOVE(hwnd, x, y, keyFlags, fn) \
    (void)(fn)((hwnd), WM_MOUSEMOVE, (WPARAM)(UINT)(keyFlags), MAKELPARAM((x), (y)))

/* void Cls_OnLButtonDown(HWND hwnd, BOOL fDoubleClick, int x, int y, UINT keyFlags),
 * for WM_LBUTTONDOWN and WM_LBUTTONDBLCLK; the same for the right and middle
 * buttons. */
#define HANDLE_WM_LBUTTONDOWN(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), FALSE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define HANDLE_WM_LBUTTONDBLCLK(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), TRUE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define FORWARD_WM_LBUTTONDOWN(hwnd, fDoubleClick, x, y, keyFlags, fn)                               \
    (void)(fn)((hwnd), (fDoubleClick) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, (WPARAM)(UINT)(keyFlags), \
               MAKELPARAM((x), (y)))
#define HANDLE_WM_RBUTTONDOWN(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), FALSE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define HANDLE_WM_RBUTTONDBLCLK(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), TRUE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define FORWARD_WM_RBUTTONDOWN(hwnd, fDoubleClick, x, y, keyFlags, fn)                               \
    (void)(fn)((hwnd), (fDoubleClick) ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN, (WPARAM)(UINT)(keyFlags), \
               MAKELPARAM((x), (y)))
#define HANDLE_WM_MBUTTONDOWN(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), FALSE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define HANDLE_WM_MBUTTONDBLCLK(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), TRUE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define FORWARD_WM_MBUTTONDOWN(hwnd, fDoubleClick, x, y, keyFlags, fn)                               \
    (void)(fn)((hwnd), (fDoubleClick) ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN, (WPARAM)(UINT)(keyFlags), \
               MAKELPARAM((x), (y)))

/* void Cls_OnLButtonUp(HWND hwnd, int x, int y, UINT keyFlags); the same
 * for the right and middle buttons. */
#define HANDLE_WM_LBUTTONUP(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define FORWARD_WM_LBUTTONUP(hwnd, x, y, keyFlags, fn) \
    (void)(fn)((hwnd), WM_LBUTTONUP, (WPARAM)(UINT)(keyFlags), MAKELPARAM((x), (y)))
#define HANDLE_WM_RBUTTONUP(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define FORWARD_WM_RBUTTONUP(hwnd, x, y, keyFlags, fn) \
    (void)(fn)((hwnd), WM_RBUTTONUP, (WPARAM)(UINT)(keyFlags), MAKELPARAM((x), (y)))
#define HANDLE_WM_MBUTTONUP(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), (LRESULT)0)
#define FORWARD_WM_MBUTTONUP(hwnd, x, y, keyFlags, fn) \
    (void)(fn)((hwnd), WM_MBUTTONUP, (WPARAM)(UINT)(keyFlags), MAKELPARAM((x), (y)))

#endif /* SELVANE_WINDOWSX_H */
