/*
 * winbase.h -- KERNEL: the program's entry, memory blocks, profile (INI)
 * files, the Windows directory, the module's resources and strings, and
 * files: their attributes, files by handle, renaming, deleting and finding
 * them.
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
int WINAPI GetPrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpDefault, LPSTR lpReturned, int nSize,
                                   LPCSTR lpFileName);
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

/* The code of the last failure of the calling thread: set by the file
 * functions below when they fail (and by CreateFile when it succeeds). */
DWORD WINAPI GetLastError(void);
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_GEN_FAILURE 31
#define ERROR_SHARING_VIOLATION 32
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112
#define ERROR_ALREADY_EXISTS 183
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_PIPE_NOT_CONNECTED 233

/* File attributes: -1 when nothing of that name exists. A symbolic link is
 * followed. */
DWORD WINAPI GetFileAttributes(LPCSTR lpFileName);
#define INVALID_FILE_ATTRIBUTES ((DWORD)0xFFFFFFFF)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400 /* a symbolic link */

/* Files by handle. A handle here is a file of the disk or a device, FIFO
 * or socket that a name leads to; INVALID_HANDLE_VALUE on failure.
 *
 * CreateFile opens with GENERIC_READ, GENERIC_WRITE or both, and never
 * waits: a FIFO without a writer opens at once, one without a reader does
 * not open for writing (ERROR_PIPE_NOT_CONNECTED). A directory does not
 * open (ERROR_ACCESS_DENIED). Of the dispositions there are CREATE_NEW,
 * which makes a new file and fails (ERROR_FILE_EXISTS) when anything has
 * the name, a symbolic link too, and OPEN_EXISTING, which opens what is
 * there without changing it. A new file is FILE_ATTRIBUTE_READONLY or
 * normal as dwFlagsAndAttributes asks; from hTemplateFile, a handle open
 * for reading or 0, it takes the right to run it (the template's run bits
 * wherever the new file may be read), which a program needs on this
 * system, and nothing else.
 *
 * Sharing is kept in part: a handle whose share mode lacks FILE_SHARE_READ
 * has the file to itself. While it is open no other handle of the file is
 * opened, and it is not opened while another is (ERROR_SHARING_VIOLATION),
 * across processes too; it goes when its process does. Other share modes
 * are not enforced, nor is sharing by DeleteFile and MoveFileEx.
 *
 * ReadFile and WriteFile move all the bytes asked for, or fewer when the
 * file ends (ReadFile, TRUE) or the disk is full (WriteFile, FALSE with
 * ERROR_DISK_FULL); lpOverlapped is NULL. FlushFileBuffers writes what was
 * written out to the disk. GetFileType tells a file of the disk (a regular
 * file) from a device and a FIFO or socket. */
typedef struct _SECURITY_ATTRIBUTES FAR *LPSECURITY_ATTRIBUTES; /* always NULL here */
typedef struct _OVERLAPPED FAR *LPOVERLAPPED;                   /* always NULL here */
#define INVALID_HANDLE_VALUE ((HANDLE)-1)
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define OPEN_EXISTING 3
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
HANDLE WINAPI CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                         LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                         DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);
DWORD WINAPI GetFileType(HANDLE hFile);
BOOL WINAPI CloseHandle(HANDLE hObject);

/* DeleteFile removes a file's name (a symbolic link itself, never what it
 * leads to; not a directory). MoveFileEx renames a file in one step, on
 * one file system (else ERROR_NOT_SAME_DEVICE): with
 * MOVEFILE_REPLACE_EXISTING over a file of the new name (never a
 * directory), which is there, old or new, at every moment; without it, it
 * fails (ERROR_ALREADY_EXISTS) when the name is taken. MOVEFILE_WRITE_THROUGH
 * returns once the rename is on the disk. */
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008
BOOL WINAPI DeleteFile(LPCSTR lpFileName);
BOOL WINAPI MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);

/* The names of a directory that match a pattern: the directory's path, a
 * separator and a name in which * stands for any characters and ? for one,
 * matched ignoring case (no separator or wildcard in the directory). The
 * attributes are those of GetFileAttributes, for a symbolic link with
 * FILE_ATTRIBUTE_REPARSE_POINT; times count 100 ns from 1601.
 * FindFirstFile gives the first name, or INVALID_HANDLE_VALUE with
 * ERROR_FILE_NOT_FOUND when none matches; FindNextFile the next, or FALSE
 * with ERROR_NO_MORE_FILES. */
#define MAX_PATH 260
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;
typedef struct _WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATA, FAR *LPWIN32_FIND_DATA;
HANDLE WINAPI FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData);
BOOL WINAPI FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);

#ifdef __cplusplus
}
#endif

#endif /* SELVANE_WINBASE_H */
