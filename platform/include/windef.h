/*
 * windef.h -- the basic types of our small Windows: the integer types with
 * the widths of the 16-bit platform, handles, rectangles and points, and the
 * macros that pack two values into one and take them apart again.
 *
 * Handles, UINT and WPARAM are 16 bits, LONG and LRESULT 32 bits. LPARAM is
 * wide enough for a pointer, so a pointer to a creation record or a packing
 * such as MAKELONG(x, y) both fit. Calling-convention words (FAR, PASCAL,
 * CALLBACK, ...) are kept so that the programs read as they would on the
 * original platform; here they are empty.
 */
#ifndef SELVANE_WINDEF_H
#define SELVANE_WINDEF_H

#include <stddef.h>
#include <stdint.h>

#define FAR
#define NEAR
#define PASCAL
#define CDECL
#define WINAPI
#define CALLBACK
#define _export
#define _huge
#define huge
#define EXPORT

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t BOOL;
typedef uint16_t UINT;
typedef int32_t LONG;
typedef char CHAR;
typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef int32_t LRESULT;
typedef uint16_t ATOM;
typedef DWORD COLORREF;

typedef char FAR *LPSTR;
typedef const char FAR *LPCSTR;
typedef void FAR *LPVOID;
typedef const void FAR *LPCVOID;
typedef BYTE FAR *LPBYTE;
typedef WORD FAR *LPWORD;
typedef DWORD FAR *LPDWORD;
typedef BYTE _huge *HPBYTE;

#define TRUE 1
#define FALSE 0

/* Handles: 16-bit values, 0 for none. */
typedef uint16_t HANDLE;
typedef HANDLE HWND;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HTASK;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPALETTE;
typedef HANDLE HBRUSH;
typedef HANDLE HPEN;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HRGN;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HMENU;
typedef HANDLE HRSRC;

#define MAKELONG(lo, hi) ((LONG)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)MAKELONG(lo, hi))
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)(BYTE)(hi)) << 8)))
/* clang-format takes (l) and (w) here for casts, and the & after them for
 * an address. */
/* clang-format off */
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
/* clang-format on */
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))

typedef struct tagRECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
} RECT, FAR *LPRECT;
typedef const RECT FAR *LPCRECT;

typedef struct tagPOINT {
    int16_t x;
    int16_t y;
} POINT, FAR *LPPOINT;

typedef struct tagSIZE {
    int16_t cx;
    int16_t cy;
} SIZE;

#ifdef __cplusplus
extern "C" {
#endif

/* The address of an exported procedure, as KERNEL hands it out. */
typedef intptr_t(CALLBACK *FARPROC)();

#ifdef __cplusplus
}
#endif

#endif /* SELVANE_WINDEF_H */
