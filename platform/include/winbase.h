/*
 * winbase.h -- KERNEL: the program's entry, memory blocks, profile (INI)
 * files, the Windows directory, the module's resources and strings, file
 * attributes and files by handle.
 */
#ifndef SELVANE_WINBASE_H
#define SELVANE_WINBASE_H

#include <windef.h>

/* An integer resource identifier travels in the place of a name. */
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)

#ifdef __cplusplus
extern "C" {
#endif

/* The program's entry, called by the platform's start-up. */
int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

/* Every block is zero-initialised and never moves; a global block may be far
 * larger than 64 KiB and is addressed with 32-bit offsets from its base. */
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, DWORD dwBytes);
void FAR *WINAPI GlobalLock(HGLOBAL hMem);
BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem); /* 0 when freed, else the handle */
DWORD WINAPI GlobalSize(HGLOBAL hMem);

HLOCAL WINAPI LocalAlloc(UINT uFlags, UINT uBytes);
void NEAR *WINAPI LocalLock(HLOCAL hMem);
BOOL WINAPI LocalUnlock(HLOCAL hMem);
HLOCAL WINAPI LocalFree(HLOCAL hMem); /* 0 when freed, else the handle */
UINT WINAPI LocalSize(HLOCAL hMem);

/* Private-profile (INI) files. A bare file name is that file in the Windows
 * directory. Sections and keys match ignoring case; values are trimmed. */
int WINAPI GetPrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpDefault, LPSTR lpReturned,
                                   int nSize, LPCSTR lpFileName);
UINT WINAPI GetPrivateProfileInt(LPCSTR lpSection, LPCSTR lpKey, int nDefault, LPCSTR lpFileName);
BOOL WINAPI WritePrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpString, LPCSTR lpFileName);
/* The same on win.ini. */
int WINAPI GetProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpDefault, LPSTR lpReturned, int nSize);
UINT WINAPI GetProfileInt(LPCSTR lpSection, LPCSTR lpKey, int nDefault);
BOOL WINAPI WriteProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpString);

/* The length of the directory, 0 on failure, or the size needed (terminator
 * included) when the buffer is too small. */
UINT WINAPI GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);

/* Copies string uID of the module's string table, cut to the buffer and always
 * terminated; returns the number of characters copied (0 when absent). */
int WINAPI LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax);

FARPROC WINAPI MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance);
void WINAPI FreeProcInstance(FARPROC lpProc);

/* File attributes: -1 when nothing of that name exists. */
DWORD WINAPI GetFileAttributes(LPCSTR lpFileName);
#define INVALID_FILE_ATTRIBUTES ((DWORD)0xFFFFFFFF)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

/* Files by handle. _lopen opens an existing file (not a directory) for
 * reading, writing or both without changing it; _lcreat creates a file, or
 * empties an existing one, and opens it for reading and writing (attribute
 * 0 normal, 1 read-only). _lread and _lwrite return the bytes moved, fewer
 * than asked when the file ends or the disk is full, or HFILE_ERROR.
 * _lclose, like the close of DOS beneath the original, writes what was
 * written out to the disk before it lets the handle go; it returns 0, or
 * HFILE_ERROR when that fails. */
typedef int16_t HFILE;
#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite);
HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute);
UINT WINAPI _lread(HFILE hFile, void FAR *lpBuffer, UINT uBytes);
UINT WINAPI _lwrite(HFILE hFile, const void FAR *lpBuffer, UINT uBytes);
HFILE WINAPI _lclose(HFILE hFile);

#ifdef __cplusplus
}
#endif

#endif /* SELVANE_WINBASE_H */
