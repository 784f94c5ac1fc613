// Message boxes and beeps. A message box is a dialog of USER's own: the
// icon its style names, drawn here, the text broken into lines and the box
// sized to it, the buttons of its type in a row beneath, centred on the
// screen. It runs modally as any dialog does; the backend hears that it is
// shown, with its buttons and where they are, so that a headless run can
// press the one its script names.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "backend/scripted_run.h"
#include "kernel/trace.h"
#include "user/controls.h"

using namespace platform;
using namespace platform::user;

namespace {

// At scale 1; a screen of scale N has them N times as large.
constexpr int margin = 12;
constexpr int iconCells = 32;  // the icon's grid, each cell N by N pixels
constexpr int buttonGap = 12;
constexpr int minButtonWidth = 64;

struct ButtonKind {
    int id;
    const char* text;
};

std::vector<ButtonKind> ButtonsOf(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

struct Box {
    std::string caption, text;
    UINT style = 0;
    std::vector<ButtonKind> buttons;
    int defaultId = IDOK;
    bool answered = false;
};

// ------------------------------------------------------------------ icons

// Fills the cells (x0, y0) to (x1, y1) of the icon whose top-left is (left, top).
void Cells(HDC dc, int left, int top, int x0, int y0, int x1, int y1, COLORREF colour) {
    const int s = ScreenScale();
    Fill(dc, left + x0 * s, top + y0 * s, left + x1 * s, top + y1 * s, colour);
}
void Dot(HDC dc, int left, int top, int x, int y, COLORREF colour) { Cells(dc, left, top, x, y, x + 1, y + 1, colour); }

// A disc of the icon's size, `ink` at its rim.
void Disc(HDC dc, int left, int top, COLORREF face, COLORREF ink) {
    const double c = (iconCells - 1) / 2.0, r = iconCells / 2.0 - 0.5;
    for (int y = 0; y < iconCells; ++y) {
        for (int x = 0; x < iconCells; ++x) {
            double d2 = (x - c) * (x - c) + (y - c) * (y - c);
            if (d2 <= (r - 1.5) * (r - 1.5))
                Dot(dc, left, top, x, y, face);
            else if (d2 <= r * r)
                Dot(dc, left, top, x, y, ink);
        }
    }
}

void Octagon(HDC dc, int left, int top, COLORREF face, COLORREF rim) {
    const int cut = 9;
    for (int y = 0; y < iconCells; ++y) {
        int inset = y < cut ? cut - y : (y >= iconCells - cut ? y - (iconCells - cut - 1) : 0);
        Cells(dc, left, top, inset, y, iconCells - inset, y + 1, rim);
        if (y >= 2 && y < iconCells - 2) {
            int inner = inset + (inset > 0 ? 1 : 2);
            Cells(dc, left, top, inner, y, iconCells - inner, y + 1, face);
        }
    }
}

void DrawIcon(HDC dc, UINT style, int left, int top) {
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP:
        // A stop sign: a red octagon in a white rim, a white bar across.
        Octagon(dc, left, top, RGB(255, 0, 0), black);
        Cells(dc, left, top, 7, 13, 25, 19, white);
        break;
    case MB_ICONQUESTION: {
        Disc(dc, left, top, white, black);
        const COLORREF blue = RGB(0, 0, 255);
        Cells(dc, left, top, 11, 7, 21, 10, blue);   // the hook's top
        Cells(dc, left, top, 9, 9, 12, 13, blue);    // its left
        Cells(dc, left, top, 19, 9, 22, 16, blue);   // its right
        Cells(dc, left, top, 15, 15, 20, 18, blue);  // turning in
        Cells(dc, left, top, 14, 17, 18, 21, blue);  // the stem
        Cells(dc, left, top, 14, 23, 18, 26, blue);  // the dot
        break;
    }
    case MB_ICONEXCLAMATION:
        Disc(dc, left, top, RGB(255, 255, 0), black);
        Cells(dc, left, top, 14, 6, 18, 20, black);
        Cells(dc, left, top, 14, 23, 18, 27, black);
        break;
    case MB_ICONINFORMATION: {
        Disc(dc, left, top, white, black);
        const COLORREF blue = RGB(0, 0, 255);
        Cells(dc, left, top, 14, 6, 18, 10, blue);
        Cells(dc, left, top, 12, 12, 18, 15, blue);
        Cells(dc, left, top, 14, 12, 18, 25, blue);
        Cells(dc, left, top, 12, 23, 20, 26, blue);
        break;
    }
    default: break;
    }
}

bool HasIcon(UINT style) {
    UINT icon = style & MB_ICONMASK;
    return icon == MB_ICONSTOP || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION || icon == MB_ICONINFORMATION;
}

// ----------------------------------------------------------------- layout

// The size the text takes, broken into lines no wider than `maxWidth`.
SIZE MeasureText(HWND dlg, const std::string& text, int maxWidth) {
    SIZE size{0, 0};
    HDC dc = GetDC(dlg);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        RECT r{0, 0, static_cast<int16_t>(maxWidth), 0};
        int height = DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        if (old) SelectObject(dc, old);
        ReleaseDC(dlg, dc);
        size.cx = r.right;
        size.cy = static_cast<int16_t>(height);
    }
    if (size.cx > 0 && size.cy > 0) return size;
    // Without text metrics: the system font's cell, 8 by 16, line by line.
    int lines = 0, widest = 0;
    size_t start = 0;
    do {
        size_t end = text.find('\n', start);
        size_t length = (end == std::string::npos ? text.size() : end) - start;
        int width = static_cast<int>(length) * Scaled(8);
        lines += std::max(1, (width + maxWidth - 1) / std::max(1, maxWidth));
        widest = std::max(widest, std::min(width, maxWidth));
        start = end == std::string::npos ? std::string::npos : end + 1;
    } while (start != std::string::npos);
    size.cx = static_cast<int16_t>(widest);
    size.cy = static_cast<int16_t>(lines * Scaled(16));
    return size;
}

