// A window for the saver to belong to, as the system's screen saver
// settings give it one: the tests under Wine start this program with a
// mode and the saver's path; it starts the saver with its own window's
// handle, looks at what the saver does with it, and writes what it saw to
// its standard output, one "name: value" line each. Exit code 0 when every
// check held.
//
//   saver_host preview SAVER     /p HWND: the saver runs in a child window
//                                of this window's client size, input does
//                                not end it, and it ends with code 0 when
//                                the window goes
//   saver_host configure SAVER   /c:HWND: dialog 2003 owned by this window
//   saver_host password SAVER    /a HWND: a message box owned by this window
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int clientWidth = 320, clientHeight = 240;
constexpr DWORD waitLimitMs = 30000, endLimitMs = 10000, stepMs = 100;
// How long the saver's display cycle runs in the pane before the input.
constexpr DWORD paneRunMs = 2000;
constexpr int messageBoxText = 0xFFFF;

bool allHeld = true;

void Report(const char* name, const std::string& value) {
    std::printf("%s: %s\n", name, value.c_str());
    std::fflush(stdout);
}

void Check(bool held, const char* name, const std::string& value) {
    Report(name, value);
    if (!held) allHeld = false;
}

LRESULT CALLBACK HostProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) return 0;
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

HWND MakeHostWindow(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "SelvaneTestHost";
    RegisterClassA(&wc);
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host = CreateWindowA("SelvaneTestHost", "Saver host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40,
                              40, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                              nullptr);
    UpdateWindow(host);
    return host;
}

// Runs the window's messages for a while.
void Pump(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

PROCESS_INFORMATION StartSaver(const char* saver, const std::string& arguments) {
    std::string command = std::string("\"") + saver + "\" " + arguments;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        process.hProcess = nullptr;
    return process;
}

bool Running(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

// The saver's exit code once it has ended within the limit, pumping
// messages meanwhile; -1 when it still runs.
long WaitForEnd(HANDLE process, DWORD ms) {
    for (DWORD waited = 0; waited < ms && Running(process); waited += stepMs) Pump(stepMs);
    DWORD code = 0;
    if (Running(process) || !GetExitCodeProcess(process, &code)) return -1;
    return static_cast<long>(code);
}

std::string Handle(HWND window) { return std::to_string(reinterpret_cast<UINT_PTR>(window)); }

int Preview(HWND host, const char* saver) {
    PROCESS_INFORMATION process = StartSaver(saver, "/p " + Handle(host));
    if (!process.hProcess) {
        Check(false, "started", "no");
        return 1;
    }
    // What the pane shows is not to be had here: Wine gives a process no
    // surface to draw on in another process's window, so only the window,
    // its size and its life are looked at.
    HWND pane = nullptr;
    for (DWORD waited = 0; waited < waitLimitMs && !pane && Running(process.hProcess); waited += stepMs) {
        Pump(stepMs);
        pane = FindWindowExA(host, nullptr, "WindowsScreenSaverClass", nullptr);
    }
    RECT area{};
    if (pane) GetClientRect(pane, &area);
    Check(pane && area.right == clientWidth && area.bottom == clientHeight, "pane",
          std::to_string(area.right) + "x" + std::to_string(area.bottom));

    // Input in the pane is the settings' own: the saver goes on.
    Pump(paneRunMs);
    if (pane) {
        PostMessageA(pane, WM_KEYDOWN, VK_SPACE, 0);
        PostMessageA(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(pane, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
        PostMessageA(pane, WM_MOUSEMOVE, 0, MAKELPARAM(200, 200));
    }
    Pump(1000);
    const bool goesOn = Running(process.hProcess);
    Check(goesOn, "after input", goesOn ? "running" : "ended");

    // The pane goes, and the saver with it.
    DestroyWindow(host);
    const long code = WaitForEnd(process.hProcess, endLimitMs);
    Check(code == 0, "exit", std::to_string(code));
    return allHeld ? 0 : 1;
}

// The library's window of `title` that appears once the saver runs; its
// owner must be the host window.
int OwnedWindow(HWND host, const char* saver, const std::string& arguments, const char* title, WPARAM close) {
    PROCESS_INFORMATION process = StartSaver(saver, arguments);
    if (!process.hProcess) {
        Check(false, "started", "no");
        return 1;
    }
    HWND window = nullptr;
    for (DWORD waited = 0; waited < waitLimitMs && !window && Running(process.hProcess); waited += stepMs) {
        Pump(stepMs);
        window = FindWindowA("#32770", title);
    }
    Check(window != nullptr, "window", window ? "shown" : "none");
    if (!window) return 1;
    HWND owner = GetWindow(window, GW_OWNER);
    Check(owner == host, "owner", owner == host ? "host" : Handle(owner));
    char text[512] = "";
    GetDlgItemTextA(window, messageBoxText, text, sizeof text);
    Report("text", text);
    PostMessageA(window, WM_COMMAND, close, 0);
    const long code = WaitForEnd(process.hProcess, endLimitMs);
    Check(code == 0, "exit", std::to_string(code));
    return allHeld ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: saver_host preview|configure|password SAVER\n");
        return 2;
    }
    HWND host = MakeHostWindow(GetModuleHandleA(nullptr));
    const std::string mode = argv[1];
    if (mode == "preview") return Preview(host, argv[2]);
    if (mode == "configure") return OwnedWindow(host, argv[2], "/c:" + Handle(host), "Selvane", IDCANCEL);
    if (mode == "password") return OwnedWindow(host, argv[2], "/a " + Handle(host), "ScreenSaver.Selvane", IDOK);
    std::fprintf(stderr, "saver_host: no mode %s\n", mode.c_str());
    return 2;
}
