// Windows: creation and destruction, the window's place and size, its text
// and its long values, and sending messages to its procedure.
#include <algorithm>
#include <cstring>
#include <vector>

#include <windows.h>

#include "user/state.h"

namespace platform::user {

// The object is built at the first call and never replaced: ResetWindows assigns a fresh value
// into it, so a reference to the state stays good across a reset while every Window pointer taken
// from it dies.
UserState& State() {
    static UserState state;
    return state;
}

// The map holds each record through a unique_ptr, so the pointer returned survives the creation of
// other windows, but not the erase in FreeWindow. A null result is the usual sign that a procedure
// destroyed the window in the meantime.
Window* WindowOf(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    auto& windows = State().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

// Without a backend the clock stands at 0, so a timer set then does not fall due while none
// exists: the time passed stays 0 and an interval is at least 1.
uint32_t Now() {
    Backend* backend = TheBackend();
    return backend ? backend->tickCount() : 0;
}

// ------------------------------------------------------------- geometry

Frame FrameOf(DWORD style, DWORD exStyle) {
    Frame f;
    int border = 0;
    // Only top-level windows have the thick and the modal frames; a control
    // has at most its one-pixel border.
    bool child = (style & WS_CHILD) != 0;
    // The first match wins, so the thick and modal frames come before the caption's thin border.
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, hence the comparison with the whole mask:
    // WS_DLGFRAME alone must fall through to the last branch.
    if ((style & WS_THICKFRAME) && !child)
        border = 4;
    else if ((exStyle & WS_EX_DLGMODALFRAME) && !child)
        border = 4;
    else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_BORDER))
        border = 1;
    else if ((style & WS_DLGFRAME) && !child)
        border = 4;
    // The border is scaled before the caption is added. A captioned window with the thin border
    // has left 1 and top 1 + 19 = 20 at scale 1, and left 2 and top 2 + 38 = 40 at scale 2.
    border = Scaled(border);
    f.left = f.right = f.top = f.bottom = border;
    // A caption bar is as high as the system metric says, its bottom line
    // shared with the client edge.
    if ((style & WS_CAPTION) == WS_CAPTION) f.top += Scaled(19);
    return f;
}

Frame FrameOf(const Window& w) { return FrameOf(w.style, w.exStyle); }

// A window smaller than its frame gets an empty client area, not a negative one. At scale 1, a 100
// by 50 window with a caption and thin border has a client of 98 by 29 (50 - 20 - 1).
ScreenRect ClientRectOf(const Window& w) {
    Frame f = FrameOf(w);
    int width = std::max(0, (w.rect.right - w.rect.left) - f.left - f.right);
    int height = std::max(0, (w.rect.bottom - w.rect.top) - f.top - f.bottom);
    return ScreenRect{0, 0, width, height};
}

// Climbs through the parents for as long as WS_CHILD is set; a popup's `parent` is its owner and
// does not shift it. With a parent at (100, 100) whose frame is 1 left and 20 top, a borderless
// child at (10, 10) has its client at (111, 130).
void ClientOrigin(const Window& w, int& x, int& y) {
    Frame f = FrameOf(w);
    int px = 0, py = 0;
    if (w.style & WS_CHILD) {
        if (const Window* parent = WindowOf(w.parent)) ClientOrigin(*parent, px, py);
    }
    x = px + w.rect.left + f.left;
    y = py + w.rect.top + f.top;
}

// Adds only the parent's client origin, since rect already includes the window's own frame. The
// result is not clipped by the ancestors, unlike that of ClientOnScreen.
ScreenRect WindowOnScreen(const Window& w) {
    int px = 0, py = 0;
    if (w.style & WS_CHILD) {
        if (const Window* parent = WindowOf(w.parent)) ClientOrigin(*parent, px, py);
    }
    return ScreenRect{px + w.rect.left, py + w.rect.top, px + w.rect.right, py + w.rect.bottom};
}

ScreenRect ClientOnScreen(const Window& w) {
    int x = 0, y = 0;
    ClientOrigin(w, x, y);
    ScreenRect client = ClientRectOf(w);
    ScreenRect r{x, y, x + client.right, y + client.bottom};
    if (w.style & WS_CHILD) {
        // The parent's area is itself cut by its own parent in the recursion, so one intersection
        // here applies the limits of the whole chain.
        if (const Window* parent = WindowOf(w.parent)) r = Intersection(r, ClientOnScreen(*parent));
    }
    return r;
}

