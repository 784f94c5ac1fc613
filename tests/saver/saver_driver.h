// Runs the saver window inside the test, one message of its display cycle at
// a time, on a headless screen: the test sees every step and the state
// between them.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/headless/headless.h"
#include "clouds/clouds.h"
#include "display/display.h"
#include "kernel/trace.h"
#include "saver_fixture.h"
#include "user/user_controls.h"

namespace saver_test {

inline platform::HeadlessOptions Screen(int width, int height,
                                        platform::DisplayKind kind = platform::DisplayKind::palette256) {
    platform::HeadlessOptions options;
    options.width = width;
    options.height = height;
    options.display = kind;
    options.startTimeMs = 1700000000123;  // a fixed start: the same pictures every run
    return options;
}

// The same screen with a key pressed at `ms` of virtual time.
inline platform::HeadlessOptions WithKeyAt(platform::HeadlessOptions options, int64_t ms) {
    platform::ScriptedEvent key;
    key.kind = platform::ScriptedEvent::Kind::key;
    key.timeMs = ms;
    options.script.events.push_back(key);
    return options;
}

class SaverDriver {
public:
    explicit SaverDriver(platform::HeadlessOptions options = Screen(64, 48))
        : SaverDriver(std::make_unique<platform::HeadlessBackend>(std::move(options))) {}
    // On a headless backend of the test's own (one that looks at each refresh).
    explicit SaverDriver(std::unique_ptr<platform::HeadlessBackend> backend) {
        backend_ = backend.get();
        platform::InstallBackend(std::move(backend));
        platform::ResetPlatform();
        platform::trace::Start();
        FreshSaverProcess();
        CloudGenerator.needsSeed = TRUE;
    }
    ~SaverDriver() {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        platform::ResetPlatform();
        platform::scrnsave::Reset();
        platform::trace::Stop();
    }

    platform::HeadlessBackend& backend() { return *backend_; }
    HWND window() const { return window_; }

    // The saver's window, as the screen saver library makes it.
    HWND Create() {
        WNDCLASS wc{};
        wc.lpfnWndProc = SCREENSAVERPROC;
        wc.hInstance = hMainInstance;
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        wc.lpszClassName = "WindowsScreenSaverClass";
        RegisterClass(&wc);
        window_ = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0, hMainInstance,
                                 nullptr);
        return window_;
    }

    // Takes and dispatches the next message as the library's loop does.
    // False once the quit message comes.
    bool Step() {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit_ = true;
            return false;
        }
        dispatched.push_back(msg.message);
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        return true;
    }

    // Steps until `message` has been dispatched `count` more times, the quit
    // message comes, or `limit` steps have passed. True when it was reached.
    bool RunUntil(UINT message, int count = 1, int limit = 100000) {
        for (int steps = 0; steps < limit; steps++) {
            if (!Step()) return false;
            if (dispatched.back() == message && --count == 0) return true;
        }
        return false;
    }

    // Steps until the quit message, at most `limit` steps.
    bool RunToEnd(int limit = 100000) {
        for (int steps = 0; steps < limit; steps++)
            if (!Step()) return true;
        return false;
    }

    int Count(UINT message) const {
        int n = 0;
        for (UINT m : dispatched) n += m == message;
        return n;
    }

    // The byte the screen holds at (x, y) (palette256 and colors16).
    uint8_t ScreenIndex(int x, int y) { return backend_->screen().indexRow(y)[x]; }
    platform::Rgb ScreenColour(int x, int y) { return backend_->screen().colourAt(x, y); }

    // The byte of the current frame at (x, y), y from the top.
    static uint8_t FrameByte(int x, int y) {
        return DisplayState.FrameBuffer[DisplayState.CurrentFrame +
                                        (DWORD)(DisplayState.ScreenHeight - 1 - y) * DisplayState.RowBytes + x];
    }

    // Input as the user would give it.
    void Key() {
        platform::InputEvent e;
        e.kind = platform::InputEvent::Kind::keyDown;
        e.key = 'A';
        e.character = 'a';
        backend_->queueInput(e);
    }
    void MoveBy(int dx, int dy) {
        int x, y;
        backend_->cursorPosition(x, y);
        platform::InputEvent e;
        e.kind = platform::InputEvent::Kind::mouseMove;
        e.x = x + dx;
        e.y = y + dy;
        backend_->queueInput(e);
    }

    std::vector<UINT> dispatched;

private:
    platform::HeadlessBackend* backend_ = nullptr;
    HWND window_ = 0;
    bool quit_ = false;
};

}  // namespace saver_test
