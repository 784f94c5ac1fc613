// The BUTTON class: push buttons (the default one with its heavy frame),
// check boxes and radio buttons (automatic or not, the label on either
// side) and group boxes, drawn as on Windows 3.1. A button is clicked by
// the mouse (pressed and released over it), by Space while it has the
// focus, or by the dialog manager; it then tells its parent BN_CLICKED.
#include <algorithm>

#include "user/controls.h"

namespace platform::user {

namespace {

// A check box's square and a radio button's circle are drawn on a grid of
// 12 by 12 cells, each cell a pixel at scale 1 and N by N at scale N.
constexpr int boxCells = 12;
constexpr int labelGap = 4;  // at scale 1
// The space between a label and its focus rectangle, at every scale.
constexpr int focusMargin = 2;

// Fills the cells (x0, y0) to (x1, y1) of a box whose top-left is (left, top).
void FillCells(HDC dc, int left, int top, int x0, int y0, int x1, int y1, COLORREF colour) {
    // The scale is read here, so callers count in cells alone: at scale 2, cell (3, 3) to (4, 4)
    // of a box at (10, 20) covers the pixels from (16, 26) up to, but not including, (18, 28).
    const int s = ScreenScale();
    Fill(dc, left + x0 * s, top + y0 * s, left + x1 * s, top + y1 * s, colour);
}

// What a button remembers between messages, made at WM_NCCREATE. The kind of button is not kept
// here: it stays in the window's style, where BM_SETSTYLE can change it.
struct ButtonData : WindowData {
    // 0 is unchecked, 1 checked and 2 the third state; BM_SETCHECK keeps it in that range.
    UINT check = 0;
    // The look of being held down, by mouse, Space or BM_SETSTATE. On the mouse's release it also
    // decides whether there is a click.
    bool pushed = false;
    bool focus = false;
    // Set while a Space press that began on this button is still held, so that a key-up whose
    // press went to another window does not click.
    bool spaceDown = false;
};

// The low four bits hold the kind as a number, not as flags, so it has to be compared with == and
// never tested bit by bit. A window that is gone gives 0, the same value as BS_PUSHBUTTON.
UINT TypeOf(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w ? static_cast<UINT>(w->style & 0x0F) : 0;
}

bool IsPush(UINT type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }
bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// The other automatic radio buttons of the group lose their check.
void UncheckGroup(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    Window* parent = w ? WindowOf(w->parent) : nullptr;
    if (!parent) return;
    std::vector<HWND> order(parent->children.rbegin(), parent->children.rend());
    auto at = std::find(order.begin(), order.end(), hwnd);
    if (at == order.end()) return;
    size_t i = static_cast<size_t>(at - order.begin());
    size_t first = i;
    auto styleOf = [](HWND h) {
        Window* c = WindowOf(h);
        return c ? c->style : 0;
    };
    while (first > 0 && !(styleOf(order[first]) & WS_GROUP)) --first;
    for (size_t j = first; j < order.size(); ++j) {
        if (j > first && (styleOf(order[j]) & WS_GROUP)) break;
        if (order[j] != hwnd && TypeOf(order[j]) == BS_AUTORADIOBUTTON) SendMessage(order[j], BM_SETCHECK, 0, 0);
    }
}

// Automatic kinds change their check before the parent is told, so a parent that asks for
// BM_GETCHECK while handling BN_CLICKED gets the new state. The other kinds leave the check as it
// is, for the parent to set.
void Click(HWND hwnd) {
    ButtonData* b = DataOf<ButtonData>(hwnd);
    if (!b) return;
    switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX: SendMessage(hwnd, BM_SETCHECK, b->check ? 0 : 1, 0); break;
    // Goes round 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, (b->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd, BM_SETCHECK, 1, 0);
        UncheckGroup(hwnd);
        break;
    default: break;
    }
    Notify(hwnd, BN_CLICKED);
}

// Coordinates in a RECT are 16 bits wide here, hence the casts. A rectangle narrower or lower than
// twice `by` comes out with its edges crossed.
RECT Inset(RECT r, int by) {
    r.left = static_cast<int16_t>(r.left + by);
    r.top = static_cast<int16_t>(r.top + by);
    r.right = static_cast<int16_t>(r.right - by);
    r.bottom = static_cast<int16_t>(r.bottom - by);
    return r;
}

// The focus rectangle around a label: its text's extent and a margin of
// focusMargin at either side, centred as drawn or, for a label drawn from
// the left of `area`, reaching into the margin before it.
RECT FocusAround(HWND hwnd, const std::string& text, const RECT& area, bool centred) {
    SIZE size = TextSize(hwnd, text);
    if (size.cx <= 0) return Inset(area, 1);
    int height = std::min<int>(size.cy + 2, area.bottom - area.top);
    int width = std::min<int>(size.cx + 2 * focusMargin, area.right - area.left + (centred ? 0 : 2 * focusMargin));
    int left = centred ? (area.left + area.right - width) / 2 : area.left - focusMargin;
    int top = (area.top + area.bottom - height) / 2;
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + width),
                static_cast<int16_t>(top + height)};
}

