// Painting: update regions, WM_PAINT's device context and the window device
// contexts. GDI draws; USER tells it where a window lies on the screen and
// which part of it the drawing may touch.
#include <cstring>

#include <windows.h>

#include "gdi/dc.h"
#include "kernel/trace.h"
#include "user/state.h"

namespace platform::user {

namespace {

ScreenRect FromRECT(const RECT& r) { return ScreenRect{r.left, r.top, r.right, r.bottom}; }

// The casts narrow each edge to the 16 bits of a RECT field. Both callers first cut the update
// region to the client rectangle, so what arrives here is bounded by the client area.
void ToRECT(const ScreenRect& r, RECT* out) {
    out->left = static_cast<int16_t>(r.left);
    out->top = static_cast<int16_t>(r.top);
    out->right = static_cast<int16_t>(r.right);
    out->bottom = static_cast<int16_t>(r.bottom);
}

// A context for the window whose drawing is limited to `region` (client
// coordinates) and to the part of the client area that is visible.
HDC ContextFor(const Window& w, const std::vector<ScreenRect>& region) {
    gdi::DeviceContextSpec spec;
    spec.window = w.hwnd;
    ClientOrigin(w, spec.originX, spec.originY);
    UpdateRegion wanted;
    for (const ScreenRect& r : region)
        wanted.add(
            ScreenRect{r.left + spec.originX, r.top + spec.originY, r.right + spec.originX, r.bottom + spec.originY});
    wanted.intersect(VisibleRegion(w, false));
    spec.clip = wanted.rects();
    return gdi::CreateDeviceContext(spec);
}

// The window's rectangle on the screen and what its ancestors and the
// windows above it leave of it; the siblings above are cut only for a window
// that clips them.
UpdateRegion DrawableArea(const Window& w) {
    UpdateRegion area;
    if (!IsShown(w)) return area;
    area.add(WindowOnScreen(w));
    if (w.style & WS_CHILD) {
        const Window* parent = WindowOf(w.parent);
        if (!parent) return UpdateRegion{};
        UpdateRegion inParent = DrawableArea(*parent);
        inParent.intersect(ClientOnScreen(*parent));
        area.intersect(inParent);
        if (w.style & WS_CLIPSIBLINGS) {
            for (HWND sibling : parent->children) {
                if (sibling == w.hwnd) break;
                const Window* s = WindowOf(sibling);
                if (s && (s->style & WS_VISIBLE)) area.subtract(WindowOnScreen(*s));
            }
        }
        return area;
    }
    for (HWND above : State().topLevel) {
        if (above == w.hwnd) break;
        const Window* a = WindowOf(above);
        if (a && !(a->style & WS_CHILD) && IsShown(*a)) area.subtract(WindowOnScreen(*a));
    }
    return area;
}

// Adds `r` (client coordinates) to the window's update region and, where it
// does not clip its children, to theirs: the parent's painting covers them.
void InvalidateLocal(Window& w, const ScreenRect& local, bool erase, bool children) {
    ScreenRect r = Intersection(local, ClientRectOf(w));
    if (r.empty()) return;
    w.update.add(r);
    if (erase) w.eraseNeeded = true;
    if (trace::Trace* t = trace::Active()) t->invalidations.push_back(trace::InvalidationRecord{w.hwnd, r});
    if (!children && (w.style & WS_CLIPCHILDREN)) return;
    for (HWND hwnd : std::vector<HWND>(w.children)) {
        Window* c = WindowOf(hwnd);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        Frame f = FrameOf(*c);
        int dx = c->rect.left + f.left, dy = c->rect.top + f.top;
        InvalidateLocal(*c, ScreenRect{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy}, erase, children);
    }
}

}  // namespace

void InvalidateWhole(HWND hwnd, bool erase) {
    Window* w = WindowOf(hwnd);
    if (w) InvalidateLocal(*w, ClientRectOf(*w), erase, true);
}

UpdateRegion VisibleRegion(const Window& w, bool whole) {
    UpdateRegion region = DrawableArea(w);
    if (!whole) region.intersect(ClientOnScreen(w));
    if (w.style & WS_CLIPCHILDREN) {
        for (HWND hwnd : w.children) {
            const Window* c = WindowOf(hwnd);
            if (c && (c->style & WS_VISIBLE)) region.subtract(WindowOnScreen(*c));
        }
    }
    return region;
}

void Expose(const ScreenRect& area, HWND except) {
    if (area.empty()) return;
    UpdateRegion bare;
    bare.add(area);
    for (HWND hwnd : std::vector<HWND>(State().topLevel)) {
        Window* w = WindowOf(hwnd);
        if (!w || (w->style & WS_CHILD) || !IsShown(*w)) continue;
        const ScreenRect rect = WindowOnScreen(*w);
        bare.subtract(rect);
        if (hwnd == except || Intersection(area, rect).empty()) continue;
        MarkFrameDirty(hwnd);
        int x = 0, y = 0;
        ClientOrigin(*w, x, y);
        InvalidateLocal(*w, ScreenRect{area.left - x, area.top - y, area.right - x, area.bottom - y}, true, true);
    }
    // Where no window lies the desktop shows again.
    if (Backend* backend = TheBackend()) {
        for (const ScreenRect& r : bare.rects()) backend->screen().restoreDesktop(r);
    }
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" {

void WINAPI InvalidateRect(HWND hWnd, const RECT FAR* lpRect, BOOL bErase) {
    if (hWnd == 0) {
        // The whole screen: every window paints itself again.
        for (HWND h : std::vector<HWND>(State().topLevel)) InvalidateWhole(h, bErase != FALSE);
        return;
    }
    Window* w = WindowOf(hWnd);
    if (!w) return;
    InvalidateLocal(*w, lpRect ? FromRECT(*lpRect) : ClientRectOf(*w), bErase != FALSE, false);
}

void WINAPI ValidateRect(HWND hWnd, const RECT FAR* lpRect) {
    Window* w = WindowOf(hWnd);
    if (!w) return;
    if (lpRect)
        w->update.subtract(FromRECT(*lpRect));
    else
        w->update.clear();
    // With no pixels left the erase request goes too, or it would attach itself to the next
    // invalidation, even one that asked for no erase.
    if (w->update.empty()) w->eraseNeeded = false;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, RECT FAR* lpRect, BOOL bErase) {
    Window* w = WindowOf(hWnd);
    if (!w) {
        if (lpRect) *lpRect = RECT{};
        return FALSE;
    }
    // The window may have shrunk since the pixels were invalidated. Unlike BeginPaint, this call
    // leaves the remaining region in place.
    w->update.intersect(ClientRectOf(*w));
    bool any = !w->update.empty();
    if (lpRect) ToRECT(w->update.bounds(), lpRect);
    if (any && bErase && w->eraseNeeded) {
        // Cleared before the message goes out, so that a BeginPaint or GetUpdateRect inside the
        // handler does not erase again. The handler may also destroy the window, so w is not used
        // after the send.
        w->eraseNeeded = false;
        HDC dc = ContextFor(*w, w->update.rects());
        if (dc) {
            SendMessage(hWnd, WM_ERASEBKGND, dc, 0);
            gdi::DestroyDeviceContext(dc);
        }
    }
    return any ? TRUE : FALSE;
}

HDC WINAPI BeginPaint(HWND hWnd, PAINTSTRUCT FAR* lpPaint) {
    if (lpPaint == nullptr) return 0;
    // Zeroed before anything can fail: after an early return hdc is 0, and EndPaint then has
    // nothing to destroy.
    std::memset(lpPaint, 0, sizeof *lpPaint);
    Window* w = WindowOf(hWnd);
    if (!w) return 0;
    if (w->frameDirty) {
        PaintFrame(hWnd);
        // Painting the frame may run code that destroys the window, so the pointer is fetched
        // again.
        if ((w = WindowOf(hWnd)) == nullptr) return 0;
    }
    // The region is taken and the window validated at once: whatever is
    // invalidated while painting is painted the next time.
    w->update.intersect(ClientRectOf(*w));
    UpdateRegion region = w->update;
    bool erase = w->eraseNeeded;
    w->update.clear();
    w->eraseNeeded = false;
    HDC dc = ContextFor(*w, region.rects());
    if (!dc) return 0;
    lpPaint->hdc = dc;
    ToRECT(region.bounds(), &lpPaint->rcPaint);
    if (erase) {
        LRESULT erased = SendMessage(hWnd, WM_ERASEBKGND, dc, 0);
        // fErase tells the painter that the background still needs erasing.
        lpPaint->fErase = erased ? FALSE : TRUE;
    }
    return dc;
}

void WINAPI EndPaint(HWND, const PAINTSTRUCT FAR* lpPaint) {
    if (lpPaint && lpPaint->hdc) gdi::DestroyDeviceContext(lpPaint->hdc);
}

HDC WINAPI GetDC(HWND hWnd) {
    if (hWnd == 0) {
        // No window means the whole screen, with the origin left at its default; without a backend
        // the clip list stays empty.
        gdi::DeviceContextSpec spec;
        if (Backend* backend = TheBackend())
            spec.clip.push_back(ScreenRect{0, 0, backend->screen().width(), backend->screen().height()});
        return gdi::CreateDeviceContext(spec);
    }
    Window* w = WindowOf(hWnd);
    if (!w) return 0;
    return ContextFor(*w, {ClientRectOf(*w)});
}

HDC WINAPI GetWindowDC(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    if (!w) return 0;
    gdi::DeviceContextSpec spec;
    spec.window = hWnd;
    ScreenRect r = WindowOnScreen(*w);
    spec.originX = r.left;
    spec.originY = r.top;
    spec.clip = VisibleRegion(*w, true).rects();
    return gdi::CreateDeviceContext(spec);
}

int WINAPI ReleaseDC(HWND, HDC hDC) { return gdi::DestroyDeviceContext(hDC) ? 1 : 0; }

void WINAPI UpdateWindow(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    if (!w || !IsShown(*w)) return;
    // WM_PAINT is sent directly, past the queue, and only if pixels inside the client area remain.
    // A hidden window keeps its region untouched.
    w->update.intersect(ClientRectOf(*w));
    if (!w->update.empty()) SendMessage(hWnd, WM_PAINT, 0, 0);
}

}  // extern "C"
