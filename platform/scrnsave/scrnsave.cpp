// The screen saver library: the process entry of a saver, its window class
// and full-screen window, and the default handling that ends it on input.
#include <scrnsave.h>

#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/desktop_host.h"
#include "backend/program_name.h"
#include "backend/run_kind.h"
#include "backend/scripted_run.h"
#include "kernel/profile_overrides.h"
#include "scrnsave/password.h"
#include "scrnsave/saver_rules.h"
#include "scrnsave/scrnsave_controls.h"
#include "scrnsave/single_copy.h"
#include "user/user_controls.h"

// The handles and text buffers are in buffers.cpp.

extern "C" const char ProgramHelp[] =
    "[/s | /c | /a]\n"
    "A screen saver.\n"
    "\n"
    "  /s, -s, s    run the screen saver\n"
    "  /c, -c, c    show its settings, owned by the active window\n"
    "  /a, -a, a    set, change or remove its password\n"
    "  (anything else shows its settings without an owner)\n";

namespace {

constexpr char SaverClassName[] = "WindowsScreenSaverClass";
// Where the lock goes when the run-time directory will not do.
constexpr char LockFallbackRoot[] = "/tmp";
// Tries at the lock while the copies that hold it in turn end.
constexpr int maxLockAttempts = 10;
// The exit code of a program whose screen cannot hold its settings
// dialog, or that is given a setting its section does not have: that of
// one given options that cannot be.
constexpr int BadScreenForDialog = 2;
constexpr int UnknownSetting = 2;

struct LibraryState {
    platform::scrnsave::MoveWatch mouse;
    bool closing = false;
    int lockFd = -1;
    std::string lockPath;
    bool holdingInput = false;
    bool unknownSetting = false;  // the settings dialog ended for one
} library;

using platform::ProgramName;

// A run that is turned away writes nothing of its screen (no snapshot, no
// exported picture): it never ran.
void DiscardCaptures() {
    if (platform::Backend* backend = platform::TheBackend())
        if (platform::ScriptedRun* script = backend->scriptedRun()) script->discardCaptures();
}

using platform::RunKind;

// A run that only shows (a daemon's window, a picture export, a monitor
// beside the primary's saver): it is a saver whatever its command line, the
// daemon (or the primary's saver) keeps the input and the lock, and each of
// the daemon's windows has a copy of its own.
bool ShowsOnly() {
    const RunKind kind = platform::TheRunKind();
    return kind == RunKind::hostWindow || kind == RunKind::pictures || kind == RunKind::follower;
}

platform::DesktopHost* Host() {
    platform::Backend* backend = platform::TheBackend();
    return backend ? backend->desktopHost() : nullptr;
}

// The Windows directory; when it cannot be had, the one that WINDIR names,
// so that such runs with different WINDIRs still do not meet.
std::string WindowsDirectoryPath() {
    UINT needed = GetWindowsDirectory(nullptr, 0);
    if (needed > 0) {
        std::vector<char> directory(needed + 1u);
        UINT length = GetWindowsDirectory(directory.data(), static_cast<UINT>(directory.size()));
        if (length > 0 && length < directory.size()) return std::string(directory.data(), length);
    }
    const char* named = std::getenv("WINDIR");
    return named ? named : "";
}

// No lock can be had: the copy runs rather than refuse, and says so.
bool RunWithoutLock(const std::string& why) {
    std::fprintf(stderr, "%s: %s; this copy runs without the single-copy lock\n", ProgramName(), why.c_str());
    return true;
}

// One saver at a time for a Windows directory and a kind of run: a lock on a
// file of the user's run-time directory, held for the life of the process,
// so that a second copy (another process) sees it. A headless run never
// meets a saver on the real screen: each has a screen of its own. False
// when another copy holds the lock; this copy has then said so.
bool TakeSingleCopyLock() {
    using namespace platform::scrnsave;
    const RunKind kind = platform::TheRunKind();
    const std::string windows = WindowsDirectoryPath();
    std::string why;
    std::optional<std::string> directory = LockDirectory(std::getenv("XDG_RUNTIME_DIR"), LockFallbackRoot, why);
    if (!directory) return RunWithoutLock("no safe place for the lock (" + why + ")");
    const std::string path = *directory + "/" + LockFileName(windows, kind);
    for (int attempt = 0; attempt < maxLockAttempts; attempt++) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return RunWithoutLock(path + " cannot be opened (" + std::strerror(errno) + ")");
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(fd);
            if (error != EWOULDBLOCK) return RunWithoutLock(path + " cannot be locked (" + std::strerror(error) + ")");
            std::fprintf(stderr,
                         "%s: another copy of this screen saver is running %s for the Windows directory %s; "
                         "this copy ends\n",
                         ProgramName(), RunKindText(kind), windows.empty() ? "(none)" : windows.c_str());
            // Nothing of this copy's screen is to be written: it never ran.
            DiscardCaptures();
            return false;
        }
        // The copy that held the lock removes its file as it ends: a lock
        // on a file that is no longer there holds no one back, so it is
        // taken again on the file that the path names now.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            library.lockFd = fd;
            library.lockPath = path;
            return true;
        }
        close(fd);
    }
    return RunWithoutLock(path + " keeps changing");
}