void LayOut(HWND dlg, Box& box) {
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const bool icon = HasIcon(box.style);
    const int margin = Scaled(::margin), iconSize = Scaled(iconCells), buttonGap = Scaled(::buttonGap);
    const int textLeft = margin + (icon ? iconSize + margin : 0);
    const int maxText = std::max(64, screenW * 5 / 8 - textLeft - margin);
    SIZE text = MeasureText(dlg, box.text, maxText);
    // A word wider than a line is cut at the line's end rather than
    // widening the box beyond the screen.
    text.cx = static_cast<int16_t>(std::min<int>(text.cx, maxText));
    const int lineH = LineHeight(dlg);
    const int buttonH = std::max(Scaled(24), lineH + Scaled(8));
    int buttonW = Scaled(minButtonWidth);
    for (const ButtonKind& b : box.buttons) buttonW = std::max<int>(buttonW, TextSize(dlg, b.text).cx + Scaled(16));
    const int row = static_cast<int>(box.buttons.size()) * buttonW +
                    (static_cast<int>(box.buttons.size()) - 1) * buttonGap;
    const int bodyH = std::max<int>(text.cy, icon ? iconSize : 0);
    const int clientW = std::max(textLeft + text.cx + margin, row + 2 * margin);
    const int buttonsY = margin + bodyH + margin;
    const int clientH = buttonsY + buttonH + margin;
    // The text stands beside the icon's middle when it is shorter.
    const int textTop = margin + (bodyH - text.cy) / 2;
    HWND textCtl = CreateWindowEx(0, staticClassName, box.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                  textLeft, textTop, text.cx, text.cy, dlg, static_cast<HMENU>(0xFFFF), 0, nullptr);
    (void)textCtl;
    int x = (clientW - row) / 2;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        const ButtonKind& b = box.buttons[i];
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.id == box.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (i == 0) style |= WS_GROUP;
        CreateWindowEx(0, buttonClassName, b.text, style, x, buttonsY, buttonW, buttonH, dlg,
                       static_cast<HMENU>(static_cast<uint16_t>(b.id)), 0, nullptr);
        x += buttonW + buttonGap;
    }
    Window* w = WindowOf(dlg);
    if (!w) return;
    Frame f = FrameOf(*w);
    int width = clientW + f.left + f.right, height = clientH + f.top + f.bottom;
    MoveWindow(dlg, (screenW - width) / 2, (screenH - height) / 2, width, height, FALSE);
}