bool IsShown(const Window& w) {
    const Window* at = &w;
    while (at) {
        if (!(at->style & WS_VISIBLE)) return false;
        // The walk ends at the first window that is no child, so a hidden owner does not hide its
        // popup. A child whose chain breaks before a top-level window counts as not shown.
        if (!(at->style & WS_CHILD)) return true;
        at = WindowOf(at->parent);
    }
    return false;
}

HWND TopLevelOf(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    while (w && (w->style & WS_CHILD)) {
        Window* parent = WindowOf(w->parent);
        // Where the chain breaks, the last window found stands as the top. The result is 0 only
        // when the handle passed in names no window.
        if (!parent) break;
        w = parent;
    }
    return w ? w->hwnd : 0;
}

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would turn it into -25536
// and put the right edge left of the window.
int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

void ToRECT(const ScreenRect& r, RECT* out) {
    out->left = Clamp16(r.left);
    out->top = Clamp16(r.top);
    out->right = Clamp16(r.right);
    out->bottom = Clamp16(r.bottom);
}

// ---------------------------------------------------------------- windows

// Handles go round the whole range before one is used again, so that a
// handle kept after its window died does not soon name a new window.
constexpr HWND firstHandle = 0x0100, lastHandle = 0xFEFF;

// The numbers this file gives out: window handles and procedure tokens.
struct Numbering {
    HWND nextHandle = firstHandle;
    // A token is an index into this list plus tokenBase, so entries may be appended but not
    // removed or reordered while programs hold tokens.
    std::vector<WNDPROC> procTokens;  // procedures as GetWindowLong(GWL_WNDPROC) reports them
};

Numbering& Numbers() {
    static Numbering numbers;
    return numbers;
}

HWND NewHandle() {
    HWND& next = Numbers().nextHandle;
    const auto& windows = State().windows;
    // Tries each of the 0xFE00 handles at most once, going on from the last one given out. The
    // counter may stand one past lastHandle between calls; the range check brings it back. 0 means
    // that all are in use.
    for (unsigned tries = 0; tries <= lastHandle - firstHandle; ++tries) {
        if (next < firstHandle || next > lastHandle) next = firstHandle;
        HWND h = next++;
        if (!windows.count(h)) return h;
    }
    return 0;
}

// Serves both to enter a window and to raise it, since the old entry is erased first. With T
// topmost and the order T, A, B, raising B gives T, B, A. The walk relies on the topmost windows
// standing together at the front.
void PlaceTopLevel(HWND hwnd, bool topmost) {
    auto& order = State().topLevel;
    std::erase(order, hwnd);
    auto at = order.begin();
    if (!topmost) {
        // Below every topmost window.
        while (at != order.end()) {
            Window* w = WindowOf(*at);
            if (!w || !(w->exStyle & WS_EX_TOPMOST)) break;
            ++at;
        }
    }
    order.insert(at, hwnd);
}

void Unlink(Window& w) {
    // Both lists, whatever the style says now: a program may have changed
    // WS_CHILD since the window was made.
    if (Window* parent = WindowOf(w.parent)) std::erase(parent->children, w.hwnd);
    std::erase(State().topLevel, w.hwnd);
}

void SendSizeAndMove(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (!w) return;
    ScreenRect client = ClientRectOf(*w);
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    // The WM_SIZE handler may have moved or destroyed the window, so the record is looked up again
    // and WM_MOVE reports the place it has now: the client's top-left in the parent's client
    // coordinates, or on the screen for a top-level window.
    w = WindowOf(hwnd);
    if (!w) return;
    Frame f = FrameOf(*w);
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + f.left, w->rect.top + f.top));
}

// Frees the record; every message has been sent.
void FreeWindow(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (!w) return;
    // Timers, queued messages, activation and the window lists all refer to the window by its
    // handle, so they let go of it while the record can still be found. The erase comes last
    // because it frees the record that `w` points to, with its control data.
    KillTimersOf(hwnd);
    RemoveMessagesFor(hwnd);
    ForgetWindow(hwnd);
    Unlink(*w);
    if (w->cls) --w->cls->windows;
    State().windows.erase(hwnd);
}