// The file goes while it is still locked, so that no copy can take a lock
// on it that a later copy would not see.
void ReleaseSingleCopyLock() {
    if (library.lockFd >= 0) {
        unlink(library.lockPath.c_str());
        close(library.lockFd);
        library.lockFd = -1;
        library.lockPath.clear();
    }
}

// A protected saver on a real screen holds the keyboard and the pointer,
// as a screen locker does, until it ends.
void HoldInput(bool hold) {
    platform::DesktopHost* host = Host();
    if (hold == library.holdingInput || !host) return;
    library.holdingInput = hold;
    host->holdInput(hold);
}

// Once the saver has read its settings (the window's creation, the settings
// dialog's start): a value given for this run (--set) of a key that it did
// not read is one of a key its section does not have, such as a misspelt
// one, which would do nothing. It is refused, with the keys there are.
bool GivenSettingsKnown() {
    const std::optional<platform::kernel::UnknownProfileOverride> unknown =
        platform::kernel::FindUnknownProfileOverride();
    if (!unknown) return true;
    std::string keys;
    for (const std::string& key : unknown->known) keys += (keys.empty() ? "" : ", ") + key;
    std::fprintf(stderr, "%s: --set=%s=%s: the section [%s] has no key %s; its keys are %s\n", ProgramName(),
                 unknown->setting.first.c_str(), unknown->setting.second.c_str(), unknown->section.c_str(),
                 unknown->setting.first.c_str(), keys.empty() ? "none" : keys.c_str());
    DiscardCaptures();
    return false;
}

int RunSaver(HINSTANCE hInstance) {
    if (!ShowsOnly() && !TakeSingleCopyLock()) return 0;
    // The saver at work takes the whole screen; every other mode shows
    // its windows on the desktop.
    if (platform::DesktopHost* host = Host()) host->takeWholeScreen();

    WNDCLASS wc{};
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.hInstance = hInstance;
    wc.hCursor = 0;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = SaverClassName;
    if (!RegisterClass(&wc)) {
        ReleaseSingleCopyLock();
        return 0;
    }

    hMainWindow = CreateWindowEx(WS_EX_TOPMOST, SaverClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0, hInstance,
                                 nullptr);
    int exitCode = 0;
    if (hMainWindow && !GivenSettingsKnown()) {
        DestroyWindow(hMainWindow);
        hMainWindow = 0;
        exitCode = UnknownSetting;
    }
    if (hMainWindow && platform::scrnsave::PasswordProtected()) HoldInput(true);
    if (hMainWindow) {
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        exitCode = static_cast<int16_t>(msg.wParam);
    }
    HoldInput(false);
    ReleaseSingleCopyLock();
    return exitCode;
}

// Where the screen is all that the settings dialog has (a page's canvas: no
// host shows it as a window of the desktop), a screen that cannot hold it
// shows it to nobody: refused as an option that cannot be is, with the
// size it takes.
bool SettingsDialogFits() {
    if (Host() || platform::TheRunKind() != RunKind::realScreen) return true;
    platform::ScreenRect dialog;
    if (!platform::user::DialogTemplateRect(MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), dialog)) return true;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (dialog.right <= width && dialog.bottom <= height) return true;
    std::fprintf(stderr, "%s: the settings dialog needs a screen of at least %dx%d pixels; this one is %dx%d\n",
                 ProgramName(), dialog.right, dialog.bottom, width, height);
    return false;
}

