// Fonts (to come: the faces and their glyphs).
#include "gdi/font.h"

#include <cstring>

namespace platform::gdi {

LOGFONT StockFontRequest(int stockIndex) {
    LOGFONT lf{};
    (void)stockIndex;
    std::strcpy(lf.lfFaceName, "System");
    lf.lfWeight = FW_BOLD;
    return lf;
}

}  // namespace platform::gdi

extern "C" {
HFONT WINAPI CreateFont(int, int, int, int, int, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, LPCSTR) { return 0; }
HFONT WINAPI CreateFontIndirect(const LOGFONT FAR*) { return 0; }
BOOL WINAPI GetTextMetrics(HDC, TEXTMETRIC FAR*) { return FALSE; }
int WINAPI GetTextFace(HDC, int, LPSTR) { return 0; }
DWORD WINAPI GetTextExtent(HDC, LPCSTR, int) { return 0; }
BOOL WINAPI GetTextExtentPoint(HDC, LPCSTR, int, SIZE FAR*) { return FALSE; }
BOOL WINAPI TextOut(HDC, int, int, LPCSTR, int) { return FALSE; }
BOOL WINAPI ExtTextOut(HDC, int, int, UINT, const RECT FAR*, LPCSTR, UINT, int FAR*) { return FALSE; }
COLORREF WINAPI SetTextColor(HDC, COLORREF) { return 0; }
COLORREF WINAPI GetTextColor(HDC) { return 0; }
COLORREF WINAPI SetBkColor(HDC, COLORREF) { return 0; }
COLORREF WINAPI GetBkColor(HDC) { return 0; }
int WINAPI SetBkMode(HDC, int) { return 0; }
int WINAPI GetBkMode(HDC) { return 0; }
UINT WINAPI SetTextAlign(HDC, UINT) { return 0; }
UINT WINAPI GetTextAlign(HDC) { return 0; }
HPEN WINAPI CreatePen(int, int, COLORREF) { return 0; }
HPEN WINAPI CreatePenIndirect(const LOGPEN FAR*) { return 0; }
DWORD WINAPI MoveTo(HDC, int, int) { return 0; }
BOOL WINAPI MoveToEx(HDC, int, int, POINT FAR*) { return FALSE; }
DWORD WINAPI GetCurrentPosition(HDC) { return 0; }
BOOL WINAPI LineTo(HDC, int, int) { return FALSE; }
BOOL WINAPI Rectangle(HDC, int, int, int, int) { return FALSE; }
BOOL WINAPI PatBlt(HDC, int, int, int, int, DWORD) { return FALSE; }
COLORREF WINAPI SetPixel(HDC, int, int, COLORREF) { return 0; }
int WINAPI FrameRect(HDC, const RECT FAR*, HBRUSH) { return 0; }
void WINAPI InvertRect(HDC, const RECT FAR*) {}
void WINAPI DrawFocusRect(HDC, const RECT FAR*) {}
}