void MoveTo(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    Window* w = WindowOf(hwnd);
    if (!w) return;
    // Both rectangles must be read before rect changes: the first is the area to expose
    // afterwards, the second decides whether WM_SIZE is due.
    ScreenRect before = WindowOnScreen(*w);
    ScreenRect oldClient = ClientRectOf(*w);
    ScreenRect next{x, y, x + std::max(0, width), y + std::max(0, height)};
    bool moved = next.left != w->rect.left || next.top != w->rect.top;
    w->rect = next;
    ScreenRect client = ClientRectOf(*w);
    // WM_SIZE depends on the client's size, not the window's. With 4-pixel borders, widening from
    // 3 to 5 pixels leaves the client 0 wide and by itself sends nothing.
    bool sized = client.right != oldClient.right || client.bottom != oldClient.bottom;
    bool shown = IsShown(*w);
    // What was cut off the client is no longer the window's to paint.
    w->update.intersect(client);
    if (sized) SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    if (moved && WindowOf(hwnd)) {
        Frame f = FrameOf(*WindowOf(hwnd));
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(next.left + f.left, next.top + f.top));
    }
    // Either message may have destroyed the window, so its handle is tested once more. The new
    // place is marked for painting first, then the old area is exposed to the other windows, this
    // one excepted.
    if (repaint && shown && WindowOf(hwnd)) {
        MarkFrameDirty(hwnd);
        InvalidateWhole(hwnd, true);
        Expose(before, hwnd);
    }
}

// ---------------------------------------------------------- procedure tokens

// A procedure does not fit in a LONG, so GetWindowLong(GWL_WNDPROC) reports
// a small number that stands for it; SetWindowLong and CallWindowProc take
// that number back. The numbers lie below any address where code can be.
constexpr uintptr_t tokenBase = 0x10000;

// A procedure keeps one token however often it is asked for: the first gets 0x10000, the next
// different one 0x10001. Comparing two values from GetWindowLong therefore compares the
// procedures.
LONG ProcToken(WNDPROC proc) {
    if (proc == nullptr) return 0;
    auto& tokens = Numbers().procTokens;
    auto it = std::find(tokens.begin(), tokens.end(), proc);
    size_t index = static_cast<size_t>(it - tokens.begin());
    if (it == tokens.end()) tokens.push_back(proc);
    return static_cast<LONG>(tokenBase + index);
}

WNDPROC ProcFromToken(uintptr_t value) {
    auto& tokens = Numbers().procTokens;
    // Null means that the value was not given out as a token. SetWindowLong then refuses it, while
    // CallWindowProc takes it for a real procedure address.
    if (value >= tokenBase && value < tokenBase + tokens.size()) return tokens[value - tokenBase];
    return nullptr;
}

}  // namespace

// Sends no messages. Handles and tokens are numbered from the start again, so values kept from
// before the reset may come to name other windows and procedures.
void ResetWindows() {
    State() = UserState();
    Numbers() = Numbering();
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" {

HWND WINAPI CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                         HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, void FAR* lpParam) {
    return CreateWindowEx(0, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu, hInstance,
                          lpParam);
}

