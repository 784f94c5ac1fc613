// The screen saver library on Windows itself: the process entry of a saver
// run by the system's screen saver settings, its window class, its
// full-screen window or its preview in the settings' pane, and the default
// handling that ends it on input.
//
// What the system does itself, the library leaves to it: Windows locks the
// session when the saver ends if the user asked for that, so this build
// never asks for a password of its own.
#include <windows.h>
#include <windowsx.h>
/* after windows.h, which it builds on */
#include <scrnsave.h>

#include <cstdlib>
#include <string>

#include "scrnsave/saver_rules.h"

namespace {

constexpr char SaverClassName[] = "WindowsScreenSaverClass";
// A preview whose pane is not a window ends at once with this code.
constexpr int NoPreviewPane = 1;

constexpr char PasswordIsTheSystems[] =
    "Windows keeps the password of this screen saver: choose \"On resume, display logon screen\" "
    "in the Screen Saver Settings to be asked for yours.";

enum class Mode { run, preview, configure, configureAlone, password };

struct CommandLine {
    Mode mode = Mode::configureAlone;
    HWND window = nullptr;  // the pane of /p, the owner of /c:N and /a N
    bool windowGiven = false;
};

struct LibraryState {
    bool preview = false;
    platform::scrnsave::MoveWatch mouse;
    bool closing = false;
} library;

// "/s" runs the saver, "/p N" shows it in the pane N, "/c" or "/c:N"
// configures it owned by the active window or by N, "/a" or "/a N" is the
// password (any case, "-" for "/" or nothing); anything else configures it
// without an owner. Windows gives N as a decimal number.
CommandLine ReadCommandLine(const char* text) {
    CommandLine line;
    const platform::scrnsave::SaverOption option = platform::scrnsave::ReadSaverOption(text);
    switch (option.letter) {
    case 's': line.mode = Mode::run; break;
    case 'p': line.mode = Mode::preview; break;
    case 'c': line.mode = Mode::configure; break;
    case 'a': line.mode = Mode::password; break;
    default: return line;
    }
    const char* p = option.rest;
    while (*p == ':' || *p == ' ' || *p == '\t') p++;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(p, &end, 0);
    if (end != p && *p != '-' && *p != '+') {
        line.window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(number));
        line.windowGiven = true;
    }
    return line;
}

// The window the library's own windows belong to: the one the command line
// names when it is a window, else the active one.
HWND OwnerFor(const CommandLine& line) {
    if (line.windowGiven && IsWindow(line.window)) return line.window;
    return GetForegroundWindow();
}

// One saver at a time in a session: a named object that the running copy
// holds until it ends, which the system lets go with the process.
bool FirstCopy() {
    const std::string name = std::string("Local\\") + SectionName;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    return mutex == nullptr || GetLastError() != ERROR_ALREADY_EXISTS;
}

bool RegisterSaverClass(HINSTANCE hInstance) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.hInstance = hInstance;
    wc.hCursor = nullptr;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = SaverClassName;
    return RegisterClassA(&wc) != 0;
}

int PumpUntilQuit() {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

// The saver over every monitor: a topmost popup over the whole desktop.
int RunSaver(HINSTANCE hInstance) {
    if (!FirstCopy() || !RegisterSaverClass(hInstance)) return 0;
    hMainWindow = CreateWindowExA(WS_EX_TOPMOST, SaverClassName, "", WS_POPUP | WS_VISIBLE,
                                  GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                  GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
                                  nullptr, hInstance, nullptr);
    return hMainWindow ? PumpUntilQuit() : 0;
}

// The saver in the pane of the settings: a child window of the pane's
// size, which input does not end; it goes with the pane.
int RunPreview(HINSTANCE hInstance, HWND pane) {
    RECT area;
    if (!IsWindow(pane) || !GetClientRect(pane, &area)) return NoPreviewPane;
    if (!RegisterSaverClass(hInstance)) return 0;
    library.preview = true;
    hMainWindow = CreateWindowExA(0, SaverClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, area.right - area.left,
                                  area.bottom - area.top, pane, nullptr, hInstance, nullptr);
    return hMainWindow ? PumpUntilQuit() : 0;
}

// The saver's dialog procedure answers as the platform's dialogs expect
// (BOOL); the system's dialog manager takes a pointer-sized answer.
INT_PTR CALLBACK ConfigureDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SCREENSAVERCONFIGUREDIALOG(hDlg, msg, wParam, lParam) ? TRUE : FALSE;
}

int ConfigureSaver(HINSTANCE hInstance, HWND owner) {
    if (!RegisterSaverDialogClasses(hInstance)) return 0;
    DialogBoxA(hInstance, MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE), owner, ConfigureDialogProc);
    return 0;
}

int ExplainPassword(HWND owner) {
    MessageBoxA(owner, PasswordIsTheSystems, SectionName, MB_OK | MB_ICONINFORMATION);
    return 0;
}

void EndSaver(HWND hWnd) {
    if (library.closing || library.preview) return;
    // Closing only once the close is on its way: a close that finds the
    // queue full is tried again at the next input, not forgotten.
    library.closing = PostMessage(hWnd, WM_CLOSE, 0, 0) != FALSE;
}

// In screen coordinates, so that the position of a mouse message and the
// cursor's position when the activation goes compare alike.
bool MovedFarEnough(POINT now) { return library.mouse.movedFarEnough(now.x, now.y); }

}  // namespace

LRESULT WINAPI SaverDefaultProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        if (!library.preview) ShowCursor(FALSE);
        break;
    case WM_DESTROY:
        if (!library.preview) ShowCursor(TRUE);
        PostQuitMessage(0);
        return 0;
    case WM_SETCURSOR:
        if (library.preview) break;
        SetCursor(nullptr);
        return TRUE;
    }
    using platform::scrnsave::SaverInput;
    switch (platform::scrnsave::ReadSaverInput(msg, wParam, lParam)) {
    case SaverInput::ends: EndSaver(hWnd); return 0;
    case SaverInput::mouseMoved: {
        POINT now{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hWnd, &now);
        if (MovedFarEnough(now)) EndSaver(hWnd);
        return 0;
    }
    case SaverInput::activationLost: {
        POINT now;
        if (GetCursorPos(&now) && MovedFarEnough(now)) EndSaver(hWnd);
        break;
    }
    case SaverInput::closeAsked:
        // The system keeps the password: a close from elsewhere ends the
        // saver as a key does, and the preview goes with its pane.
        if (library.closing || library.preview) break;
        EndSaver(hWnd);
        return 0;
    case SaverInput::refused:
        // In the settings' preview pane the system's commands are the pane's.
        if (!library.preview) return 0;
        break;
    case SaverInput::other: break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    (void)hPrevInstance;
    (void)nCmdShow;
    hMainInstance = hInstance;
    LoadStringA(hInstance, IDS_SECTION_NAME, SectionName, sizeof SectionName);

    const CommandLine line = ReadCommandLine(lpCmdLine);
    switch (line.mode) {
    case Mode::run: return RunSaver(hInstance);
    case Mode::preview: return RunPreview(hInstance, line.window);
    case Mode::configure: return ConfigureSaver(hInstance, OwnerFor(line));
    case Mode::password: return ExplainPassword(OwnerFor(line));
    case Mode::configureAlone: break;
    }
    return ConfigureSaver(hInstance, nullptr);
}
