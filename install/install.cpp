/*
 * install.cpp -- the Selvane installer. One dialog offers to install the
 * screen saver; "Continue" copies selvane.scr from the current directory
 * into the Windows directory, asking first when a copy is there already,
 * and a message box tells how it went. Nothing else is touched: the saver
 * writes its own settings when it first runs.
 *
 * The copy never leaves a broken saver behind, nor anything else. It goes
 * to a temporary file of its own beside the destination: a new file, of a
 * name that no other file has, that this installer alone holds open while
 * it writes it out to the disk and renames it over the destination. A copy
 * that fails part way (a full disk, a read error) is thrown away and the
 * old copy stays as it was. An installer that was killed cannot throw its
 * file away: the next one does, since no one holds it any longer.
 */
#include <windows.h>
#include <windowsx.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "resource.h"

/* The program-wide text buffer, and the buffers of CopySaverFile. */
#define TEXT_BUFFER_SIZE 256
#define PATH_BUFFER_SIZE 256
#define COPY_BUFFER_SIZE 256

/* The system's path separator, which ends the directory before a name. */
#ifdef _WIN32
#define PATH_SEPARATOR '\\'
#else
#define PATH_SEPARATOR '/'
#endif

/* Where a program may be run only by leave of the file itself, the copy
 * takes that leave from the saver, its template. Windows needs none (the
 * name says it), and would take the saver's read-only attribute too. */
#define NO_TEMPLATE ((HANDLE)0)
#ifdef _WIN32
#define RUN_TEMPLATE(hSource) NO_TEMPLATE
#else
#define RUN_TEMPLATE(hSource) (hSource)
#endif

/* The overwrite question puts 36 characters around the destination path and
 * must fit the text buffer as well, so that is the longest path there is. */
#define QUESTION_EXTRA 36
#define MAX_DESTINATION_PATH (TEXT_BUFFER_SIZE - 1 - QUESTION_EXTRA)

/* The results of CopySaverFile. */
#define COPY_DONE 0
#define COPY_DECLINED (-1)
#define COPY_NO_DESTINATION 3 /* the destination could not be written */
#define COPY_NO_SOURCE 4      /* the source could not be read */

/* The dialog and the message boxes stand alone. */
#define NO_OWNER ((HWND)0)

/* The dialog's results. */
#define RESULT_FAILED 0
#define RESULT_DONE 1
#define RESULT_CANCELLED 1

/* A temporary file is named TEMPORARY_PREFIX, eight hexadecimal digits and
 * TEMPORARY_SUFFIX, a name that only an installer gives; it fits wherever
 * the destination does. So many numbers are tried for a name that no file
 * has. */
#define TEMPORARY_PREFIX "~selvane-install-"
#define TEMPORARY_DIGITS 8
#define TEMPORARY_SUFFIX ".tmp"
#define TEMPORARY_ATTEMPTS 100

static const char szTitle[] = "Selvane Installation";
static const char szNoWindowsDirectory[] = "Installation failed (1)";
static const char szDirectoryTooLong[] = "Installation failed (2)";
static const char szFailedFormat[] = "Installation failed (%d)";
static const char szInterrupted[] = "Installation interrupted";
static const char szInstalled[] = "Selvane screen saver was successfully installed";
static const char szOverwriteFormat[] = "The file %s already exists.\nOverwrite?";
static const char szJoinFormat[] = "%s%s";
static const char szSaverFile[] = "selvane.scr";
static const char szTemporaryPattern[] = TEMPORARY_PREFIX "*" TEMPORARY_SUFFIX;
static const char szTemporaryFormat[] = "%s" TEMPORARY_PREFIX "%08lX" TEMPORARY_SUFFIX;

/* What --help says of the program, beside the platform's options: no
 * arguments of its own (the first line), then what it does. */
extern "C" const char ProgramHelp[] =
    "\n"
    "The Selvane installer: copies selvane.scr from the current directory\n"
    "into the Windows directory, asking before it replaces a copy there.\n"
    "It takes no arguments.\n"
    "\n"
    "It ends with exit code 1 whatever happened: the outcome is the text of\n"
    "its last message box, which a headless run writes to standard error as\n"
    "\"message box: Selvane Installation: TEXT\" (\"Selvane screen saver was\n"
    "successfully installed\", \"Installation interrupted\", \"Installation\n"
    "failed (N)\"); Cancel shows none.\n";