HWND WINAPI CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                           int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                           void FAR* lpParam) {
    WindowClass* cls = FindClass(lpClassName);
    if (!cls) return 0;
    bool child = (dwStyle & WS_CHILD) != 0;
    // A child needs a live parent. The next test lets a top-level window go without an owner, but
    // refuses an owner handle that names no window.
    if (child && !WindowOf(hWndParent)) return 0;
    if (hWndParent && !WindowOf(hWndParent)) return 0;
    HWND hwnd = NewHandle();
    if (!hwnd) return 0;

    // Default places: children at their parent's origin, top-level windows
    // a little in from the screen's corner with three quarters of its size.
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // CW_USEDEFAULT in x decides y too, and in nWidth decides nHeight; the values passed for those
    // are then ignored. On a 640 by 480 screen a top-level window gets (40, 30) and 480 by 360.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : screenW / 16;
        y = child ? 0 : screenH / 16;
    }
    if (nWidth == CW_USEDEFAULT) {
        nWidth = child ? 0 : screenW * 3 / 4;
        nHeight = child ? 0 : screenH * 3 / 4;
    }
    nWidth = std::max(0, nWidth);
    nHeight = std::max(0, nHeight);

    UserState& s = State();
    auto record = std::make_unique<Window>();
    Window* w = record.get();
    w->hwnd = hwnd;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // The window appears only after WM_CREATE, as on the original.
    w->style = dwStyle & ~WS_VISIBLE;
    w->exStyle = dwExStyle;
    w->parent = hWndParent;
    w->menu = hMenu;
    w->instance = hInstance;
    w->text = (lpWindowName && !IS_INTRESOURCE(lpWindowName)) ? lpWindowName : "";
    w->rect = ScreenRect{x, y, x + nWidth, y + nHeight};
    w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
    // The record must be in the map before the first message, because SendMessage finds the
    // procedure through it. Moving the unique_ptr does not move the Window, so `w` stays valid
    // until a procedure runs.
    s.windows.emplace(hwnd, std::move(record));
    // FreeWindow takes this back, so each way out after this point must go through it.
    ++cls->windows;
    if (child)
        WindowOf(hWndParent)->children.insert(WindowOf(hWndParent)->children.begin(), hwnd);
    else
        PlaceTopLevel(hwnd, (dwExStyle & WS_EX_TOPMOST) != 0);

    // The procedure sees the values of the call, with WS_VISIBLE still in the style although the
    // record lacks it. Both strings are the caller's own pointers.
    CREATESTRUCT cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.cy = Clamp16(nHeight);
    cs.cx = Clamp16(nWidth);
    cs.y = Clamp16(y);
    cs.x = Clamp16(x);
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;

    // A refusal here skips WM_DESTROY, since WM_CREATE was never sent. `destroying` is set first
    // so that a DestroyWindow call from the WM_NCDESTROY handler returns at once instead of
    // starting a second destruction.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (WindowOf(hwnd)) {
            WindowOf(hwnd)->destroying = true;
            SendMessage(hwnd, WM_NCDESTROY, 0, 0);
            FreeWindow(hwnd);
        }
        return 0;
    }
    if (!WindowOf(hwnd)) return 0;
    LRESULT created = SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    w = WindowOf(hwnd);
    if (!w) return 0;  // it destroyed itself inside WM_CREATE
    w->creating = false;
    // Here WM_CREATE has been heard, so the window goes the full way, WM_DESTROY included.
    if (created == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    SendSizeAndMove(hwnd);
    if (!WindowOf(hwnd)) return 0;
    if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return WindowOf(hwnd) ? hwnd : 0;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    if (!w) return FALSE;
    // Called again while the window is going (from WM_DESTROY, say): the
    // destruction under way finishes the job.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Taken now, because visibility is cleared and the record freed before the area can be
    // exposed.
    bool wasShown = IsShown(*w);
    ScreenRect covered = WindowOnScreen(*w);

    ForgetWindow(hWnd);  // focus and activation move on first
    if ((w = WindowOf(hWnd)) == nullptr) return TRUE;
    // Clearing the bit before the children go makes IsShown false for them as well, so they expose
    // nothing themselves and the single Expose at the end covers the whole area.
    w->style &= ~WS_VISIBLE;
    SendMessage(hWnd, WM_DESTROY, 0, 0);
    if ((w = WindowOf(hWnd)) != nullptr) {
        // Loops over a copy, because each child takes itself out of `children` as it is freed. A
        // handle in the copy that has died meanwhile just makes DestroyWindow return FALSE.
        for (HWND child : std::vector<HWND>(w->children)) DestroyWindow(child);
        SendMessage(hWnd, WM_NCDESTROY, 0, 0);
        FreeWindow(hWnd);
    }
    // What it covered shows again: its parent and siblings, the windows
    // beneath, the desktop.
    if (wasShown) Expose(covered, hWnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return WindowOf(hWnd) != nullptr; }

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    return w && IsShown(*w);
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    Window* w = WindowOf(hWnd);
    if (!w) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (nCmdShow == SW_HIDE) {
        if (!wasVisible) return FALSE;
        SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
        if ((w = WindowOf(hWnd)) == nullptr) return TRUE;
        // Measured after WM_SHOWWINDOW, whose handler may have moved the window.
        ScreenRect covered = WindowOnScreen(*w);
        w->style &= ~WS_VISIBLE;
        if (!(w->style & WS_CHILD)) ForgetWindow(hWnd);
        Expose(covered, hWnd);
        return TRUE;
    }
    if (!wasVisible) {
        SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
        if ((w = WindowOf(hWnd)) == nullptr) return FALSE;
        w->style |= WS_VISIBLE;
        MarkFrameDirty(hWnd);
        InvalidateWhole(hWnd, true);
    }
    // These three modes show a window without activating it. With the others, even a window that
    // was already visible is activated, unless it is a child or disabled.
    bool activate = nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWMINNOACTIVE;
    w = WindowOf(hWnd);
    if (w && activate && !(w->style & WS_CHILD) && !(w->style & WS_DISABLED)) Activate(hWnd);
    if (!wasVisible && WindowOf(hWnd)) TellCursorPosition(hWnd);
    return wasVisible;
}

