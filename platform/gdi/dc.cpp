// Device contexts: their life, the capabilities of the display they draw on,
// and their mapping mode.
#include "gdi/dc.h"

#include "gdi/objects.h"

namespace platform::gdi {

HDC CreateDeviceContext(const DeviceContextSpec& spec) {
    DeviceContext dc;
    dc.window = spec.window;
    dc.originX = spec.originX;
    dc.originY = spec.originY;
    dc.clip = spec.clip;
    // A context of the whole screen with no rectangles given may draw anywhere.
    if (spec.window == 0 && dc.clip.empty()) {
        if (Screen* screen = TheScreen()) dc.clip.push_back(ScreenRect{0, 0, screen->width(), screen->height()});
    }
    dc.palette = DefaultPalette();
    dc.brush = DefaultBrush();
    dc.pen = DefaultPen();
    dc.font = DefaultFont();
    return AddObject(std::move(dc));
}

bool DestroyDeviceContext(HDC dc) {
    if (!FindDC(dc)) return false;
    TheState().objects.erase(dc);
    return true;
}

HWND DeviceContextWindow(HDC dc) {
    const DeviceContext* context = FindDC(dc);
    return context ? context->window : 0;
}

}  // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

namespace {

constexpr int driverVersion = 0x030A;  // the display drivers of version 3.1
constexpr int technologyRasterDisplay = 1;
constexpr int pixelsPerInch = 96;

int CapabilityOf(const Screen& screen, int index) {
    const DisplayKind kind = screen.kind();
    const bool palette = kind == DisplayKind::palette256;
    switch (index) {
    case DRIVERVERSION: return driverVersion;
    case TECHNOLOGY: return technologyRasterDisplay;
    case HORZSIZE: return screen.width() * 254 / (pixelsPerInch * 10);  // millimetres
    case VERTSIZE: return screen.height() * 254 / (pixelsPerInch * 10);
    case HORZRES: return screen.width();
    case VERTRES: return screen.height();
    case LOGPIXELSX:
    case LOGPIXELSY: return pixelsPerInch;
    case BITSPIXEL: return palette ? 8 : kind == DisplayKind::colors16 ? 4 : 24;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;  // more than can be counted
    case NUMFONTS: return 0;
    case NUMCOLORS: return palette ? 20 : kind == DisplayKind::colors16 ? 16 : -1;
    case RASTERCAPS: return RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DIBTODEV | (palette ? RC_PALETTE : 0);
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 24 : 0;
    default: return 0;
    }
}

}  // namespace

extern "C" {

int WINAPI GetDeviceCaps(HDC hDC, int nIndex) {
    Screen* screen = TheScreen();
    if (!FindDC(hDC) || !screen) return 0;
    const auto& overrides = TheState().capabilityOverrides;
    if (auto it = overrides.find(nIndex); it != overrides.end()) return it->second;
    return CapabilityOf(*screen, nIndex);
}

// The mode is kept and reported, but drawing always takes one unit per pixel
// with y downwards (MM_TEXT), the only mode the programs draw in.
int WINAPI SetMapMode(HDC hDC, int nMapMode) {
    DeviceContext* dc = FindDC(hDC);
    if (!dc || nMapMode < MM_TEXT || nMapMode > MM_ANISOTROPIC) return 0;
    const int previous = dc->mapMode;
    dc->mapMode = nMapMode;
    return previous;
}

}  // extern "C"
