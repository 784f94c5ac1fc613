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
// coordinates) and to the part of the client area that is on the screen.
HDC ContextFor(const Window& w, const std::vector<ScreenRect>& region) {
    // Each rectangle is moved from client to screen coordinates, then cut to the visible part:
    // with the origin at (100, 50), {0, 0, 20, 10} becomes {100, 50, 120, 60}. A window that is
    // not shown still gets a context, with an empty clip list. Whoever receives the context has to
    // destroy it.
    gdi::DeviceContextSpec spec;
    spec.window = w.hwnd;
    ClientOrigin(w, spec.originX, spec.originY);
    if (IsShown(w)) {
        ScreenRect visible = ClientOnScreen(w);
        for (const ScreenRect& r : region) {
            ScreenRect onScreen{r.left + spec.originX, r.top + spec.originY, r.right + spec.originX,
                                r.bottom + spec.originY};
            ScreenRect part = Intersection(onScreen, visible);
            if (!part.empty()) spec.clip.push_back(part);
        }
    }
    return gdi::CreateDeviceContext(spec);
}

void Record(HWND hwnd, const ScreenRect& r) {
    if (trace::Trace* t = trace::Active()) t->invalidations.push_back(trace::InvalidationRecord{hwnd, r});
}

}  // namespace

void InvalidateWhole(HWND hwnd, bool erase) {
    InvalidateRect(hwnd, nullptr, erase ? TRUE : FALSE);
    Window* w = WindowOf(hwnd);
    if (!w) return;
    // The walk runs over a copy, so a change to the child list cannot upset it. A child without
    // WS_VISIBLE is skipped together with everything below it.
    for (HWND child : std::vector<HWND>(w->children)) {
        Window* c = WindowOf(child);
        if (c && (c->style & WS_VISIBLE)) InvalidateWhole(child, erase);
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
    ScreenRect client = ClientRectOf(*w);
    // A null rectangle means the whole client area. Others are cut to it: in a 100 by 80 client,
    // {90, 70, 120, 90} adds {90, 70, 100, 80}, and one wholly outside adds and records nothing.
    ScreenRect r = Intersection(lpRect ? FromRECT(*lpRect) : client, client);
    if (r.empty()) return;
    w->update.add(r);
    // The flag only accumulates: a later call without bErase does not withdraw an erase already
    // asked for.
    if (bErase) w->eraseNeeded = true;
    Record(hWnd, r);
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
    // The origin is the window's own corner, frame included, not that of its client area.
    ScreenRect r = WindowOnScreen(*w);
    spec.originX = r.left;
    spec.originY = r.top;
    if (IsShown(*w)) {
        if (w->style & WS_CHILD) {
            if (Window* parent = WindowOf(w->parent)) r = Intersection(r, ClientOnScreen(*parent));
        }
        if (!r.empty()) spec.clip.push_back(r);
    }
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
