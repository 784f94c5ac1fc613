// Transfers of device-independent bitmaps to the screen: 8-bit, bottom-up,
// uncompressed, in bands of scan lines.
//
// The colours are worked out once per transfer, as a table from the 256
// possible pixel values to what the screen holds, and the rows are then
// converted through it, so the cost per pixel is one lookup (or a copy, when
// the table changes nothing).
#include <algorithm>
#include <array>
#include <cstring>

#include "gdi/colour_match.h"
#include "gdi/draw.h"
#include "gdi/objects.h"

using namespace platform;
using namespace platform::gdi;

namespace {

constexpr DWORD headerSize = sizeof(BITMAPINFOHEADER);  // 40
constexpr DWORD largestHeader = 124;                    // the version 5 header

bool BuildColourTable(const Screen& screen, const DeviceContext& dc, const BITMAPINFO& info, UINT use,
                      PixelTable& table) {
    const BITMAPINFOHEADER& h = info.bmiHeader;
    const uint8_t* colours = reinterpret_cast<const uint8_t*>(&info) + h.biSize;
    const DWORD count = h.biClrUsed == 0 ? 256 : std::min<DWORD>(h.biClrUsed, 256);

    if (use == DIB_PAL_COLORS) {
        const Palette* palette = FindPalette(dc.palette);
        if (!palette) palette = FindPalette(DefaultPalette());
        if (!palette) return false;
        for (DWORD v = 0; v < count; ++v) {
            uint16_t logical;
            std::memcpy(&logical, colours + 2 * v, sizeof logical);
            table.pixel[v] = PixelForPaletteEntry(screen, *palette, logical);
        }
    } else {
        for (DWORD v = 0; v < count; ++v) {
            RGBQUAD q;
            std::memcpy(&q, colours + 4 * v, sizeof q);
            table.pixel[v] = PixelForColour(screen, Rgb{q.rgbRed, q.rgbGreen, q.rgbBlue});
        }
    }
    // Values past a short colour table show as its first entry.
    for (DWORD v = count; v < 256; ++v) table.pixel[v] = table.pixel[0];

    table.prepare(screen.kind());
    return true;
}

bool ValidHeader(const BITMAPINFOHEADER& h) {
    return h.biSize >= headerSize && h.biSize <= largestHeader && h.biWidth > 0 && h.biHeight > 0 && h.biPlanes == 1 &&
           h.biBitCount == 8 && h.biCompression == BI_RGB;
}

}  // namespace

extern "C" {

int WINAPI SetDIBitsToDevice(HDC hDC, int xDest, int yDest, int nWidth, int nHeight, int xSrc, int ySrc,
                             UINT uStartScan, UINT cScanLines, const void FAR* lpvBits, const BITMAPINFO FAR* lpbmi,
                             UINT fuColorUse) {
    const DeviceContext* dc = FindDC(hDC);
    Screen* screen = TheScreen();
    if (!dc || !screen || !lpvBits || !lpbmi || !ValidHeader(lpbmi->bmiHeader)) return 0;
    if (fuColorUse != DIB_RGB_COLORS && fuColorUse != DIB_PAL_COLORS) return 0;
    const BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    const int64_t stride = (int64_t(h.biWidth) + 3) & ~int64_t(3);

    // Destination row (yDest + nHeight - 1 - k) shows scan line (ySrc + k),
    // and destination column (xDest + i) shows column (xSrc + i). Only scan
    // lines of the band given, and of the bitmap, are drawn.
    const int64_t bandFirst = uStartScan;
    const int64_t bandEnd = std::min<int64_t>(int64_t(uStartScan) + cScanLines, h.biHeight);
    const int64_t kFirst = std::max<int64_t>(0, bandFirst - ySrc);
    const int64_t kEnd = std::min<int64_t>(nHeight, bandEnd - ySrc);
    const int64_t iFirst = std::max<int64_t>(0, -int64_t(xSrc));
    const int64_t iEnd = std::min<int64_t>(nWidth, int64_t(h.biWidth) - xSrc);

    const int64_t x0 = int64_t(xDest) + dc->originX;                    // device column of i = 0
    const int64_t bottom = int64_t(yDest) + dc->originY + nHeight - 1;  // device row of k = 0

    const DeviceRect area = kFirst < kEnd && iFirst < iEnd
                                ? DeviceRect{x0 + iFirst, bottom - (kEnd - 1), x0 + iEnd, bottom - kFirst + 1}
                                : DeviceRect{};
    ScreenDrawing drawing(*screen, *dc, area, Pace::keep);
    if (!drawing.pieces().empty()) {
        PixelTable table;
        if (!BuildColourTable(*screen, *dc, *lpbmi, fuColorUse, table)) return 0;
        // The area's top row shows scan line ySrc + kEnd - 1; the rows
        // below it show the scan lines before.
        const uint8_t* topLeft = static_cast<const uint8_t*>(lpvBits) + (ySrc + kEnd - 1 - bandFirst) * stride +
                                 (xSrc + iFirst);
        drawing.mapRows(area, topLeft, -stride, table);
    }
    RecordTransfer(OnScreen(*screen, DeviceRect{int64_t(xDest) + dc->originX, int64_t(yDest) + dc->originY,
                                                int64_t(xDest) + dc->originX + std::max(nWidth, 0),
                                                int64_t(yDest) + dc->originY + std::max(nHeight, 0)}),
                   drawing.waited());
    return static_cast<int>(cScanLines);
}

}  // extern "C"
