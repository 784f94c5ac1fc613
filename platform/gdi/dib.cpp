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

#include "backend/backend.h"
#include "gdi/colour_match.h"
#include "gdi/objects.h"
#include "gdi/screen_writes.h"
#include "kernel/trace.h"

using namespace platform;
using namespace platform::gdi;

namespace {

constexpr DWORD headerSize = sizeof(BITMAPINFOHEADER);  // 40
constexpr DWORD largestHeader = 124;                    // the version 5 header

// Where pixel values go on the screen: an index (palette256, colors16) or
// 0x00RRGGBB (truecolor).
struct ColourTable {
    std::array<uint32_t, 256> pixel{};
    std::array<uint8_t, 256> index{};  // the same, for index screens
    bool identity = false;             // index screens: every value stays itself
};

bool BuildColourTable(const Screen& screen, const DeviceContext& dc, const BITMAPINFO& info, UINT use,
                      ColourTable& table) {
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

    table.identity = screen.kind() != DisplayKind::truecolor;
    for (uint32_t v = 0; v < 256; ++v) {
        table.index[v] = static_cast<uint8_t>(table.pixel[v]);
        table.identity = table.identity && table.pixel[v] == v;
    }
    return true;
}

void ConvertRow(Screen& screen, int y, int left, int right, const uint8_t* source, const ColourTable& table) {
    const int n = right - left;
    if (screen.kind() == DisplayKind::truecolor) {
        uint32_t* out = screen.rgbRow(y) + left;
        for (int i = 0; i < n; ++i) out[i] = table.pixel[source[i]];
        return;
    }
    uint8_t* out = screen.indexRow(y) + left;
    if (table.identity) {
        std::memcpy(out, source, static_cast<size_t>(n));
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = table.index[source[i]];
}

bool ValidHeader(const BITMAPINFOHEADER& h) {
    return h.biSize >= headerSize && h.biSize <= largestHeader && h.biWidth > 0 && h.biHeight > 0 &&
           h.biPlanes == 1 && h.biBitCount == 8 && h.biCompression == BI_RGB;
}

}  // namespace

extern "C" {

int WINAPI SetDIBitsToDevice(HDC hDC, int xDest, int yDest, int nWidth, int nHeight, int xSrc, int ySrc,
                             UINT uStartScan, UINT cScanLines, const void FAR* lpvBits,
                             const BITMAPINFO FAR* lpbmi, UINT fuColorUse) {
    const DeviceContext* dc = FindDC(hDC);
    Screen* screen = CurrentScreen();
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

    const int64_t x0 = int64_t(xDest) + dc->originX;  // device column of i = 0
    const int64_t bottom = int64_t(yDest) + dc->originY + nHeight - 1;  // device row of k = 0

    std::vector<ScreenRect> pieces;
    if (kFirst < kEnd && iFirst < iEnd)
        pieces = VisiblePieces(*dc, *screen, DeviceRect{x0 + iFirst, bottom - (kEnd - 1), x0 + iEnd, bottom - kFirst + 1});

    ColourTable table;
    if (!pieces.empty() && !BuildColourTable(*screen, *dc, *lpbmi, fuColorUse, table)) return 0;

    const bool waited = KeepPace(*screen, pieces);
    const uint8_t* bits = static_cast<const uint8_t*>(lpvBits);
    for (const ScreenRect& piece : pieces) {
        for (int y = piece.top; y < piece.bottom; ++y) {
            const int64_t scan = ySrc + (bottom - y);
            const uint8_t* row = bits + (scan - bandFirst) * stride + (xSrc + (piece.left - x0));
            ConvertRow(*screen, y, piece.left, piece.right, row, table);
        }
    }
    MarkWritten(*screen, pieces);

    if (trace::Trace* t = trace::Active()) {
        const ScreenRect destination = OnScreen(
            *screen, DeviceRect{int64_t(xDest) + dc->originX, int64_t(yDest) + dc->originY,
                                int64_t(xDest) + dc->originX + std::max(nWidth, 0),
                                int64_t(yDest) + dc->originY + std::max(nHeight, 0)});
        t->transfers.push_back(trace::TransferRecord{destination, CurrentBackend().tickCount(), waited});
    }
    return static_cast<int>(cScanLines);
}

}  // extern "C"