static char szText[TEXT_BUFFER_SIZE];
static HINSTANCE hInst;

BOOL CALLBACK InstallDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

/* Whether the directory, with the separator it may still need and the
 * file name, makes a destination path that the buffers can hold. */
static BOOL DestinationFits(LPCSTR lpszDir, LPCSTR lpszFile)
{
    size_t length = strlen(lpszDir) + strlen(lpszFile);
    if (lpszDir[0] == '\0' || lpszDir[strlen(lpszDir) - 1] != PATH_SEPARATOR)
        length++;
    return length <= MAX_DESTINATION_PATH;
}

/* Joins the directory and a file name into a path buffer; FALSE when the
 * path would not fit. */
static BOOL JoinPath(LPSTR lpszPath, size_t size, LPCSTR lpszDir, LPCSTR lpszFile)
{
    int length = snprintf(lpszPath, size, szJoinFormat, lpszDir, lpszFile);
    return length >= 0 && (size_t)length < size;
}

/* Asks before an existing copy is overwritten; FALSE when the user declines. */
static BOOL MayOverwrite(LPCSTR lpszDest)
{
    MessageBeep(MB_ICONASTERISK);
    /* A question that does not fit is not asked: nothing is overwritten. */
    int length = snprintf(szText, sizeof szText, szOverwriteFormat, lpszDest);
    if (length < 0 || (size_t)length >= sizeof szText)
        return FALSE;
    return MessageBox(NO_OWNER, szText, szTitle, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

/* Opens a file that is there, for reading or writing, without changing it
 * and without waiting on it; INVALID_HANDLE_VALUE when it is not a file of
 * the disk (a FIFO or a device writes or reads for ever). */
static HANDLE OpenDiskFile(LPCSTR lpszPath, DWORD dwAccess)
{
    HANDLE hFile = CreateFile(lpszPath, dwAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NO_TEMPLATE);
    if (hFile != INVALID_HANDLE_VALUE && GetFileType(hFile) != FILE_TYPE_DISK) {
        CloseHandle(hFile);
        hFile = INVALID_HANDLE_VALUE;
    }
    return hFile;
}

/* Whether the destination is absent, or a file that could be opened for
 * writing, asked without changing it: a read-only file, a directory, a
 * FIFO or a device cannot. */
static BOOL DestinationWritable(LPCSTR lpszDest)
{
    DWORD attributes = GetFileAttributes(lpszDest);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    HANDLE hFile = OpenDiskFile(lpszDest, GENERIC_WRITE);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(hFile);
    return TRUE;
}

/* Whether a name is one that an installer gives its temporary file. */
static BOOL IsTemporaryName(LPCSTR lpszName)
{
    size_t prefix = strlen(TEMPORARY_PREFIX);
    size_t i;

    if (strlen(lpszName) != prefix + TEMPORARY_DIGITS + strlen(TEMPORARY_SUFFIX) ||
        strncmp(lpszName, TEMPORARY_PREFIX, prefix) != 0 ||
        strcmp(lpszName + prefix + TEMPORARY_DIGITS, TEMPORARY_SUFFIX) != 0)
        return FALSE;
    for (i = prefix; i < prefix + TEMPORARY_DIGITS; i++) {
        if (!((lpszName[i] >= '0' && lpszName[i] <= '9') || (lpszName[i] >= 'A' && lpszName[i] <= 'F')))
            return FALSE;
    }
    return TRUE;
}

/* Removes the temporary files that installers left in the directory when
 * they were killed. A running installer holds its own file open for
 * itself alone, so a file that opens so is no one's any longer; anything
 * but a file of the disk under such a name is not an installer's. */
static void RemoveLeftovers(LPCSTR lpszDir)
{
    char szPattern[PATH_BUFFER_SIZE];
    char szLeftover[PATH_BUFFER_SIZE];
    WIN32_FIND_DATA found;
    HANDLE hFind;
    HANDLE hLeftover;

    if (!JoinPath(szPattern, sizeof szPattern, lpszDir, szTemporaryPattern))
        return;
    hFind = FindFirstFile(szPattern, &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!IsTemporaryName(found.cFileName) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            !JoinPath(szLeftover, sizeof szLeftover, lpszDir, found.cFileName))
            continue;
        hLeftover = CreateFile(szLeftover, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NO_TEMPLATE);
        if (hLeftover == INVALID_HANDLE_VALUE)
            continue;
        if (GetFileType(hLeftover) == FILE_TYPE_DISK)
            DeleteFile(szLeftover);
        CloseHandle(hLeftover);
    } while (FindNextFile(hFind, &found));
    FindClose(hFind);
}

/* Makes the temporary file in the directory, a new one of a name no file
 * has, and opens it for this installer alone (but for the rename and the
 * removal of its own file); its path goes into lpszTemporary. */
static HANDLE CreateTemporaryFile(LPCSTR lpszDir, LPSTR lpszTemporary, size_t size, HANDLE hTemplate)
{
    DWORD number = GetTickCount();
    HANDLE hFile;
    int attempt;
    int length;

    for (attempt = 0; attempt < TEMPORARY_ATTEMPTS; attempt++) {
        /* Installers started together try different numbers after the
         * first. */
        number = number * 1103515245u + 12345u;
        length = snprintf(lpszTemporary, size, szTemporaryFormat, lpszDir, (unsigned long)number);
        if (length < 0 || (size_t)length >= size)
            return INVALID_HANDLE_VALUE;
        hFile = CreateFile(lpszTemporary, GENERIC_WRITE, FILE_SHARE_DELETE, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           hTemplate);
        if (hFile != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return hFile;
    }
    return INVALID_HANDLE_VALUE;
}

/* Copies the source into the copy and writes it out to the disk; the
 * result of CopySaverFile for a failure, else COPY_DONE. */
static int16_t CopyFileData(HANDLE hSource, HANDLE hCopy)
{
    char buffer[COPY_BUFFER_SIZE];
    DWORD count;
    DWORD written;

    for (;;) {
        if (!ReadFile(hSource, buffer, sizeof buffer, &count, NULL))
            return COPY_NO_SOURCE;
        if (count == 0)
            break;
        if (!WriteFile(hCopy, buffer, count, &written, NULL) || written != count)
            return COPY_NO_DESTINATION;
    }
    if (!FlushFileBuffers(hCopy))
        return COPY_NO_DESTINATION;
    return COPY_DONE;
}

/* Copies the file, from the current directory, into the directory, which
 * is the writable text buffer holding it. 0 when copied, -1 when the user
 * declined to overwrite an existing copy, 3 when the destination could not
 * be written, 4 when the source could not be read. */
int16_t CopySaverFile(LPSTR lpszDir, LPCSTR lpszFile)
{
    char szDir[PATH_BUFFER_SIZE];
    char szDest[PATH_BUFFER_SIZE];
    char szTemporary[PATH_BUFFER_SIZE];
    HANDLE hSource;
    HANDLE hCopy;
    int16_t result;

    size_t length = strlen(lpszDir);
    if (length == 0)
        return COPY_NO_DESTINATION;
    if (lpszDir[length - 1] != PATH_SEPARATOR) {
        if (length + 1 >= TEXT_BUFFER_SIZE)
            return COPY_NO_DESTINATION;
        lpszDir[length] = PATH_SEPARATOR;
        lpszDir[length + 1] = '\0';
    }
    /* The question takes the text buffer: the directory is kept apart. */
    if (!JoinPath(szDest, sizeof szDest, lpszDir, lpszFile) || !JoinPath(szDir, sizeof szDir, lpszDir, ""))
        return COPY_NO_DESTINATION;

    RemoveLeftovers(szDir);
    if (GetFileAttributes(szDest) != INVALID_FILE_ATTRIBUTES && !MayOverwrite(szDest))
        return COPY_DECLINED;

    /* The source first: without it the old copy is left alone. */
    hSource = OpenDiskFile(lpszFile, GENERIC_READ);
    if (hSource == INVALID_HANDLE_VALUE)
        return COPY_NO_SOURCE;
    if (!DestinationWritable(szDest)) {
        CloseHandle(hSource);
        return COPY_NO_DESTINATION;
    }
    hCopy = CreateTemporaryFile(szDir, szTemporary, sizeof szTemporary, RUN_TEMPLATE(hSource));
    if (hCopy == INVALID_HANDLE_VALUE) {
        CloseHandle(hSource);
        return COPY_NO_DESTINATION;
    }

    SetCursor(LoadCursor(0, IDC_WAIT));
    result = CopyFileData(hSource, hCopy);
    CloseHandle(hSource);
    /* The rename replaces the old copy in one step. The file is still held
     * meanwhile, so no other installer takes it for one left behind. */
    if (result == COPY_DONE && !MoveFileEx(szTemporary, szDest, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        result = COPY_NO_DESTINATION;
    if (result != COPY_DONE)
        DeleteFile(szTemporary);
    CloseHandle(hCopy);
    return result;
}

/* A failure: a beep and the text, and the dialog ends. */
static void FailInstall(HWND hDlg, LPCSTR lpszText)
{
    MessageBeep(MB_ICONASTERISK);
    MessageBox(NO_OWNER, lpszText, szTitle, MB_OK | MB_ICONEXCLAMATION);
    EndDialog(hDlg, RESULT_FAILED);
}

static void Install_OnContinue(HWND hDlg)
{
    UINT n = GetWindowsDirectory(szText, sizeof szText);
    if (n == 0) {
        FailInstall(hDlg, szNoWindowsDirectory);
        return;
    }
    if (n > TEXT_BUFFER_SIZE || !DestinationFits(szText, szSaverFile)) {
        FailInstall(hDlg, szDirectoryTooLong);
        return;
    }
    int16_t code = CopySaverFile(szText, szSaverFile);
    if (code > 0) {
        snprintf(szText, sizeof szText, szFailedFormat, code);
        FailInstall(hDlg, szText);
    } else if (code < 0) {
        FailInstall(hDlg, szInterrupted);
    } else {
        MessageBox(NO_OWNER, szInstalled, szTitle, MB_OK | MB_ICONINFORMATION);
        EndDialog(hDlg, RESULT_DONE);
    }
}

/* Sets the title and puts the dialog in the middle of the screen. */
static BOOL Install_OnInitDialog(HWND hDlg, HWND hwndFocus, LPARAM lParam)
{
    (void)hwndFocus;
    (void)lParam;
    RECT rc;
    SetWindowText(hDlg, szTitle);
    GetWindowRect(hDlg, &rc);
    int16_t w = (int16_t)(rc.right - rc.left);
    int16_t h = (int16_t)(rc.bottom - rc.top);
    int16_t x = (int16_t)((int16_t)(GetSystemMetrics(SM_CXSCREEN) - w) / 2);
    int16_t y = (int16_t)((int16_t)(GetSystemMetrics(SM_CYSCREEN) - h) / 2);
    MoveWindow(hDlg, x, y, w, h, TRUE);
    return TRUE;
}

static void Install_OnCommand(HWND hDlg, int id, HWND hwndCtl, UINT codeNotify)
{
    (void)hwndCtl;
    (void)codeNotify;
    switch (id) {
    case IDC_CONTINUE:
        Install_OnContinue(hDlg);
        break;
    case IDC_CANCEL:
        EndDialog(hDlg, RESULT_CANCELLED);
        break;
    }
}

BOOL CALLBACK InstallDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
        HANDLE_MSG(hDlg, WM_INITDIALOG, Install_OnInitDialog);
        HANDLE_MSG(hDlg, WM_COMMAND, Install_OnCommand);
    }
    return FALSE;
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nCmdShow;
    hInst = hInstance;
    /* Through void (*)(void), the one cast between function types that
     * says it is meant. */
    FARPROC lpProc = MakeProcInstance((FARPROC)(void (*)(void))InstallDialogProc, hInst);
    DialogBox(hInst, MAKEINTRESOURCE(DLG_INSTALL), NO_OWNER, (DLGPROC)(void (*)(void))lpProc);
    (void)FreeProcInstance(lpProc);
    return 1;
}