// The saver's settings dialog, whose start reads the settings: it ends
// there when one given for this run is of a key the section lacks.
BOOL CALLBACK ConfigureDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    const BOOL result = SCREENSAVERCONFIGUREDIALOG(hDlg, msg, wParam, lParam);
    if (msg == WM_INITDIALOG && !GivenSettingsKnown()) {
        library.unknownSetting = true;
        EndDialog(hDlg, 0);
    }
    return result;
}

int ConfigureSaver(HINSTANCE hInstance, HWND owner) {
    if (!SettingsDialogFits()) return BadScreenForDialog;
    if (!RegisterSaverDialogClasses(hInstance)) return 0;
    DialogBox(hInstance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), owner, ConfigureDialogProc);
    return library.unknownSetting ? UnknownSetting : 0;
}

// The saver ends: after the password, when one is asked for. While the
// prompt is open nothing but the prompt ends it.
void EndSaver(HWND hWnd) {
    if (library.closing || ShowsOnly()) return;
    if (!platform::scrnsave::CheckPassword(hWnd)) {
        // The saver goes on; the mouse must move again from where it is now.
        library.mouse.forget();
        return;
    }
    // Closing only once the close is on its way: a close that finds the
    // queue full is tried again at the next input, not forgotten.
    library.closing = PostMessage(hWnd, WM_CLOSE, 0, 0) != FALSE;
}

bool MovedFarEnough(POINT now) { return library.mouse.movedFarEnough(now.x, now.y); }

}  // namespace

namespace platform::scrnsave {

void Reset() {
    ReleaseSingleCopyLock();
    HoldInput(false);
    library = LibraryState{};
    ResetPassword();
    hMainInstance = 0;
    hMainWindow = 0;
}

}  // namespace platform::scrnsave

LRESULT WINAPI SaverDefaultProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: ShowCursor(FALSE); break;
    case WM_DESTROY:
        ShowCursor(TRUE);
        PostQuitMessage(0);
        return 0;
    case WM_SETCURSOR: SetCursor(0); return TRUE;
    }
    using platform::scrnsave::SaverInput;
    switch (platform::scrnsave::ReadSaverInput(msg, wParam, lParam)) {
    case SaverInput::ends: EndSaver(hWnd); return 0;
    case SaverInput::mouseMoved: {
        // The saver's window covers the screen from its corner: a place in
        // it is a place on the screen.
        POINT now{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        if (MovedFarEnough(now)) EndSaver(hWnd);
        return 0;
    }
    case SaverInput::activationLost: {
        POINT now;
        GetCursorPos(&now);
        if (MovedFarEnough(now)) EndSaver(hWnd);
        break;
    }
    case SaverInput::closeAsked:
        // The library's own close, once the saver has ended, closes, and
        // so does any where the saver only shows. Any other (a WM_CLOSE
        // from elsewhere) would end a protected saver without its
        // password: it goes the way of a key.
        if (library.closing || ShowsOnly()) break;
        EndSaver(hWnd);
        return 0;
    case SaverInput::refused:
        // The desktop's close of the window (a window manager's, the
        // trial window's close box) comes as the system command Close,
        // which is swallowed; it is the user's input, and ends the saver
        // as a key does.
        if (platform::user::TakeDesktopClose(hWnd)) {
            if (ShowsOnly()) break;
            EndSaver(hWnd);
        }
        return 0;
    case SaverInput::other: break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    (void)hPrevInstance;
    (void)nCmdShow;
    // A page runs the program again in the same process: each run starts
    // from nothing of the last, as a process of its own would.
    platform::scrnsave::Reset();
    hMainInstance = hInstance;
    LoadString(hInstance, IDS_SECTION_NAME, SectionName, sizeof SectionName);
    platform::scrnsave::LoadPasswordTexts(hInstance);
    // The settings given for this run are the saver's own.
    platform::kernel::SetProfileOverrideSection(SectionName);
    if (ShowsOnly()) return RunSaver(hInstance);

    // "/s", "-s" or "s" runs the saver; "/c", "-c" or "c" configures it
    // owned by the active window; anything else configures it without an
    // owner.
    switch (platform::scrnsave::ReadSaverOption(lpCmdLine).letter) {
    case 's': return RunSaver(hInstance);
    case 'a': return platform::scrnsave::ChangePassword(hInstance, GetActiveWindow());
    case 'c': return ConfigureSaver(hInstance, GetActiveWindow());
    }
    return ConfigureSaver(hInstance, 0);
}
