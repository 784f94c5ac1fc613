// The system's window classes (the dialog and the controls), and what the
// controls share: notifying the parent, and drawing.
#include "user/controls.h"

#include <cctype>

namespace platform::user {

namespace {

// Registers the window classes of the dialog, the controls and the menu from one table, and gives
// their procedures shared helpers to notify a parent, paint and measure text. Outline and Edge
// build their frames from strips drawn by the Fill that takes coordinates, which makes and deletes
// a brush on each call. Label, TextSize and LineHeight choose their font through FontFor, so text
// is measured in the font it is drawn in. Each of them selects the context's old font back before
// it returns.
struct SystemClass {
    const char* name;
    WNDPROC proc;
    UINT style;
    int16_t windowExtra;
};

// ListBoxProc serves two classes, the list box and the combo box's list. Only the dialog class
// reserves extra window bytes; DialogProc reads its DWL_MSGRESULT from them.
constexpr SystemClass systemClasses[] = {
    {dialogClassName, DialogProc, CS_SAVEBITS, DLGWINDOWEXTRA},
    {buttonClassName, ButtonProc, CS_PARENTDC, 0},
    {staticClassName, StaticProc, CS_PARENTDC, 0},
    {editClassName, EditProc, CS_PARENTDC, 0},
    {listBoxClassName, ListBoxProc, CS_PARENTDC, 0},
    {comboBoxClassName, ComboBoxProc, CS_PARENTDC, 0},
    {comboListClassName, ListBoxProc, CS_SAVEBITS, 0},
    {scrollBarClassName, ScrollBarProc, CS_PARENTDC, 0},
    {"#32768", MenuProc, CS_SAVEBITS, 0},
};

// A brush of one colour for the length of one fill.
class SolidBrush {
public:
    explicit SolidBrush(COLORREF colour) : brush_(CreateSolidBrush(colour)) {}
    ~SolidBrush() {
        if (brush_) DeleteObject(brush_);
    }
    // A copy would delete the same brush a second time.
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;
    HBRUSH get() const { return brush_; }

private:
    HBRUSH brush_;
};

// The font still belongs to whoever set it, or to the system for the stock font, so callers must
// not delete it.
HFONT FontFor(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (w && w->font) return w->font;
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

}  // namespace

void RegisterSystemClasses() {
    for (const SystemClass& c : systemClasses) {
        WNDCLASS wc{};
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = c.windowExtra;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
}

// The id shares the field that holds a menu handle. It is sign-extended from 16 bits, so a stored
// 0xFFFF comes back as -1. A window that is gone gives 0, just as an id of 0 does.
int ControlId(HWND control) {
    Window* w = WindowOf(control);
    return w ? static_cast<int16_t>(w->menu) : 0;
}

void Notify(HWND control, UINT code) {
    Window* w = WindowOf(control);
    // Without WS_CHILD the menu field is no control id. The message is sent, not posted, so the
    // parent may have destroyed the control by the time this returns.
    if (!w || !(w->style & WS_CHILD)) return;
    SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->menu), MAKELPARAM(control, code));
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    // Tested before the coordinates are narrowed to 16 bits; empty and inverted areas draw
    // nothing.
    if (right <= left || bottom <= top) return;
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    SolidBrush brush(colour);
    FillRect(dc, &r, brush.get());
}

void Fill(HDC dc, const RECT& r, COLORREF colour) { Fill(dc, r.left, r.top, r.right, r.bottom, colour); }

void Outline(HDC dc, const RECT& r, COLORREF colour, int width) {
    Fill(dc, r.left, r.top, r.right, r.top + width, colour);
    Fill(dc, r.left, r.bottom - width, r.right, r.bottom, colour);
    Fill(dc, r.left, r.top, r.left + width, r.bottom, colour);
    Fill(dc, r.right - width, r.top, r.right, r.bottom, colour);
}

// Each pass draws a ring one pixel further in. The dark strips come last, so the top right and
// bottom left corner pixels are dark.
void Edge(HDC dc, const RECT& r, COLORREF light, COLORREF dark, int width) {
    for (int i = 0; i < width; ++i) {
        Fill(dc, r.left + i, r.top + i, r.right - i, r.top + i + 1, light);
        Fill(dc, r.left + i, r.top + i, r.left + i + 1, r.bottom - i, light);
        Fill(dc, r.left + i, r.bottom - i - 1, r.right - i, r.bottom - i, dark);
        Fill(dc, r.right - i - 1, r.top + i, r.right - i, r.bottom - i, dark);
    }
}

// The rectangle is a copy, so DrawText can change it without touching the caller's. The grey text
// colour stays set in the context afterwards.
int Label(HDC dc, HWND hwnd, const std::string& text, RECT r, UINT format, bool grey) {
    if (text.empty()) return 0;
    HGDIOBJ old = SelectObject(dc, FontFor(hwnd));
    if (grey) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    int height = DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    if (old) SelectObject(dc, old);
    return height;
}

SIZE TextSize(HWND hwnd, const std::string& text) {
    SIZE size{0, 0};
    HDC dc = GetDC(0);
    if (!dc) return size;
    HGDIOBJ old = SelectObject(dc, FontFor(hwnd));
    // The width is in the low word and the height in the high word: 0x00100050 gives cx 80 and cy
    // 16.
    DWORD extent = GetTextExtent(dc, text.c_str(), static_cast<int>(text.size()));
    size.cx = static_cast<int16_t>(LOWORD(extent));
    size.cy = static_cast<int16_t>(HIWORD(extent));
    if (old) SelectObject(dc, old);
    ReleaseDC(0, dc);
    return size;
}

// The result is above 0 even when measuring fails, so it can serve as a divisor.
int LineHeight(HWND hwnd) {
    int height = 0;
    HDC dc = GetDC(0);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, FontFor(hwnd));
        TEXTMETRIC tm{};
        if (GetTextMetrics(dc, &tm)) height = tm.tmHeight;
        if (old) SelectObject(dc, old);
        ReleaseDC(0, dc);
    }
    // Without the font's metrics: the dialog font's cell at 96 DPI.
    return height > 0 ? height : 13;
}

void EraseControl(HDC dc, HWND hwnd, HBRUSH brush) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillWith(dc, r, brush);
}

// "Save && E&xit" gives 'X': the doubled '&' is a literal one and is skipped as a pair. An '&' at
// the very end marks nothing.
char Mnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

}  // namespace platform::user
