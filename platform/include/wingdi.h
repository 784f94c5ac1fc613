/*
 * wingdi.h -- GDI: colours, device capabilities, logical palettes,
 * device-independent bitmaps and their transfer, stock objects and brushes.
 */
#ifndef SELVANE_WINGDI_H
#define SELVANE_WINGDI_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((WORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c) & 0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000UL | (WORD)(i)))

/* GetDeviceCaps */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

/* Palette entry flags */
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, FAR *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, FAR *LPLOGPALETTE;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, FAR *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, FAR *LPBITMAPINFO;

#define BI_RGB 0L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

/* Stock objects */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15

/* Mapping modes */
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

int WINAPI GetDeviceCaps(HDC hDC, int nIndex);
HPALETTE WINAPI CreatePalette(const LOGPALETTE FAR *lpLogPalette);
BOOL WINAPI DeleteObject(HGDIOBJ hObject);
HGDIOBJ WINAPI GetStockObject(int nIndex);
HGDIOBJ WINAPI SelectObject(HDC hDC, HGDIOBJ hObject);
HBRUSH WINAPI CreateSolidBrush(COLORREF crColor);
HPALETTE WINAPI SelectPalette(HDC hDC, HPALETTE hPalette, BOOL bForceBackground);
UINT WINAPI RealizePalette(HDC hDC);
void WINAPI AnimatePalette(HPALETTE hPalette, UINT uStartIndex, UINT uEntries, const PALETTEENTRY FAR *lppe);
UINT WINAPI SetPaletteEntries(HPALETTE hPalette, UINT uStart, UINT cEntries, const PALETTEENTRY FAR *lppe);
UINT WINAPI GetPaletteEntries(HPALETTE hPalette, UINT uStart, UINT cEntries, PALETTEENTRY FAR *lppe);
UINT WINAPI GetSystemPaletteEntries(HDC hDC, UINT uStart, UINT cEntries, PALETTEENTRY FAR *lppe);
int WINAPI SetMapMode(HDC hDC, int nMapMode);
/* Transfers scan lines uStartScan .. uStartScan + cScanLines - 1 of a
 * bottom-up 8-bit device-independent bitmap; lpvBits points to the first of
 * them. Inside BeginPaint the transfer is clipped to the region being
 * painted. Returns the number of scan lines given. */
int WINAPI SetDIBitsToDevice(HDC hDC, int xDest, int yDest, int nWidth, int nHeight, int xSrc, int ySrc,
                             UINT uStartScan, UINT cScanLines, const void FAR *lpvBits,
                             const BITMAPINFO FAR *lpbmi, UINT fuColorUse);

#ifdef __cplusplus
}
#endif

#endif /* SELVANE_WINGDI_H */
