// The one interface between the platform and a display: a backend is the
// device. It shows the screen model, reports input, keeps time, moves the
// cursor and beeps; it knows nothing of windows or messages. What only some
// backends can do beyond the device is a capability that a backend hands
// out, or null where it has none: a host of desktop windows
// (backend/desktop_host.h) and a scripted run (backend/scripted_run.h).
// The backends are headless (a screen in memory, a virtual clock), sdl (a
// real screen) and web (a canvas in a browser). The sdl backend has one
// mode a file (sdl/mode.h, the table in sdl/modes.cpp): the desktop windows
// of a dialog program and the full screen of a saver at work, which host
// desktop windows; the trial window of --window; the host window, a screen
// saver daemon's, and the follower of a saver over each monitor, whose runs
// are scripted (nobody answers them).
#pragma once

#include <cstdint>
#include <memory>

#include "backend/screen.h"

namespace platform {

class DesktopHost;
class ScriptedRun;

struct InputEvent {
    enum class Kind {
        mouseMove,   // x, y: the new cursor position on the screen
        buttonDown,  // button: 0 left, 1 right, 2 middle; x, y
        buttonUp,
        keyDown,  // key: virtual-key code; character: the text it types, 0 if none
        keyUp,
        focusLost,  // the program's window lost the input focus
        focusGained,
        closeRequested,  // the user closed the program's window
        windowMoved      // window: a desktop window's id; x, y: where its top left corner now is
    };
    Kind kind = Kind::mouseMove;
    int x = 0, y = 0;
    int button = 0;
    uint16_t key = 0;
    char character = 0;
    // keyDown: the key typed a character that the programs' code page cannot
    // hold (backend/code_page.h); character is then 0.
    bool untypable = false;
    uintptr_t window = 0;
};

class Backend {
public:
    static constexpr uint32_t waitForever = 0xFFFFFFFFu;

    virtual ~Backend() = default;

    virtual Screen& screen() = 0;
    // Asked once the program has ended: true when the screen has taken a
    // new size meanwhile (the window it shows was resized), so that the
    // program is to run again at that size.
    virtual bool takeNewSize() { return false; }

    // Milliseconds since the platform started, unsigned 32-bit, wrapping.
    virtual uint32_t tickCount() = 0;
    // The wall clock, milliseconds since 1970.
    virtual int64_t wallClockMs() = 0;

    // Takes the next input event without waiting; false when there is none.
    virtual bool nextInput(InputEvent& event) = 0;
    // Waits until input is available or timeoutMs have passed (waitForever:
    // no limit). Returns false only when nothing can ever arrive, so that a
    // caller waiting without limit would wait for ever.
    virtual bool waitForInput(uint32_t timeoutMs) = 0;

    // Waits for the display's next refresh, which shows the screen model and
    // calls screen().refreshed(). GDI calls it before a write over pixels
    // changed since the last refresh.
    virtual void waitForRefresh() = 0;

    // The cursor: its position on the screen, and whether it is shown.
    virtual void cursorPosition(int& x, int& y) = 0;
    virtual void setCursorVisible(bool visible) = 0;

    virtual void beep(unsigned type) = 0;

    // The capabilities beyond the device; null where the backend has none.
    virtual DesktopHost* desktopHost() { return nullptr; }
    virtual ScriptedRun* scriptedRun() { return nullptr; }
};

// The backend in use, null before the start-up (or a test) installs one.
Backend* TheBackend();
// Its screen, null likewise.
Screen* TheScreen();
void InstallBackend(std::unique_ptr<Backend> backend);

}  // namespace platform
