/*
 * install.cpp -- the Selvane installer. One dialog offers to install the
 * screen saver; "Continue" copies selvane.scr from the current directory
 * into the Windows directory, asking first when a copy is there already,
 * and a message box tells how it went. Nothing else is touched: the saver
 * writes its own settings when it first runs.
 *
 * The copy never leaves a broken saver behind. It goes to a temporary file
 * beside the destination, which is written out to the disk and only then
 * renamed over the destination; a copy that fails part way (a full disk,
 * a read error) is thrown away and the old copy stays as it was.
 */
#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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

static const char szTitle[] = "Selvane Installation";
static const char szNoWindowsDirectory[] = "Installation failed (1)";
static const char szDirectoryTooLong[] = "Installation failed (2)";
static const char szFailedFormat[] = "Installation failed (%d)";
static const char szInterrupted[] = "Installation interrupted";
static const char szInstalled[] = "Selvane screen saver was successfully installed";
static const char szOverwriteFormat[] = "The file %s already exists.\nOverwrite?";
static const char szJoinFormat[] = "%s%s";
static const char szSaverFile[] = "selvane.scr";
/* The copy in the making, beside the destination; no longer than the name
 * of the saver, so that it fits wherever the destination does. */
static const char szTemporaryFile[] = "selvane.$$$";

/* What --help says of the program, beside the platform's options: no
 * arguments of its own (the first line), then what it does. */
extern "C" const char ProgramHelp[] =
    "\n"
    "The Selvane installer: copies selvane.scr from the current directory\n"
    "into the Windows directory, asking before it replaces a copy there.\n"
    "It takes no arguments.\n";

static char szText[TEXT_BUFFER_SIZE];
static HINSTANCE hInst;

BOOL CALLBACK InstallDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

/* Whether the directory, with the separator it may still need and the
 * file name, makes a destination path that the buffers can hold. */
static BOOL DestinationFits(LPCSTR lpszDir, LPCSTR lpszFile)
{
    size_t length = std::strlen(lpszDir) + std::strlen(lpszFile);
    if (lpszDir[0] == '\0' || lpszDir[std::strlen(lpszDir) - 1] != PATH_SEPARATOR) length++;
    return length <= MAX_DESTINATION_PATH;
}

/* Joins the directory and a file name into a path buffer; FALSE when the
 * path would not fit. */
static BOOL JoinPath(LPSTR lpszPath, size_t size, LPCSTR lpszDir, LPCSTR lpszFile)
{
    int length = std::snprintf(lpszPath, size, szJoinFormat, lpszDir, lpszFile);
    return length >= 0 && (size_t)length < size;
}

/* The copy can be run as the source could: it gets the source's run bits
 * wherever it can be read. */
static BOOL KeepRunBits(LPCSTR lpszSource, LPCSTR lpszCopy)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::perms source = fs::status(lpszSource, ec).permissions();
    if (ec) return FALSE;
    const fs::perms copy = fs::status(lpszCopy, ec).permissions();
    if (ec) return FALSE;
    fs::perms run = fs::perms::none;
    if ((source & copy & fs::perms::owner_read) != fs::perms::none) run |= source & fs::perms::owner_exec;
    if ((source & copy & fs::perms::group_read) != fs::perms::none) run |= source & fs::perms::group_exec;
    if ((source & copy & fs::perms::others_read) != fs::perms::none) run |= source & fs::perms::others_exec;
    if (run == fs::perms::none) return TRUE;
    fs::permissions(lpszCopy, run, fs::perm_options::add, ec);
    return !ec;
}

