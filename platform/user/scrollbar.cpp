// The SCROLLBAR class, horizontal or vertical: two arrows, the page areas
// and a thumb that can be dragged. Pressing an arrow or a page area tells
// the parent SB_LINE... or SB_PAGE..., again and again while the button is
// held; dragging the thumb tells SB_THUMBTRACK with each new position and
// SB_THUMBPOSITION where it is let go; every action ends with
// SB_ENDSCROLL. The position moves only when the program sets it, as on
// the original. The arrow keys, Page Up and Down, Home and End do the same
// while the bar has the focus.
#include <algorithm>

#include "user/controls.h"

namespace platform::user {

namespace {

constexpr UINT repeatTimer = 1;
// The first wait is longer, so that a short click makes a single step.
constexpr UINT firstRepeatMs = 400, nextRepeatMs = 50;

enum class Part { none, lineBack, pageBack, thumb, pageForward, lineForward };

// Created at WM_NCCREATE and looked up again through DataOf. trackPos is kept apart from pos
// because a drag only proposes a position; pos changes through sbmSetPos and sbmSetRange alone.
struct ScrollData : WindowData {
    int min = 0, max = 100, pos = 0;
    Part pressed = Part::none;
    int lastX = 0, lastY = 0;  // the cursor while a part is held
    int dragOffset = 0;        // from the thumb's start to the cursor
    int trackPos = 0;          // the thumb's position while dragged
    bool focus = false;
};

bool Vertical(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w && (w->style & SBS_VERT);
}

struct Geometry {
    int length = 0, breadth = 0;  // along and across the bar
    int arrow = 0;                // each arrow's length
    int thumb = 0;                // the thumb's length, 0 when there is none
    int thumbStart = 0;
};

// Lays out the bar for a given position. A bar 200 long and 16 across has arrows of 16, a track of
// 168 and a thumb of 16; with range 0 to 100 and position 50 the thumb starts at 16 + 50 * 152 /
// 100 = 92.
Geometry GeometryOf(HWND hwnd, const ScrollData& s, int pos) {
    RECT r;
    GetClientRect(hwnd, &r);
    Geometry g;
    bool vertical = Vertical(hwnd);
    g.length = vertical ? r.bottom : r.right;
    g.breadth = vertical ? r.right : r.bottom;
    // On a short bar the two arrows share the length and leave no track: length 20 and breadth 16
    // give arrows of 10.
    g.arrow = std::min(g.breadth, g.length / 2);
    int track = g.length - 2 * g.arrow;
    Window* w = WindowOf(hwnd);
    // Requiring max above min also keeps the division by span and the order of the clamp's bounds
    // valid below.
    bool enabled = w && !(w->style & WS_DISABLED) && s.max > s.min;
    g.thumb = enabled && track >= g.arrow ? g.arrow : 0;
    if (g.thumb) {
        int span = s.max - s.min;
        g.thumbStart = g.arrow + static_cast<int>(static_cast<long long>(std::clamp(pos, s.min, s.max) - s.min) *
                                                  (track - g.thumb) / span);
    }
    return g;
}

// Tests from the ends inwards. In the 200 by 16 bar with its thumb at 92, 0 to 15 is the back
// arrow, 16 to 91 page back, 92 to 107 the thumb, 108 to 183 page forward and the rest the forward
// arrow. Without a thumb the track hits nothing, though the arrows still answer.
Part PartAt(HWND hwnd, const ScrollData& s, int x, int y) {
    Geometry g = GeometryOf(hwnd, s, s.pos);
    int along = Vertical(hwnd) ? y : x, across = Vertical(hwnd) ? x : y;
    if (along < 0 || along >= g.length || across < 0 || across >= g.breadth) return Part::none;
    if (along < g.arrow) return Part::lineBack;
    if (along >= g.length - g.arrow) return Part::lineForward;
    if (!g.thumb) return Part::none;
    if (along < g.thumbStart) return Part::pageBack;
    if (along >= g.thumbStart + g.thumb) return Part::pageForward;
    return Part::thumb;
}

// Sends rather than posts, so the parent's code runs before this returns and may move, rescale or
// destroy the bar. Callers must fetch the ScrollData again if they need it afterwards.
void Tell(HWND hwnd, UINT code, int pos) {
    Window* w = WindowOf(hwnd);
    if (!w) return;
    UINT message = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(w->parent, message, code, MAKELPARAM(pos, hwnd));
}

// Serves both directions, as the left and right codes equal the up and down ones. Callers pass
// only arrows and page areas, so the default is not reached for a held part.
UINT CodeOf(Part part) {
    switch (part) {
    case Part::lineBack: return SB_LINEUP;
    case Part::lineForward: return SB_LINEDOWN;
    case Part::pageBack: return SB_PAGEUP;
    case Part::pageForward: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

// Turns a stretch along the bar into a rectangle, so that the painting code need not care about
// direction.
RECT Span(bool vertical, int from, int to, int breadth) {
    return vertical ? RECT{0, static_cast<int16_t>(from), static_cast<int16_t>(breadth), static_cast<int16_t>(to)}
                    : RECT{static_cast<int16_t>(from), 0, static_cast<int16_t>(to), static_cast<int16_t>(breadth)};
}

void PaintBevel(HDC dc, const RECT& r, bool pushed) {
    // Each line as thick as the screen's scale.
    const int line = ScreenScale();
    Fill(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    RECT inner{static_cast<int16_t>(r.left + line), static_cast<int16_t>(r.top + line),
               static_cast<int16_t>(r.right - line), static_cast<int16_t>(r.bottom - line)};
    Fill(dc, inner, GetSysColor(COLOR_BTNFACE));
    // A pushed button gets just a shadow line along its top; a raised one gets light and dark
    // edges.
    if (pushed)
        Fill(dc, inner.left, inner.top, inner.right, inner.top + line, GetSysColor(COLOR_BTNSHADOW));
    else
        Edge(dc, inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), line);
}

// A solid triangle pointing back (left or up) or forward.
void PaintArrow(HDC dc, const RECT& r, bool vertical, bool forward, bool grey) {
    COLORREF colour = GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    for (int i = 0; i < size; ++i) {
        // Row i is 2 * i + 1 wide. For size 4 pointing forward, `along` runs 2, 1, 0, -1 with
        // widths 1, 3, 5, 7; pointing back it runs -2 to 1.
        int along = forward ? size / 2 - i : i - size / 2;  // the tip first
        if (vertical)
            Fill(dc, cx - i, cy + along, cx + i + 1, cy + along + 1, colour);
        else
            Fill(dc, cx + along, cy - i, cx + along + 1, cy + i + 1, colour);
    }
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH back = dc ? AskColours(dc, hwnd, CTLCOLOR_SCROLLBAR) : 0;
    // Looked up after AskColours has returned; if either is gone the drawing is skipped, but
    // EndPaint still pairs with BeginPaint.
    ScrollData* s = DataOf<ScrollData>(hwnd);
    Window* w = WindowOf(hwnd);
    if (dc && s && w) {
        const bool vertical = Vertical(hwnd);
        const bool grey = (w->style & WS_DISABLED) || s->max <= s->min;
        // A dragged thumb is drawn at trackPos so that it follows the cursor. Once released it is
        // drawn at pos again, and so springs back unless the program has set the new position.
        Geometry g = GeometryOf(hwnd, *s, s->pressed == Part::thumb ? s->trackPos : s->pos);
        RECT all = Span(vertical, 0, g.length, g.breadth);
        FillWith(dc, all, back);
        Outline(dc, all, GetSysColor(COLOR_WINDOWFRAME));
        // From here `back` is the back arrow's rectangle and hides the brush of the same name,
        // which has done its work by now.
        RECT back = Span(vertical, 0, g.arrow, g.breadth),
             forward = Span(vertical, g.length - g.arrow, g.length, g.breadth);
        PaintBevel(dc, back, s->pressed == Part::lineBack);
        PaintBevel(dc, forward, s->pressed == Part::lineForward);
        PaintArrow(dc, back, vertical, false, grey);
        PaintArrow(dc, forward, vertical, true, grey);
        if (g.thumb) {
            RECT thumb = Span(vertical, g.thumbStart, g.thumbStart + g.thumb, g.breadth);
            PaintBevel(dc, thumb, false);
            if (s->focus) {
                RECT focus{static_cast<int16_t>(thumb.left + 2), static_cast<int16_t>(thumb.top + 2),
                           static_cast<int16_t>(thumb.right - 2), static_cast<int16_t>(thumb.bottom - 2)};
                DrawFocusRect(dc, &focus);
            }
        }
    }
    EndPaint(hwnd, &ps);
}

// One step of a held arrow or page area; a page area stops once the thumb
// has reached the cursor.
void Repeat(HWND hwnd, ScrollData& s) {
    // The part is worked out afresh from the last cursor position. Sliding off an arrow therefore
    // pauses the steps and sliding back resumes them, as the timer runs on meanwhile.
    Part under = PartAt(hwnd, s, s.lastX, s.lastY);
    if (under == s.pressed) Tell(hwnd, CodeOf(s.pressed), s.pos);
}

// The reverse of GeometryOf: `along` is where the thumb should start, and the result is rounded to
// the nearest position. In the 200 by 16 bar a start of 93 gives offset 77 of 152, and (7700 + 76)
// / 152 = 51. Offsets past either end are held to the track, so a drag cannot leave the range.
int PositionFor(HWND hwnd, const ScrollData& s, int along) {
    Geometry g = GeometryOf(hwnd, s, s.pos);
    int track = g.length - 2 * g.arrow - g.thumb;
    if (track <= 0) return s.min;
    int offset = std::clamp(along - g.arrow, 0, track);
    return s.min + static_cast<int>((static_cast<long long>(offset) * (s.max - s.min) + track / 2) / track);
}

}  // namespace

// A press sets `pressed` and captures the mouse; moves and timer ticks act on that part until the
// button is released. Messages that arrive while the window has no ScrollData go to DefWindowProc.
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) MakeData<ScrollData>(hwnd);
    ScrollData* s = DataOf<ScrollData>(hwnd);
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    // Sign-extended, because with the mouse captured the cursor can be left of or above the bar,
    // where coordinates are negative.
    const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    switch (message) {
    // Makes a dialog leave the arrow keys to the bar instead of moving the focus with them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: Paint(hwnd); return 0;
    // Paint fills the whole bar itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    // Enabling changes the layout too, as a disabled bar has no thumb.
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focus = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: {
        Part part = PartAt(hwnd, *s, x, y);
        if (part == Part::none) return 0;
        Window* w = WindowOf(hwnd);
        if (w && (w->style & WS_TABSTOP)) SetFocus(hwnd);
        // SetFocus runs other window procedures, which may destroy this bar, so the old pointer
        // cannot be relied on.
        if (!(s = DataOf<ScrollData>(hwnd))) return 0;
        s->pressed = part;
        s->lastX = x;
        s->lastY = y;
        SetCapture(hwnd);
        if (part == Part::thumb) {
            Geometry g = GeometryOf(hwnd, *s, s->pos);
            // Remembers where the thumb was gripped so that it does not jump to the cursor.
            // Gripped at 97 with its start at 92, the offset is 5, and a move to 98 asks for a
            // start of 93.
            s->dragOffset = (Vertical(hwnd) ? y : x) - g.thumbStart;
            s->trackPos = s->pos;
        } else {
            // The first step goes out at once; the timer only supplies the later ones.
            Tell(hwnd, CodeOf(part), s->pos);
            SetTimer(hwnd, repeatTimer, firstRepeatMs, nullptr);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->pressed == Part::none) return 0;
        s->lastX = x;
        s->lastY = y;
        if (s->pressed == Part::thumb) {
            int pos = PositionFor(hwnd, *s, (Vertical(hwnd) ? y : x) - s->dragOffset);
            // Several pixels can map to one position, so the parent hears only of real changes.
            if (pos != s->trackPos) {
                // Stored before Tell, since the data may be gone once the parent has run.
                s->trackPos = pos;
                InvalidateRect(hwnd, nullptr, FALSE);
                Tell(hwnd, SB_THUMBTRACK, pos);
            }
        }
        return 0;
    case WM_TIMER:
        if (wParam != repeatTimer) return 0;
        if (s->pressed == Part::none || s->pressed == Part::thumb) {
            KillTimer(hwnd, repeatTimer);
            return 0;
        }
        // Setting the same timer again replaces the first long wait with the short one. It comes
        // before Repeat, whose message may destroy the window.
        SetTimer(hwnd, repeatTimer, nextRepeatMs, nullptr);
        Repeat(hwnd, *s);
        return 0;
    case WM_LBUTTONUP: {
        if (s->pressed == Part::none) return 0;
        Part was = s->pressed;
        // Cleared before any message goes out, so that code running inside those calls finds no
        // part held.
        s->pressed = Part::none;
        KillTimer(hwnd, repeatTimer);
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (was == Part::thumb) Tell(hwnd, SB_THUMBPOSITION, s->trackPos);
        // Fetched anew: the parent may have destroyed the bar or set its position while handling
        // SB_THUMBPOSITION.
        Tell(hwnd, SB_ENDSCROLL, DataOf<ScrollData>(hwnd) ? DataOf<ScrollData>(hwnd)->pos : 0);
        return 0;
    }
    // Either pair of arrow keys works whatever the bar's direction. Holding a key repeats
    // WM_KEYDOWN by itself, so no timer is needed.
    case WM_KEYDOWN: {
        UINT code;
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = SB_LINEUP; break;
        case VK_RIGHT:
        case VK_DOWN: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
        }
        Tell(hwnd, code, s->pos);
        return 0;
    }
    case WM_KEYUP:
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
            wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
            Tell(hwnd, SB_ENDSCROLL, s->pos);
        return 0;
    case sbmSetPos: {
        int old = s->pos;
        // Within 0 to 100 a request for 150 becomes 100. The inner max keeps the clamp's bounds in
        // order if the range is reversed: with 10 to 5 the position is 10.
        s->pos = std::clamp(static_cast<int>(static_cast<int16_t>(wParam)), s->min, std::max(s->min, s->max));
        if (lParam && s->pos != old) InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case sbmGetPos: return s->pos;
    case sbmSetRange:
        // Both ends are signed 16-bit values, so a range may start below zero.
        s->min = static_cast<int16_t>(LOWORD(lParam));
        s->max = static_cast<int16_t>(HIWORD(lParam));
        // A narrower range pulls the position in, from 80 to 50 when the range becomes 0 to 50,
        // and the parent is not told.
        s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
        if (wParam) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::user

using namespace platform::user;

extern "C" {

// Only scroll bar controls (SB_CTL) have positions here; the bars of a
// window's own frame are not drawn by this platform.
int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    if (nBar != SB_CTL || !DataOf<ScrollData>(hWnd)) return 0;
    // Goes through the window procedure, where the clamping and redrawing are done. The result is
    // the previous position, so 0 can mean either that or a window that is no scroll bar.
    return static_cast<int>(SendMessage(hWnd, sbmSetPos, static_cast<WPARAM>(nPos), bRedraw));
}

int WINAPI GetScrollPos(HWND hWnd, int nBar) {
    if (nBar != SB_CTL || !DataOf<ScrollData>(hWnd)) return 0;
    return static_cast<int>(SendMessage(hWnd, sbmGetPos, 0, 0));
}

void WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    if (nBar != SB_CTL || !DataOf<ScrollData>(hWnd)) return;
    // The two ends travel in one LPARAM, minimum in the low word, and are cut to 16 bits each.
    SendMessage(hWnd, sbmSetRange, static_cast<WPARAM>(bRedraw), MAKELPARAM(nMinPos, nMaxPos));
}

}  // extern "C"
