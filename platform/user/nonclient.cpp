// The frame and caption of top-level windows, drawn by USER as Windows 3.1
// draws them: a one-pixel border, or the double modal frame of a dialog;
// the caption bar in the active or inactive caption colour with the title
// centred; the system-menu box at its left, which opens the system menu
// (menu.cpp), as Alt+Space does; a double click on it closes the window,
// as Alt+F4 does. The system menu's Move, or a drag of the caption, moves
// an outline of the window, and the window once the move ends.
#include <algorithm>
#include <string>

#include "user/controls.h"

namespace platform::user {

namespace {

// The bar, without the line below it, and the system-menu box at its left,
// as large as the screen's scale makes them.
int CaptionHeight() { return Scaled(18); }
int BoxWidth() { return CaptionHeight(); }
// How far an arrow key moves a window in a move by the keys, at scale 1.
constexpr int keyboardMoveStep = 8;

bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

struct CaptionLayout {
    int border = 0;
    ScreenRect caption;    // window coordinates
    ScreenRect systemBox;  // empty without WS_SYSMENU
};

CaptionLayout LayoutOf(const Window& w) {
    CaptionLayout l;
    Frame f = FrameOf(w);
    l.border = f.left;
    int width = w.rect.right - w.rect.left;
    if (!HasCaption(w.style)) return l;
    l.caption = ScreenRect{l.border, l.border, width - l.border, l.border + CaptionHeight()};
    if (w.style & WS_SYSMENU)
        l.systemBox = ScreenRect{l.border, l.border, l.border + BoxWidth(), l.border + CaptionHeight()};
    return l;
}

void DrawSystemBox(HDC dc, const ScreenRect& box) {
    Fill(dc, box.left, box.top, box.right, box.bottom, GetSysColor(COLOR_BTNFACE));
    // The bar of the box: a white bar with a black edge and its shadow,
    // each line as thick as the screen's scale.
    const int s = ScreenScale();
    int left = box.left + 3 * s, right = box.right - 3 * s;
    int top = box.top + (box.bottom - box.top) / 2 - 2 * s;
    Fill(dc, left, top, right, top + 4 * s, GetSysColor(COLOR_WINDOWFRAME));
    Fill(dc, left + s, top + s, right - s, top + 3 * s, GetSysColor(COLOR_BTNHIGHLIGHT));
    Fill(dc, left + s, top + 4 * s, right + s, top + 5 * s, GetSysColor(COLOR_BTNSHADOW));
    Fill(dc, right, top + s, right + s, top + 5 * s, GetSysColor(COLOR_BTNSHADOW));
    // The line that parts the box from the title.
    Fill(dc, box.right, box.top, box.right + s, box.bottom, GetSysColor(COLOR_WINDOWFRAME));
}

}  // namespace

ScreenRect SystemBoxOnScreen(const Window& w) {
    const CaptionLayout l = LayoutOf(w);
    if (l.systemBox.empty()) return ScreenRect{};
    const ScreenRect r = WindowOnScreen(w);
    return ScreenRect{r.left + l.systemBox.left, r.top + l.systemBox.top, r.left + l.systemBox.right,
                      r.top + l.systemBox.bottom};
}

namespace {

// The outline of a move, while one is on the screen.
struct MoveFrame {
    bool shown = false;
    ScreenRect rect;
};

MoveFrame& MoveOutline() {
    static MoveFrame outline;
    return outline;
}

// Inverts the outline's band (as wide as the modal frame) on the screen:
// drawn once it shows, drawn again it is gone.
void InvertOutline(const ScreenRect& r) {
    Backend* backend = TheBackend();
    if (!backend) return;
    Screen& screen = backend->screen();
    const int band = std::min({Scaled(4), (r.right - r.left) / 2, (r.bottom - r.top) / 2});
    if (band <= 0) return;
    screen.invertDotted(ScreenRect{r.left, r.top, r.right, r.top + band});
    screen.invertDotted(ScreenRect{r.left, r.bottom - band, r.right, r.bottom});
    screen.invertDotted(ScreenRect{r.left, r.top + band, r.left + band, r.bottom - band});
    screen.invertDotted(ScreenRect{r.right - band, r.top + band, r.right, r.bottom - band});
}

void ShowOutline(const ScreenRect& r) {
    MoveFrame& o = MoveOutline();
    if (o.shown && o.rect == r) return;
    if (o.shown) InvertOutline(o.rect);
    o.rect = r;
    o.shown = true;
    InvertOutline(r);
}

void HideOutline() {
    MoveFrame& o = MoveOutline();
    if (o.shown) InvertOutline(o.rect);
    o.shown = false;
}

bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCRBUTTONUP);
}

}  // namespace