/* Asks before an existing copy is overwritten; FALSE when the user declines. */
static BOOL MayOverwrite(LPCSTR lpszDest)
{
    MessageBeep(MB_ICONASTERISK);
    /* A question that does not fit is not asked: nothing is overwritten. */
    int length = std::snprintf(szText, sizeof szText, szOverwriteFormat, lpszDest);
    if (length < 0 || (size_t)length >= sizeof szText) return FALSE;
    return MessageBox(NO_OWNER, szText, szTitle, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

/* Whether an existing destination could be opened for writing, asked
 * without changing it: a read-only file or a directory cannot. */
static BOOL DestinationWritable(LPCSTR lpszDest)
{
    DWORD attributes = GetFileAttributes(lpszDest);
    if (attributes == INVALID_FILE_ATTRIBUTES) return TRUE;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
    HFILE hFile = _lopen(lpszDest, OF_WRITE);
    if (hFile == HFILE_ERROR) return FALSE;
    _lclose(hFile);
    return TRUE;
}

/* Copies the source stream into the file, and writes the file out to the
 * disk; the result of CopySaverFile for a failure, else COPY_DONE. */
static int16_t CopyStream(FILE *source, HFILE hCopy)
{
    char buffer[COPY_BUFFER_SIZE];
    int16_t result = COPY_DONE;
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, source)) != 0) {
        if (_lwrite(hCopy, buffer, (UINT)count) != count) {
            result = COPY_NO_DESTINATION;
            break;
        }
    }
    if (result == COPY_DONE && std::ferror(source)) result = COPY_NO_SOURCE;
    if (_lclose(hCopy) != 0 && result == COPY_DONE) result = COPY_NO_DESTINATION;
    return result;
}

/* Copies the file, from the current directory, into the directory, which
 * is the writable text buffer holding it. 0 when copied, -1 when the user
 * declined to overwrite an existing copy, 3 when the destination could not
 * be written, 4 when the source could not be read. */
int16_t CopySaverFile(LPSTR lpszDir, LPCSTR lpszFile)
{
    char szDest[PATH_BUFFER_SIZE];
    char szTemporary[PATH_BUFFER_SIZE];

    size_t length = std::strlen(lpszDir);
    if (length == 0) return COPY_NO_DESTINATION;
    if (lpszDir[length - 1] != PATH_SEPARATOR) {
        if (length + 1 >= TEXT_BUFFER_SIZE) return COPY_NO_DESTINATION;
        lpszDir[length] = PATH_SEPARATOR;
        lpszDir[length + 1] = '\0';
    }
    if (!JoinPath(szDest, sizeof szDest, lpszDir, lpszFile) ||
        !JoinPath(szTemporary, sizeof szTemporary, lpszDir, szTemporaryFile))
        return COPY_NO_DESTINATION;

    if (GetFileAttributes(szDest) != INVALID_FILE_ATTRIBUTES && !MayOverwrite(szDest)) return COPY_DECLINED;

    /* The source first: without it the old copy is left alone. */
    DWORD sourceAttributes = GetFileAttributes(lpszFile);
    if (sourceAttributes != INVALID_FILE_ATTRIBUTES && (sourceAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return COPY_NO_SOURCE;
    FILE *source = std::fopen(lpszFile, "rb");
    if (source == NULL) return COPY_NO_SOURCE;

    if (!DestinationWritable(szDest)) {
        std::fclose(source);
        return COPY_NO_DESTINATION;
    }
    HFILE hCopy = _lcreat(szTemporary, 0);
    if (hCopy == HFILE_ERROR) {
        std::fclose(source);
        return COPY_NO_DESTINATION;
    }

    SetCursor(LoadCursor(0, IDC_WAIT));
    int16_t result = CopyStream(source, hCopy);
    std::fclose(source);

    if (result == COPY_DONE && !KeepRunBits(lpszFile, szTemporary)) result = COPY_NO_DESTINATION;
    /* A rename replaces the old copy in one step (std::rename of the C
     * library would not replace it on every system). */
    std::error_code ec;
    if (result == COPY_DONE) std::filesystem::rename(szTemporary, szDest, ec);
    if (result == COPY_DONE && ec) result = COPY_NO_DESTINATION;
    if (result != COPY_DONE) std::remove(szTemporary);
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
        std::snprintf(szText, sizeof szText, szFailedFormat, code);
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
