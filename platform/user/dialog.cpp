// The dialog manager: dialogs made from templates, the modal loop that
// runs them with their owner disabled, the dialog keyboard (IsDialogMessage:
// Tab and Shift+Tab through the tab stops, the arrow keys within a group,
// Enter for the default button, Escape for IDCANCEL, mnemonics) and the
// helpers that address a dialog's controls by their identifiers.
//
// Positions in a template are dialog units: a quarter of the dialog font's
// average character width, an eighth of its height.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "user/controls.h"

namespace platform::user {

namespace {

struct DialogData : WindowData {
    DLGPROC proc = nullptr;
    bool ended = false;
    int result = 0;
    WORD defId = IDOK;
    bool ownsFont = false;
    int baseX = 8, baseY = 16;  // the base units of the dialog's font
    HWND lastFocus = 0;         // the control to give the focus back to
};

struct DialogInit {
    DLGPROC proc;
};

// The base units of a font: its average character width and the height of
// its cell. The width is the wider of the two measures systems have used:
// the font's own average (the original's) and the average of the 52 letters
// (later systems'). The bitmap faces drawn at scale 1 are a little wider
// than the original's, and by the 52 letters alone a template's labels
// would lose their ends; the scalable faces of larger scales have a narrow
// own average, and by it alone their dialogs would shrink.
void BaseUnits(HFONT font, int& x, int& y) {
    HDC dc = GetDC(0);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    // Without the font's metrics: the Windows 3.1 fonts at this resolution.
    x = font ? 6 : 8;
    y = font ? 13 : 16;
    if (dpi > 0 && dpi != 96) {
        x = x * dpi / 96;
        y = y * dpi / 96;
    }
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    TEXTMETRIC tm{};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    DWORD extent = GetTextExtent(dc, letters, 52);
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0 && LOWORD(extent) > 0) {
        x = std::max<int>(tm.tmAveCharWidth, (LOWORD(extent) / 26 + 1) / 2);
        y = tm.tmHeight;
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(0, dc);
}

HFONT DialogFont(const DialogTemplate& tmpl) {
    if (!tmpl.fontName) return 0;
    HDC dc = GetDC(0);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(0, dc);
    if (dpi <= 0) dpi = 96;
    int height = -((tmpl.fontSize * dpi + 36) / 72);
    // Dialog text is bold on Windows 3.1.
    return CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, tmpl.fontName);
}

DialogData* DialogOf(HWND hwnd) { return DataOf<DialogData>(hwnd); }

// The dialog's controls in template order (the window list has the last
// made first).
std::vector<HWND> Controls(HWND dlg) {
    Window* w = WindowOf(dlg);
    if (!w) return {};
    return std::vector<HWND>(w->children.rbegin(), w->children.rend());
}

// The control of the dialog that holds `hwnd` (itself, or an edit field of
// a combo box), 0 when it is none of the dialog's.
HWND ControlOf(HWND dlg, HWND hwnd) {
    for (Window* w = WindowOf(hwnd); w && (w->style & WS_CHILD); w = WindowOf(w->parent))
        if (w->parent == dlg) return w->hwnd;
    return 0;
}

DWORD StyleOf(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w ? w->style : 0;
}

// Visible and enabled itself: the dialog may not be shown yet.
bool CanTakeFocus(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

UINT DlgCode(HWND hwnd, const MSG* msg = nullptr) {
    return static_cast<UINT>(SendMessage(hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsPushButton(UINT code) { return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

// The focus goes to a control as the dialog manager gives it: an edit field
// has all its text selected.
void DlgSetFocus(HWND ctl) {
    if (!ctl) return;
    SetFocus(ctl);
    // The window that took it: the control, or the edit field of a combo box.
    HWND focus = GetFocus();
    if (focus && (DlgCode(focus) & DLGC_HASSETSEL)) SendMessage(focus, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// Tabbing into a group of radio buttons lands on the one checked.
HWND CheckedRadioOf(HWND dlg, HWND ctl) {
    if (!(DlgCode(ctl) & DLGC_RADIOBUTTON) || SendMessage(ctl, BM_GETCHECK, 0, 0)) return ctl;
    HWND at = ctl;
    for (;;) {
        at = GetNextDlgGroupItem(dlg, at, FALSE);
        if (!at || at == ctl) return ctl;
        if ((DlgCode(at) & DLGC_RADIOBUTTON) && SendMessage(at, BM_GETCHECK, 0, 0)) return at;
    }
}

void SendCommand(HWND dlg, int id, HWND control) {
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(control, BN_CLICKED));
}

void PressDefault(HWND dlg, HWND focusCtl) {
    int id = IDOK;
    if (focusCtl && IsPushButton(DlgCode(focusCtl))) {
        id = GetDlgCtrlID(focusCtl);
    } else {
        LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) id = static_cast<int16_t>(LOWORD(def));
    }
    HWND button = GetDlgItem(dlg, id);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendCommand(dlg, id, button);
}

void PressCancel(HWND dlg) {
    HWND button = GetDlgItem(dlg, IDCANCEL);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendCommand(dlg, IDCANCEL, button);
}

bool IsLabel(HWND ctl) {
    UINT code = DlgCode(ctl);
    if (code & DLGC_STATIC) return true;
    // A group box labels what it frames.
    Window* w = WindowOf(ctl);
    return w && w->cls && w->cls->name == buttonClassName && (w->style & 0x0F) == BS_GROUPBOX;
}

// Alt with a letter, or the letter alone where the focus does not take
// characters: the control whose label has that mnemonic.
bool DoMnemonic(HWND dlg, HWND focusCtl, char typed) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
    if (!std::isalnum(static_cast<unsigned char>(letter))) return false;
    std::vector<HWND> controls = Controls(dlg);
    if (controls.empty()) return false;
    size_t start = 0;
    auto at = std::find(controls.begin(), controls.end(), focusCtl);
    if (at != controls.end()) start = static_cast<size_t>(at - controls.begin()) + 1;
    for (size_t k = 0; k < controls.size(); ++k) {
        size_t i = (start + k) % controls.size();
        HWND ctl = controls[i];
        Window* w = WindowOf(ctl);
        if (!CanTakeFocus(ctl)) continue;
        bool isStatic = (DlgCode(ctl) & DLGC_STATIC) != 0;
        if (isStatic && (w->style & SS_NOPREFIX)) continue;
        if (Mnemonic(w->text) != letter) continue;
        if (IsLabel(ctl)) {
            // The label names the next control that can take the focus.
            for (size_t j = 1; j < controls.size(); ++j) {
                HWND next = controls[(i + j) % controls.size()];
                if (!IsLabel(next) && CanTakeFocus(next)) {
                    DlgSetFocus(next);
                    return true;
                }
            }
            return true;
        }
        UINT code = DlgCode(ctl);
        if (!IsPushButton(code)) DlgSetFocus(ctl);
        if (code & DLGC_BUTTON || IsPushButton(code) || code & DLGC_RADIOBUTTON) SendMessage(ctl, bmClick, 0, 0);
        return true;
    }
    return false;
}

// The push buttons show the heavy frame of the default where Enter would
// press them: on the push button with the focus, else on the default.
void UpdateDefaultLook(HWND dlg, HWND focusCtl) {
    DialogData* d = DialogOf(dlg);
    if (!d) return;
    bool onPush = focusCtl && IsPushButton(DlgCode(focusCtl));
    for (HWND ctl : Controls(dlg)) {
        UINT code = DlgCode(ctl);
        if (!IsPushButton(code)) continue;
        bool shouldBeDefault = onPush ? ctl == focusCtl : GetDlgCtrlID(ctl) == static_cast<int16_t>(d->defId);
        bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
        if (shouldBeDefault != isDefault)
            SendMessage(ctl, BM_SETSTYLE, shouldBeDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

HWND FirstTabStop(HWND dlg) {
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    return first ? CheckedRadioOf(dlg, first) : 0;
}

}  // namespace

void FocusMoved(HWND, HWND to) {
    HWND top = TopLevelOf(to);
    if (!DialogOf(top)) return;
    HWND ctl = ControlOf(top, to);
    if (ctl) DialogOf(top)->lastFocus = ctl;
    UpdateDefaultLook(top, ctl);
}

bool LocateControl(int id, ScreenRect& rect) {
    UserState& s = State();
    std::vector<HWND> tops;
    if (s.active) tops.push_back(s.active);
    tops.insert(tops.end(), s.topLevel.begin(), s.topLevel.end());
    for (HWND top : tops) {
        Window* t = WindowOf(top);
        if (!t || !IsShown(*t)) continue;
        std::vector<HWND> pending(t->children.begin(), t->children.end());
        while (!pending.empty()) {
            HWND h = pending.back();
            pending.pop_back();
            Window* w = WindowOf(h);
            if (!w || !IsShown(*w)) continue;
            if (static_cast<int16_t>(w->menu) == id) {
                rect = Intersection(WindowOnScreen(*w), ClientOnScreen(*WindowOf(w->parent)));
                return !rect.empty();
            }
            pending.insert(pending.end(), w->children.begin(), w->children.end());
        }
    }
    return false;
}

namespace {

// The styles of a template's dialog window, and its place and size with
// its frame, in the base units of its font, before any owner moves it.
struct DialogPlace {
    DWORD style, exStyle;
    int x, y, width, height;
};

DialogPlace PlaceOf(const DialogTemplate& tmpl, int bx, int by) {
    DialogPlace p;
    p.style = tmpl.style & ~static_cast<DWORD>(WS_VISIBLE);
    p.exStyle = (tmpl.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    if (tmpl.style & DS_SYSMODAL) p.exStyle |= WS_EX_TOPMOST;
    Frame f = FrameOf(p.style, p.exStyle);
    p.x = tmpl.x * bx / 4;
    p.y = tmpl.y * by / 8;
    p.width = tmpl.cx * bx / 4 + f.left + f.right;
    p.height = tmpl.cy * by / 8 + f.top + f.bottom;
    return p;
}

}  // namespace

HWND CreateDialogFrom(const DialogTemplate& tmpl, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param) {
    if (owner && !WindowOf(owner)) return 0;
    HFONT font = DialogFont(tmpl);
    int bx = 8, by = 16;
    BaseUnits(font, bx, by);
    const DialogPlace place = PlaceOf(tmpl, bx, by);
    const DWORD style = place.style, exStyle = place.exStyle;
    int x = place.x, y = place.y;
    const int width = place.width, height = place.height;
    if (owner && !(tmpl.style & DS_ABSALIGN)) {
        // A dialog stands where its template says within its owner.
        int ox = 0, oy = 0;
        ClientOrigin(*WindowOf(owner), ox, oy);
        x += ox;
        y += oy;
    }
    DialogInit init{proc};
    HWND dlg = CreateWindowEx(exStyle, dialogClassName, tmpl.caption, style, x, y, width, height, owner, 0, instance,
                              &init);
    DialogData* d = DialogOf(dlg);
    if (!d) {
        if (font) DeleteObject(font);
        if (dlg) DestroyWindow(dlg);
        return 0;
    }
    d->baseX = bx;
    d->baseY = by;
    d->ownsFont = font != 0;
    WindowOf(dlg)->font = font;
    for (size_t i = 0; i < tmpl.itemCount; ++i) {
        const DialogItemTemplate& item = tmpl.items[i];
        HWND ctl = CreateWindowEx(0, item.className, item.text, item.style | WS_CHILD, item.x * bx / 4, item.y * by / 8,
                                  item.cx * bx / 4, item.cy * by / 8, dlg,
                                  static_cast<HMENU>(static_cast<uint16_t>(item.id)), instance, nullptr);
        if (!WindowOf(dlg)) return 0;
        if (ctl) SendMessage(ctl, WM_SETFONT, font, FALSE);
    }
    if (!WindowOf(dlg)) return 0;
    HWND first = FirstTabStop(dlg);
    if (SendMessage(dlg, WM_INITDIALOG, first, param) && WindowOf(dlg)) {
        first = FirstTabStop(dlg);
        if (first) DlgSetFocus(first);
    }
    if (!WindowOf(dlg)) return 0;
    UpdateDefaultLook(dlg, ControlOf(dlg, GetFocus()));
    if (tmpl.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
    return WindowOf(dlg) ? dlg : 0;
}

bool DialogTemplateRect(const char* name, ScreenRect& rect) {
    const DialogTemplate* tmpl = FindDialog(name);
    if (!tmpl) return false;
    HFONT font = DialogFont(*tmpl);
    int bx = 8, by = 16;
    BaseUnits(font, bx, by);
    if (font) DeleteObject(font);
    const DialogPlace place = PlaceOf(*tmpl, bx, by);
    rect = ScreenRect{place.x, place.y, place.x + place.width, place.y + place.height};
    return true;
}

int RunModalDialog(HWND dialog, HWND owner, int resultWhenQuit) {
    owner = TopLevelOf(owner);
    bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    if (!IsWindowVisible(dialog) && DialogOf(dialog) && !DialogOf(dialog)->ended) ShowWindow(dialog, SW_SHOW);
    int result = resultWhenQuit;
    MSG msg;
    for (;;) {
        DialogData* d = DialogOf(dialog);
        if (!d) break;
        if (d->ended) {
            result = d->result;
            break;
        }
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The program is told to quit (or nothing can ever come): the
            // dialog ends, and the loop outside hears the quit as well.
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (disabledOwner) EnableWindow(owner, TRUE);
    if (WindowOf(dialog)) DestroyWindow(dialog);
    if (owner && IsWindowVisible(owner)) SetActiveWindow(owner);
    return result;
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto* init = cs ? static_cast<const DialogInit*>(cs->lpCreateParams) : nullptr;
        MakeData<DialogData>(hwnd).proc = init ? init->proc : nullptr;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    DialogData* d = DialogOf(hwnd);
    if (d && d->proc) {
        BOOL handled = d->proc(hwnd, message, wParam, lParam);
        if (!WindowOf(hwnd)) return handled;
        if (handled) {
            switch (message) {
            case WM_INITDIALOG:
            case WM_CTLCOLOR: return handled;
            default: return GetWindowLong(hwnd, DWL_MSGRESULT);
            }
        }
    }
    return DefDlgProc(hwnd, message, wParam, lParam);
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" {

LRESULT WINAPI DefDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    DialogData* d = DialogOf(hDlg);
    switch (uMsg) {
    case WM_CLOSE: PressCancel(hDlg); return 0;
    case WM_ERASEBKGND: {
        // The dialog's procedure may answer for its own background.
        const auto dc = static_cast<HDC>(wParam);
        HBRUSH brush = AskColours(dc, hDlg, CTLCOLOR_DLG);
        RECT r;
        GetClientRect(hDlg, &r);
        FillWith(dc, r, brush);
        return 1;
    }
    case DM_GETDEFID: return d && d->defId ? MAKELRESULT(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (d) {
            d->defId = wParam;
            UpdateDefaultLook(hDlg, ControlOf(hDlg, GetFocus()));
        }
        return TRUE;
    case WM_SETFOCUS:
        if (d) {
            HWND to = CanTakeFocus(d->lastFocus) && ControlOf(hDlg, d->lastFocus) ? d->lastFocus : FirstTabStop(hDlg);
            if (to) SetFocus(to);
        }
        return 0;
    case WM_NEXTDLGCTL: {
        HWND to = LOWORD(lParam) ? static_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(hDlg, ControlOf(hDlg, GetFocus()), wParam != 0);
        DlgSetFocus(to);
        return 0;
    }
    case WM_NCDESTROY:
        if (d && d->ownsFont) {
            if (Window* w = WindowOf(hDlg)) {
                DeleteObject(w->font);
                w->font = 0;
            }
            d->ownsFont = false;
        }
        return DefWindowProc(hDlg, uMsg, wParam, lParam);
    default: return DefWindowProc(hDlg, uMsg, wParam, lParam);
    }
}

BOOL WINAPI IsDialogMessage(HWND hDlg, MSG FAR* lpMsg) {
    if (lpMsg == nullptr || !WindowOf(hDlg)) return FALSE;
    HWND target = lpMsg->hwnd;
    if (target != hDlg && !ControlOf(hDlg, target)) return FALSE;
    HWND ctl = ControlOf(hDlg, target);
    switch (lpMsg->message) {
    case WM_KEYDOWN: {
        UINT code = DlgCode(target, lpMsg);
        if (code & DLGC_WANTALLKEYS) break;
        switch (lpMsg->wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB) break;
            HWND next = GetNextDlgTabItem(hDlg, ctl, GetKeyState(VK_SHIFT) < 0);
            if (next) DlgSetFocus(CheckedRadioOf(hDlg, next));
            return TRUE;
        }
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) break;
            bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(hDlg, ctl, back);
            if (next && next != ctl) {
                DlgSetFocus(next);
                if (DlgCode(next) & DLGC_RADIOBUTTON) SendMessage(next, bmClick, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: PressDefault(hDlg, ctl); return TRUE;
        case VK_ESCAPE: PressCancel(hDlg); return TRUE;
        default: break;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = DlgCode(target, lpMsg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        if (DoMnemonic(hDlg, ctl, static_cast<char>(lpMsg->wParam))) return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (DoMnemonic(hDlg, ctl, static_cast<char>(lpMsg->wParam))) return TRUE;
        break;
    default: break;
    }
    TranslateMessage(lpMsg);
    DispatchMessage(lpMsg);
    return TRUE;
}

int WINAPI DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                          LPARAM dwInitParam) {
    const DialogTemplate* tmpl = FindDialog(lpTemplate);
    if (!tmpl) return -1;
    HWND dlg = CreateDialogFrom(*tmpl, hInstance, hWndParent, lpDialogFunc, dwInitParam);
    if (!dlg) return -1;
    return RunModalDialog(dlg, hWndParent, 0);
}

int WINAPI DialogBox(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc) {
    return DialogBoxParam(hInstance, lpTemplate, hWndParent, lpDialogFunc, 0);
}

HWND WINAPI CreateDialogParam(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                              LPARAM dwInitParam) {
    const DialogTemplate* tmpl = FindDialog(lpTemplate);
    return tmpl ? CreateDialogFrom(*tmpl, hInstance, hWndParent, lpDialogFunc, dwInitParam) : 0;
}

HWND WINAPI CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc) {
    return CreateDialogParam(hInstance, lpTemplate, hWndParent, lpDialogFunc, 0);
}

void WINAPI EndDialog(HWND hDlg, int nResult) {
    DialogData* d = DialogOf(hDlg);
    if (!d) return;
    d->ended = true;
    d->result = nResult;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    for (HWND ctl : Controls(hDlg))
        if (ControlId(ctl) == static_cast<int16_t>(nIDDlgItem)) return ctl;
    return 0;
}

int WINAPI GetDlgCtrlID(HWND hWnd) { return ControlId(hWnd); }

LRESULT WINAPI SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
    return ctl ? SendMessage(ctl, uMsg, wParam, lParam) : 0;
}

void WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    char text[8];
    if (bSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(uValue));
    else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(uValue));
    SetDlgItemText(hDlg, nIDDlgItem, text);
}

UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL FAR* lpTranslated, BOOL bSigned) {
    if (lpTranslated) *lpTranslated = FALSE;
    char text[64];
    if (!GetDlgItem(hDlg, nIDDlgItem)) return 0;
    GetDlgItemText(hDlg, nIDDlgItem, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (bSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return 0;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 65535) return 0;
    }
    while (*p == ' ') ++p;
    if (*p != '\0') return 0;
    if (negative) value = -value;
    if (bSigned && (value < -32768 || value > 32767)) return 0;
    if (lpTranslated) *lpTranslated = TRUE;
    return static_cast<UINT>(value);
}

void WINAPI SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    if (HWND ctl = GetDlgItem(hDlg, nIDDlgItem)) SetWindowText(ctl, lpString);
}

int WINAPI GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
    if (lpString && nMaxCount > 0) lpString[0] = '\0';
    HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
    return ctl ? GetWindowText(ctl, lpString, nMaxCount) : 0;
}

void WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    SendDlgItemMessage(hDlg, nIDButton, BM_SETCHECK, uCheck, 0);
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    return static_cast<UINT>(SendDlgItemMessage(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

void WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    for (HWND ctl : Controls(hDlg)) {
        int id = ControlId(ctl);
        if (id >= nIDFirstButton && id <= nIDLastButton) SendMessage(ctl, BM_SETCHECK, id == nIDCheckButton, 0);
    }
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> controls = Controls(hDlg);
    if (controls.empty()) return 0;
    const size_t n = controls.size();
    auto at = std::find(controls.begin(), controls.end(), hCtl);
    size_t start = at == controls.end() ? (bPrevious ? 0 : n - 1) : static_cast<size_t>(at - controls.begin());
    for (size_t k = 1; k <= n; ++k) {
        size_t i = bPrevious ? (start + n - k % n) % n : (start + k) % n;
        HWND c = controls[i];
        if ((StyleOf(c) & WS_TABSTOP) && CanTakeFocus(c)) return c;
    }
    return 0;
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> controls = Controls(hDlg);
    auto at = std::find(controls.begin(), controls.end(), hCtl);
    if (at == controls.end()) return 0;
    // The group: from the control with WS_GROUP at or before this one up to
    // the next control with WS_GROUP.
    size_t i = static_cast<size_t>(at - controls.begin());
    size_t first = i;
    while (first > 0 && !(StyleOf(controls[first]) & WS_GROUP)) --first;
    size_t last = i + 1;
    while (last < controls.size() && !(StyleOf(controls[last]) & WS_GROUP)) ++last;
    const size_t n = last - first;
    for (size_t k = 1; k < n; ++k) {
        size_t j = first + (bPrevious ? (i - first + n - k) % n : (i - first + k) % n);
        HWND c = controls[j];
        if (CanTakeFocus(c) && !IsLabel(c)) return c;
    }
    return hCtl;
}

void WINAPI MapDialogRect(HWND hDlg, RECT FAR* lpRect) {
    DialogData* d = DialogOf(hDlg);
    if (!d || !lpRect) return;
    lpRect->left = static_cast<int16_t>(lpRect->left * d->baseX / 4);
    lpRect->right = static_cast<int16_t>(lpRect->right * d->baseX / 4);
    lpRect->top = static_cast<int16_t>(lpRect->top * d->baseY / 8);
    lpRect->bottom = static_cast<int16_t>(lpRect->bottom * d->baseY / 8);
}

}  // extern "C"