// The face is the scheme's; the parent's brush shows in the cut corners.
void PaintPush(HDC dc, HWND hwnd, const Window& w, const ButtonData& b, RECT r, HBRUSH back) {
    // Every line of the button is as thick as the screen's scale.
    const int s = ScreenScale();
    const COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    Outline(dc, r, black, s);
    // The corners are cut, as on the original.
    for (int x : {int{r.left}, r.right - s})
        for (int y : {int{r.top}, r.bottom - s})
            FillWith(dc,
                     RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + s),
                          static_cast<int16_t>(y + s)},
                     back);
    RECT inner = Inset(r, s);
    if ((w.style & 0x0F) == BS_DEFPUSHBUTTON) {
        Outline(dc, inner, black, s);
        inner = Inset(inner, s);
    }
    RECT text = inner;
    if (b.pushed) {
        Fill(dc, inner.left, inner.top, inner.right, inner.top + s, shadow);
        Fill(dc, inner.left, inner.top, inner.left + s, inner.bottom, shadow);
        text.left = static_cast<int16_t>(text.left + 2 * s);
        text.top = static_cast<int16_t>(text.top + 2 * s);
    } else {
        // Raised: a light line along the top and left, a shadow two lines
        // deep along the bottom and right.
        Edge(dc, inner, GetSysColor(COLOR_BTNHIGHLIGHT), shadow, s);
        Fill(dc, inner.left + s, inner.bottom - 2 * s, inner.right - s, inner.bottom - s, shadow);
        Fill(dc, inner.right - 2 * s, inner.top + s, inner.right - s, inner.bottom - s, shadow);
    }
    bool grey = (w.style & WS_DISABLED) != 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    Label(dc, hwnd, w.text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, grey);
    if (b.focus) {
        RECT focus = FocusAround(hwnd, w.text, Inset(text, 2 * s), true);
        DrawFocusRect(dc, &focus);
    }
}

void PaintCheckMark(HDC dc, int left, int top, COLORREF colour) {
    // Windows 3.1 marks a check box with a cross from corner to corner.
    for (int i = 1; i < boxCells - 1; ++i) {
        // Runs over cells 1 to 10, leaving the outermost ring to the box's outline. At i = 1 the
        // two strokes fill cells 1 and 10 of the row, at i = 10 cells 10 and 1.
        FillCells(dc, left, top, i, i, i + 1, i + 1, colour);
        FillCells(dc, left, top, boxCells - 1 - i, i, boxCells - i, i + 1, colour);
    }
}