HWND WINAPI GetParent(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    return w ? w->parent : 0;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    Window* w = WindowOf(hWnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // The window is already in the state asked for, so nothing is sent. The result is always
    // whether it was disabled before the call.
    if (wasDisabled == !bEnable) return wasDisabled;
    if (bEnable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window takes no input, so it cannot keep the focus.
        HWND focus = State().focus;
        // Climbs from the focus to its top-level window, so disabling a dialog also takes the
        // focus from a control inside it. It stops at the first window that is no child: disabling
        // an owner leaves the focus in its popup alone.
        for (HWND at = focus; at; at = GetParent(at)) {
            if (at == hWnd) {
                SetFocus(0);
                break;
            }
            Window* aw = WindowOf(at);
            if (!aw || !(aw->style & WS_CHILD)) break;
        }
    }
    SendMessage(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    return w && !(w->style & WS_DISABLED);
}

void WINAPI SetWindowText(HWND hWnd, LPCSTR lpString) {
    // The text is set by the window's procedure and not written to the record here, so that a
    // control can redraw itself, as StaticProc does.
    SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""));
}

int WINAPI GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (lpString == nullptr || nMaxCount <= 0) return 0;
    // Ends the buffer first, so the caller has an empty string when the window is gone or its
    // procedure leaves WM_GETTEXT unanswered.
    lpString[0] = '\0';
    if (!WindowOf(hWnd)) return 0;
    WPARAM max = static_cast<WPARAM>(std::min(nMaxCount, 0xFFFF));
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, max, reinterpret_cast<LPARAM>(lpString)));
}

void WINAPI GetWindowRect(HWND hWnd, RECT FAR* lpRect) {
    if (lpRect == nullptr) return;
    Window* w = WindowOf(hWnd);
    ToRECT(w ? WindowOnScreen(*w) : ScreenRect{}, lpRect);
}

void WINAPI GetClientRect(HWND hWnd, RECT FAR* lpRect) {
    if (lpRect == nullptr) return;
    Window* w = WindowOf(hWnd);
    ToRECT(w ? ClientRectOf(*w) : ScreenRect{}, lpRect);
}

