/*
 * wingdi.h -- GDI: colours, device capabilities, logical palettes,
 * device-independent bitmaps and their transfer, stock objects, brushes and
 * pens, lines and rectangles, fonts and text.
 */
#ifndef SELVANE_WINGDI_H
#define SELVANE_WINGDI_H

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((WORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
/* clang-format takes (c) for a cast, and the & after it for an address. */
/* clang-format off */
#define GetRValue(c) ((BYTE)((c) & 0xFF))
/* clang-format on */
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
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

/* Pens */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

/* Raster operations of PatBlt */
#define PATCOPY 0x00F00021L
#define PATINVERT 0x005A0049L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

/* Background modes */
#define TRANSPARENT 1
#define OPAQUE 2

/* Text alignment */
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

/* ExtTextOut */
#define ETO_GRAYED 0x0001
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

/* Fonts */
#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_ULTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2

#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

/* tmPitchAndFamily: set when the font is NOT of fixed pitch */
#define TMPF_FIXED_PITCH 0x01

typedef struct tagLOGFONT {
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
} LOGFONT, FAR *LPLOGFONT;

typedef struct tagTEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
} TEXTMETRIC, FAR *LPTEXTMETRIC;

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
                             UINT uStartScan, UINT cScanLines, const void FAR *lpvBits, const BITMAPINFO FAR *lpbmi,
                             UINT fuColorUse);

/* Pens, lines and rectangles. A line is drawn from the current position up
 * to, but not including, its end point, which becomes the current position.
 * Rectangle frames with the pen and fills the inside with the brush, right
 * and bottom exclusive. MoveTo returns the previous position: x in the low
 * word, y in the high word. */
HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF crColor);
DWORD WINAPI MoveTo(HDC hDC, int x, int y);
BOOL WINAPI MoveToEx(HDC hDC, int x, int y, POINT FAR *lpPoint);
DWORD WINAPI GetCurrentPosition(HDC hDC);
BOOL WINAPI LineTo(HDC hDC, int x, int y);
BOOL WINAPI Rectangle(HDC hDC, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect);
BOOL WINAPI PatBlt(HDC hDC, int x, int y, int nWidth, int nHeight, DWORD dwRop);

/* Fonts and text. A negative height asks for that character height (the
 * cell less its internal leading), a positive one for that cell height, 0
 * for the default size. GetTextExtent returns the width in the low word and
 * the height in the high word. */
HFONT WINAPI CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight, BYTE fbItalic,
                        BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet, BYTE fbOutputPrecision,
                        BYTE fbClipPrecision, BYTE fbQuality, BYTE fbPitchAndFamily, LPCSTR lpszFace);
HFONT WINAPI CreateFontIndirect(const LOGFONT FAR *lplf);
BOOL WINAPI GetTextMetrics(HDC hDC, TEXTMETRIC FAR *lptm);
int WINAPI GetTextFace(HDC hDC, int cbBuffer, LPSTR lpszFace);
DWORD WINAPI GetTextExtent(HDC hDC, LPCSTR lpszString, int cbString);
BOOL WINAPI GetTextExtentPoint(HDC hDC, LPCSTR lpszString, int cbString, SIZE FAR *lpSize);
BOOL WINAPI TextOut(HDC hDC, int nXStart, int nYStart, LPCSTR lpszString, int cbString);
BOOL WINAPI ExtTextOut(HDC hDC, int x, int y, UINT fuOptions, const RECT FAR *lprc, LPCSTR lpszString, UINT cbString,
                       int FAR *lpDx);
COLORREF WINAPI SetTextColor(HDC hDC, COLORREF crColor);
COLORREF WINAPI GetTextColor(HDC hDC);
COLORREF WINAPI SetBkColor(HDC hDC, COLORREF crColor);
int WINAPI SetBkMode(HDC hDC, int fnBkMode);
UINT WINAPI SetTextAlign(HDC hDC, UINT fMode);

#ifdef __cplusplus
}
#endif

#endif /* SELVANE_WINGDI_H */