void PaintRadioCircle(HDC dc, int left, int top, bool checked) {
    const COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    // The middle of 12 cells counted from 0 is 5.5, between two cells, which keeps the circle
    // symmetrical.
    const double c = (boxCells - 1) / 2.0;
    for (int y = 0; y < boxCells; ++y) {
        for (int x = 0; x < boxCells; ++x) {
            double dx = x - c, dy = y - c, d2 = dx * dx + dy * dy;
            double outer = c + 0.5, inner = c - 0.5;
            // The ring takes cells whose distance from the middle is 5 to 6, compared as squares,
            // 25 to 36. Cell (0, 5) gives 30.5 and belongs to it; the corner (0, 0) gives 60.5 and
            // does not. The dot reaches to 6.76: cell (3, 5) gives 6.5 and is filled, (3, 4) gives
            // 8.5 and stays empty.
            if ((d2 <= outer * outer && d2 >= inner * inner) || (checked && d2 <= 2.6 * 2.6))
                FillCells(dc, left, top, x, y, x + 1, y + 1, black);
        }
    }
}

void PaintBox(HDC dc, HWND hwnd, const Window& w, const ButtonData& b, RECT r, HBRUSH back) {
    EraseControl(dc, hwnd, back);
    const bool leftText = (w.style & BS_LEFTTEXT) != 0;
    const int boxSize = Scaled(boxCells);
    const int top = (r.top + r.bottom - boxSize) / 2;
    const int left = leftText ? r.right - boxSize : r.left;
    const bool grey = (w.style & WS_DISABLED) != 0;
    if (IsRadio(w.style & 0x0F)) {
        PaintRadioCircle(dc, left, top, b.check != 0);
    } else {
        RECT box{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + boxSize),
                 static_cast<int16_t>(top + boxSize)};
        Fill(dc, box, GetSysColor(b.pushed ? COLOR_BTNFACE : COLOR_WINDOW));
        Outline(dc, box, GetSysColor(COLOR_WINDOWFRAME), ScreenScale());
        if (b.check == 1) PaintCheckMark(dc, left, top, GetSysColor(COLOR_WINDOWTEXT));
        if (b.check == 2) Fill(dc, Inset(box, Scaled(2)), GetSysColor(COLOR_BTNSHADOW));
    }
    RECT text = r;
    if (leftText) {
        // Room for the focus rectangle before the label.
        text.left = static_cast<int16_t>(r.left + focusMargin);
        text.right = static_cast<int16_t>(left - Scaled(labelGap));
    } else
        text.left = static_cast<int16_t>(left + boxSize + Scaled(labelGap));
    Label(dc, hwnd, w.text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, grey);
    if (b.focus) {
        RECT focus = FocusAround(hwnd, w.text, text, false);
        DrawFocusRect(dc, &focus);
    }
}

void PaintGroup(HDC dc, HWND hwnd, const Window& w, RECT r, HBRUSH back) {
    const int line = LineHeight(hwnd);
    RECT frame = r;
    frame.top = static_cast<int16_t>(r.top + line / 2);
    Outline(dc, frame, GetSysColor(COLOR_WINDOWFRAME), ScreenScale());
    if (w.text.empty()) return;
    SIZE size = TextSize(hwnd, w.text);
    int width = size.cx > 0 ? size.cx + 4 : 0;
    RECT label{static_cast<int16_t>(r.left + 6), r.top, static_cast<int16_t>(r.left + 6 + width),
               static_cast<int16_t>(r.top + line)};
    if (width > 0) FillWith(dc, label, back);
    label.left = static_cast<int16_t>(label.left + 2);
    label.right = static_cast<int16_t>(std::max<int>(label.right, r.right - 8));
    Label(dc, hwnd, w.text, label, DT_LEFT | DT_TOP | DT_SINGLELINE, (w.style & WS_DISABLED) != 0);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH back = dc ? AskColours(dc, hwnd, CTLCOLOR_BTN) : 0;
    Window* w = WindowOf(hwnd);
    ButtonData* b = DataOf<ButtonData>(hwnd);
    if (dc && w && b) {
        RECT r;
        GetClientRect(hwnd, &r);
        UINT type = static_cast<UINT>(w->style & 0x0F);
        if (IsPush(type))
            PaintPush(dc, hwnd, *w, *b, r, back);
        else if (type == BS_GROUPBOX)
            PaintGroup(dc, hwnd, *w, r, back);
        else if (IsCheck(type) || IsRadio(type))
            PaintBox(dc, hwnd, *w, *b, r, back);
    }
    EndPaint(hwnd, &ps);
}

