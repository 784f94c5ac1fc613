// The seam between USER and GDI: USER owns windows and their update regions,
// GDI owns device contexts, the objects selected into them and the screen.
// USER opens a device context for a window with the window's origin on the
// screen and the part of the screen it may draw on; GDI clips every drawing
// operation of that context to it.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "backend/screen.h"

namespace platform::gdi {

struct DeviceContextSpec {
    HWND window = 0;  // the window the context draws in (0: the whole screen)
    int originX = 0;  // screen position of the window's client origin
    int originY = 0;
    // The part of the screen that drawing may touch, in screen pixels, as
    // rectangles that do not overlap. Inside BeginPaint: the update region
    // within the client area; for GetDC: the client area.
    std::vector<ScreenRect> clip;
};

HDC CreateDeviceContext(const DeviceContextSpec& spec);
// Deselects the context's objects and frees it; false for an unknown handle.
bool DestroyDeviceContext(HDC dc);
// The window of a context, 0 when unknown.
HWND DeviceContextWindow(HDC dc);

// A solid brush of the system's own in `colour`, the one for that colour
// each time: like a stock object, DeleteObject leaves it and it lives until
// Reset. USER paints its system colours with it, and hands it out as the
// default answer to WM_CTLCOLOR, which its caller never deletes. 0 when the
// handle space is full.
HBRUSH SystemBrush(COLORREF colour);

// Every device context and GDI object freed; the screen's system palette
// back to its start (palette256: the twenty static colours, free entries
// black).
void Reset();

}  // namespace platform::gdi