// Tells a scripted run the box is up; an answer it gives at once ends it.
void Announce(HWND dlg, Box& box) {
    Backend* backend = TheBackend();
    ScriptedRun* script = backend ? backend->scriptedRun() : nullptr;
    if (!script) return;
    MessageBoxShown shown;
    shown.caption = box.caption;
    shown.text = box.text;
    shown.style = box.style;
    shown.defaultButton = box.defaultId;
    for (const ButtonKind& b : box.buttons) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, b.id), &r);
        shown.buttons.push_back(MessageBoxButton{b.id, ScreenRect{r.left, r.top, r.right, r.bottom}});
    }
    int answer = script->answerMessageBox(shown);
    for (const ButtonKind& b : box.buttons) {
        if (answer != 0 && b.id == answer) {
            box.answered = true;
            EndDialog(dlg, answer);
        }
    }
}

// The boxes open now (a box may open another), by their dialog window.
std::unordered_map<HWND, Box*>& OpenBoxes() {
    static std::unordered_map<HWND, Box*> boxes;
    return boxes;
}

Box* BoxOf(HWND dlg) {
    auto it = OpenBoxes().find(dlg);
    return it == OpenBoxes().end() ? nullptr : it->second;
}

BOOL CALLBACK MessageBoxProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        Box* box = reinterpret_cast<Box*>(lParam);
        OpenBoxes()[dlg] = box;
        LayOut(dlg, *box);
        SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(box->defaultId), 0);
        SetFocus(GetDlgItem(dlg, box->defaultId));
        Announce(dlg, *box);
        return FALSE;
    }
    case WM_CTLCOLOR: {
        // The box and its text take the colours its owner gives message
        // boxes; its buttons are buttons.
        const UINT kind = HIWORD(lParam);
        Window* w = WindowOf(dlg);
        if ((kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC) || !w || !w->parent) return FALSE;
        return static_cast<BOOL>(LOWORD(SendMessage(w->parent, WM_CTLCOLOR, wParam, MAKELPARAM(dlg, CTLCOLOR_MSGBOX))));
    }
    case WM_PAINT: {
        Box* box = BoxOf(dlg);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dlg, &ps);
        if (dc && box && HasIcon(box->style)) DrawIcon(dc, box->style, Scaled(margin), Scaled(margin));
        EndPaint(dlg, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        Box* box = BoxOf(dlg);
        if (!box) return FALSE;
        int id = static_cast<int16_t>(wParam);
        bool hasCancel = std::any_of(box->buttons.begin(), box->buttons.end(),
                                     [](const ButtonKind& b) { return b.id == IDCANCEL; });
        // Escape and Close choose Cancel; a box with OK alone takes OK.
        if (id == IDCANCEL && !hasCancel) {
            if (box->buttons.size() == 1 && box->buttons[0].id == IDOK) EndDialog(dlg, IDOK);
            return TRUE;
        }
        for (const ButtonKind& b : box->buttons)
            if (b.id == id) EndDialog(dlg, id);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

extern "C" {

void WINAPI MessageBeep(UINT uType) {
    if (trace::Trace* t = trace::Active()) t->beeps.push_back(uType);
    if (Backend* backend = TheBackend()) backend->beep(uType);
}

int WINAPI MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    Box box;
    // The original captions a box without a caption "Error".
    box.caption = lpCaption ? lpCaption : "Error";
    box.text = lpText ? lpText : "";
    box.style = uType;
    box.buttons = ButtonsOf(uType);
    size_t defaultIndex = (uType & MB_DEFMASK) >> 8;
    box.defaultId = box.buttons[defaultIndex < box.buttons.size() ? defaultIndex : 0].id;

    DialogTemplate tmpl{};
    tmpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | ((uType & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
    tmpl.caption = box.caption.c_str();
    int answer = box.defaultId;
    HWND owner = WindowOf(hWnd) ? hWnd : 0;
    HWND dlg = CreateDialogFrom(tmpl, 0, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&box));
    if (dlg) answer = RunModalDialog(dlg, owner, box.defaultId);
    OpenBoxes().erase(dlg);
    if (trace::Trace* t = trace::Active())
        t->messageBoxes.push_back(trace::MessageBoxRecord{box.caption, box.text, uType, answer});
    return answer;
}

}  // extern "C"