bool MoveOutlineShown(ScreenRect& rect) {
    rect = MoveOutline().rect;
    return MoveOutline().shown;
}

void ToggleMoveOutline() {
    if (MoveOutline().shown) InvertOutline(MoveOutline().rect);
}

void TrackMove(HWND hwnd, bool byMouse, int x, int y) {
    Window* w = WindowOf(hwnd);
    if (!w || (w->style & WS_CHILD) || !IsShown(*w)) return;
    const ScreenRect start = WindowOnScreen(*w);
    ScreenRect at = start;
    int lastX = x, lastY = y;
    if (!byMouse) {
        POINT p;
        GetCursorPos(&p);
        lastX = p.x;
        lastY = p.y;
    }
    auto moveBy = [&](int dx, int dy) {
        at = ScreenRect{at.left + dx, at.top + dy, at.right + dx, at.bottom + dy};
        ShowOutline(at);
    };
    const HWND captureBefore = GetCapture();
    SetCapture(hwnd);
    // A move by the mouse shows its outline once the mouse moves; one by
    // the keys at once.
    if (!byMouse) ShowOutline(at);
    bool keep = false;
    MSG msg;
    for (bool moving = true; moving && WindowOf(hwnd);) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            const int step = Scaled(keyboardMoveStep);
            switch (msg.wParam) {
            case VK_LEFT: moveBy(-step, 0); break;
            case VK_RIGHT: moveBy(step, 0); break;
            case VK_UP: moveBy(0, -step); break;
            case VK_DOWN: moveBy(0, step); break;
            case VK_RETURN: keep = true, moving = false; break;
            case VK_ESCAPE: moving = false; break;
            default: break;
            }
            continue;
        }
        if (IsKeyReleaseOrCharacter(msg.message)) continue;
        if (IsMouseMessage(msg.message)) {
            moveBy(msg.pt.x - lastX, msg.pt.y - lastY);
            lastX = msg.pt.x;
            lastY = msg.pt.y;
            // The button that dragged ends the move on its release; in a
            // move by the keys, a press ends it.
            const bool release = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
            const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
                               msg.message == WM_RBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
            if ((byMouse && release) || (!byMouse && press)) keep = true, moving = false;
            continue;
        }
        // Anything else is handled as ever; whatever it paints, the outline
        // is not in its way.
        ToggleMoveOutline();
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ToggleMoveOutline();
    }
    HideOutline();
    if (GetCapture() == hwnd) ReleaseCapture();
    if (captureBefore && captureBefore != hwnd && WindowOf(captureBefore)) SetCapture(captureBefore);
    if (keep && at != start && WindowOf(hwnd))
        SetWindowPos(hwnd, 0, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MarkFrameDirty(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (w && !(w->style & WS_CHILD) && FrameOf(*w).left > 0) w->frameDirty = true;
}

void PaintFrame(HWND hwnd) { PaintFrame(hwnd, State().active == hwnd); }

void PaintFrame(HWND hwnd, bool active) {
    Window* w = WindowOf(hwnd);
    if (!w) return;
    w->frameDirty = false;
    if ((w->style & WS_CHILD) || !IsShown(*w)) return;
    CaptionLayout l = LayoutOf(*w);
    if (l.border == 0) return;
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    const std::string title = w->text;
    const DWORD exStyle = w->exStyle;
    const DWORD style = w->style;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    // Each line of the frame is as thick as the screen's scale.
    const int line = ScreenScale();
    auto ring = [&](int i, COLORREF colour) {
        RECT r{static_cast<int16_t>(i), static_cast<int16_t>(i), static_cast<int16_t>(width - i),
               static_cast<int16_t>(height - i)};
        Outline(dc, r, colour);
    };
    for (int i = 0; i < line; ++i) ring(i, frame);
    if (l.border > line) {
        // The modal frame: a band between two black lines, in the caption's
        // colour, or the border colour of a sizing frame.
        COLORREF band = (exStyle & WS_EX_DLGMODALFRAME) || !(style & WS_THICKFRAME)
                            ? GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)
                            : GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        for (int i = line; i < l.border - line; ++i) ring(i, band);
        for (int i = l.border - line; i < l.border; ++i) ring(i, frame);
    }
    if (!l.caption.empty()) {
        const ScreenRect& c = l.caption;
        Fill(dc, c.left, c.top, c.right, c.bottom, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        Fill(dc, c.left, c.bottom, c.right, c.bottom + ScreenScale(), frame);
        int textLeft = c.left;
        if (!l.systemBox.empty()) {
            DrawSystemBox(dc, l.systemBox);
            textLeft = l.systemBox.right + ScreenScale();
        }
        RECT text{static_cast<int16_t>(textLeft), static_cast<int16_t>(c.top), static_cast<int16_t>(c.right),
                  static_cast<int16_t>(c.bottom)};
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        DrawText(dc, title.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (old) SelectObject(dc, old);
    }
    ReleaseDC(hwnd, dc);
}

int HitTest(const Window& w, int x, int y) {
    ScreenRect r = WindowOnScreen(w);
    if (!r.contains(x, y)) return HTNOWHERE;
    if (ClientOnScreen(w).contains(x, y)) return HTCLIENT;
    CaptionLayout l = LayoutOf(w);
    int lx = x - r.left, ly = y - r.top;
    if (l.systemBox.contains(lx, ly)) return HTSYSMENU;
    if (l.caption.contains(lx, ly)) return HTCAPTION;
    return HTBORDER;
}

ScreenRect DragAreaOf(const Window& w) {
    CaptionLayout l = LayoutOf(w);
    if (l.caption.empty()) return ScreenRect{};
    ScreenRect r = WindowOnScreen(w);
    int left = l.systemBox.empty() ? l.caption.left : l.systemBox.right;
    return ScreenRect{r.left + left, r.top + l.caption.top, r.left + l.caption.right, r.top + l.caption.bottom};
}

// The frame's part of the default processing; true when it took the message.
bool DefFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_NCHITTEST:
        // The point comes in screen coordinates, 16 bits each.
        if (Window* w = WindowOf(hwnd))
            result = HitTest(*w, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return true;
    case WM_NCPAINT: PaintFrame(hwnd); return true;
    case WM_NCACTIVATE:
        // The frame takes the look it is told: the window losing activation
        // hears this before another is active.
        if (Window* w = WindowOf(hwnd); w && IsShown(*w)) PaintFrame(hwnd, wParam != FALSE);
        result = TRUE;
        return true;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTSYSMENU) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
        // A press on the caption drags the window's outline; where the
        // top-level windows are the desktop's own, the desktop drags them
        // (and tells where they went).
        if (wParam == HTCAPTION && !(TheBackend() && TheBackend()->desktopHost()))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        return true;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) {
            PostMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }
        // Alt+Space: the system menu of the window, from the keyboard.
        if (wParam == VK_SPACE) {
            HWND top = TopLevelOf(hwnd);
            const Window* t = WindowOf(top);
            if (t && (t->style & WS_SYSMENU)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            return true;
        }
        return false;
    default: return false;
    }
}

}  // namespace platform::user