void WINAPI MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    MoveTo(hWnd, x, y, nWidth, nHeight, bRepaint != FALSE);
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    Window* w = WindowOf(hWnd);
    if (!w) return FALSE;
    if (!(uFlags & SWP_NOZORDER) && !(w->style & WS_CHILD)) {
        auto& order = State().topLevel;
        // A copy to compare with afterwards: a call that leaves the order as it was exposes
        // nothing.
        const std::vector<HWND> before = order;
        if (hWndInsertAfter == HWND_TOPMOST) {
            // The style bit is set along with the move because PlaceTopLevel reads it from the
            // windows at the front to find where the topmost ones end.
            w->exStyle |= WS_EX_TOPMOST;
            PlaceTopLevel(hWnd, true);
        } else if (hWndInsertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
            PlaceTopLevel(hWnd, false);
        } else if (hWndInsertAfter == HWND_TOP) {
            PlaceTopLevel(hWnd, (w->exStyle & WS_EX_TOPMOST) != 0);
        } else if (hWndInsertAfter == HWND_BOTTOM) {
            std::erase(order, hWnd);
            order.push_back(hWnd);
        } else if (WindowOf(hWndInsertAfter) && hWndInsertAfter != hWnd) {
            // Erased before the search, since erasing shifts the positions. Putting C after A in
            // A, B, C gives A, C, B; an insert-after window that is not in the list sends this one
            // to the end.
            std::erase(order, hWnd);
            auto at = std::find(order.begin(), order.end(), hWndInsertAfter);
            order.insert(at == order.end() ? at : at + 1, hWnd);
        }
        // Raised over a window, it shows what that one covered of it; lowered
        // under one, that one shows what it covered.
        if (order != before && IsShown(*w)) Expose(WindowOnScreen(*w), 0);
    }
    if (!(uFlags & SWP_NOMOVE) || !(uFlags & SWP_NOSIZE)) {
        ScreenRect r = w->rect;
        // A part that its flag holds still is filled in from the present rectangle, so MoveTo sees
        // no change there.
        int nx = (uFlags & SWP_NOMOVE) ? r.left : x, ny = (uFlags & SWP_NOMOVE) ? r.top : y;
        int nw = (uFlags & SWP_NOSIZE) ? r.right - r.left : cx, nh = (uFlags & SWP_NOSIZE) ? r.bottom - r.top : cy;
        MoveTo(hWnd, nx, ny, nw, nh, !(uFlags & SWP_NOREDRAW));
    }
    if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

LONG WINAPI GetWindowLong(HWND hWnd, int nIndex) {
    Window* w = WindowOf(hWnd);
    if (!w) return 0;
    switch (nIndex) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_WNDPROC: return ProcToken(w->proc);
    default: break;
    }
    // All four bytes must lie within the extra bytes: with 8 of them, 0 to 4 are valid. The sign
    // is tested first because -2 as a size_t plus 4 would wrap to 2 and could pass.
    if (nIndex < 0 || static_cast<size_t>(nIndex) + 4 > w->extra.size()) return 0;
    LONG value;
    // Copied bytewise because the offset need not be a multiple of 4.
    std::memcpy(&value, &w->extra[static_cast<size_t>(nIndex)], 4);
    return value;
}

LONG WINAPI SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) {
    Window* w = WindowOf(hWnd);
    if (!w) return 0;
    LONG old = GetWindowLong(hWnd, nIndex);
    switch (nIndex) {
    // Only the bits change: nothing is repainted or moved between the child and top-level lists,
    // which is why Unlink searches both.
    case GWL_STYLE: w->style = static_cast<DWORD>(dwNewLong); return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(dwNewLong); return old;
    case GWL_WNDPROC: {
        // The cast to 32 bits keeps a negative LONG from being sign-extended into a huge address.
        // Only tokens are accepted; for another value the procedure stays and the result is 0.
        WNDPROC proc = ProcFromToken(static_cast<uint32_t>(dwNewLong));
        if (!proc) return 0;
        w->proc = proc;
        return old;
    }
    default: break;
    }
    if (nIndex < 0 || static_cast<size_t>(nIndex) + 4 > w->extra.size()) return 0;
    std::memcpy(&w->extra[static_cast<size_t>(nIndex)], &dwNewLong, 4);
    return old;
}

LRESULT WINAPI SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    Window* w = WindowOf(hWnd);
    if (!w || !w->proc) return 0;
    // A direct call, nested on the caller's stack. The procedure is read at each send, so a
    // replacement takes effect from the next message. `w` may be dead once the call returns.
    return w->proc(hWnd, uMsg, wParam, lParam);
}

LRESULT WINAPI CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (lpPrevWndFunc == nullptr) return 0;
    // Takes either form: 0x10000 calls the first procedure that was given a token, and a value
    // outside the tokens is called as the address it is.
    WNDPROC real = ProcFromToken(reinterpret_cast<uintptr_t>(lpPrevWndFunc));
    return (real ? real : lpPrevWndFunc)(hWnd, uMsg, wParam, lParam);
}

}  // extern "C"