// The right and bottom edges are outside. With the mouse captured the point may lie left of or
// above the button, so the words are read as signed: 0xFFFD is -3.
bool Inside(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void SetPushed(HWND hwnd, ButtonData& b, bool pushed) {
    // Mouse moves and repeated key-downs call this again and again; only a real change redraws.
    if (b.pushed == pushed) return;
    b.pushed = pushed;
    Redraw(hwnd);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The data is made before the other messages of creation need it. A message that finds no data
    // goes to the default handling.
    if (message == WM_NCCREATE) MakeData<ButtonData>(hwnd);
    ButtonData* b = DataOf<ButtonData>(hwnd);
    if (!b) return DefWindowProc(hwnd, message, wParam, lParam);
    const UINT type = TypeOf(hwnd);
    switch (message) {
    case WM_GETDLGCODE:
        // The dialog manager tells by these codes which push button has the heavy frame and which
        // could take it.
        if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        // A group box only frames: a click falls through to what it frames.
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT: Paint(hwnd); return 0;
    // Claims the background is erased, so that no separate erasing flickers before Paint draws.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    case WM_SETFOCUS:
        if (type == BS_GROUPBOX) return 0;
        b->focus = true;
        Redraw(hwnd);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus calls off a press in progress: with the capture, `spaceDown` and
        // `pushed` all cleared, a later release of mouse or key does not click.
        b->focus = false;
        b->spaceDown = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        b->pushed = false;
        Redraw(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; treating it as a press makes
    // both count.
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX) return 0;
        SetFocus(hwnd);
        // SetFocus sends messages to other windows and to this one, and a handler may destroy the
        // button, so its data is looked up again.
        if (!(b = DataOf<ButtonData>(hwnd))) return 0;
        SetCapture(hwnd);
        SetPushed(hwnd, *b, true);
        return 0;
    case WM_MOUSEMOVE:
        // Holding the capture means a mouse press is in progress. Dragging off the button raises
        // it, and dragging back presses it again.
        if (GetCapture() == hwnd) SetPushed(hwnd, *b, Inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() != hwnd) return 0;
        // The capture goes and the button rises before Click, since the parent may do anything on
        // BN_CLICKED, such as open a dialog that needs the mouse.
        ReleaseCapture();
        if (b->pushed) {
            SetPushed(hwnd, *b, false);
            Click(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            b->spaceDown = true;
            SetPushed(hwnd, *b, true);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            SetPushed(hwnd, *b, false);
            Click(hwnd);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case bmClick:
        // A click without a press, so nothing is drawn pushed; a disabled button ignores it.
        if (type != BS_GROUPBOX && IsWindowEnabled(hwnd)) Click(hwnd);
        return 0;
    case BM_GETCHECK: return static_cast<LRESULT>(b->check);
    case BM_SETCHECK: {
        // Brings any value into the kind's range: 5 becomes 1 for a radio button or two-state
        // check box and 2 for a three-state one. Neither the parent nor the group hears of it;
        // clearing the other radio buttons is Click's work.
        UINT check = IsRadio(type) ? (wParam ? 1 : 0) : std::min<UINT>(wParam, 2);
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) check = std::min<UINT>(check, 1);
        if (check != b->check) {
            b->check = check;
            Redraw(hwnd);
        }
        return 0;
    }
    case BM_GETSTATE: return static_cast<LRESULT>(b->check | (b->pushed ? BST_PUSHED : 0) | (b->focus ? BST_FOCUS : 0));
    // Changes only the look; no click follows.
    case BM_SETSTATE: SetPushed(hwnd, *b, wParam != 0); return 0;
    case BM_SETSTYLE: {
        Window* w = WindowOf(hwnd);
        // Replaces the kind and leaves the other style bits alone. The caller asks for the redraw
        // in lParam.
        w->style = (w->style & ~static_cast<DWORD>(0x0F)) | (wParam & 0x0F);
        if (LOWORD(lParam)) Redraw(hwnd);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::user
