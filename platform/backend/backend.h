// The one interface between the platform and a display: a backend shows the
// screen model, reports input and keeps time. It knows nothing of windows or
// messages. Two backends exist: headless (virtual screen and clock, scripted
// input, for tests and snapshots) and sdl (a real screen).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screen.h"

namespace platform {

struct InputEvent {
    enum class Kind {
        mouseMove,      // x, y: the new cursor position on the screen
        buttonDown,     // button: 0 left, 1 right, 2 middle; x, y
        buttonUp,
        keyDown,        // key: virtual-key code; character: the text it types, 0 if none
        keyUp,
        focusLost,      // the program's window lost the input focus
        focusGained,
        closeRequested,  // the user closed the program's window (window mode)
        windowMoved      // window: a top-level window's id; x, y: where its top left corner now is
    };
    Kind kind = Kind::mouseMove;
    int x = 0, y = 0;
    int button = 0;
    uint16_t key = 0;
    char character = 0;
    uintptr_t window = 0;
};

// A top-level window that USER shows, for a backend that shows each one as
// a window of the desktop: its whole rectangle, frame and caption
// included, and the part of its caption where a press drags it (empty when
// it has none), both on the screen.
struct TopLevelWindow {
    uintptr_t id = 0;
    ScreenRect rect, dragArea;
    bool operator==(const TopLevelWindow& o) const {
        return id == o.id && rect.left == o.rect.left && rect.top == o.rect.top && rect.right == o.rect.right &&
               rect.bottom == o.rect.bottom && dragArea.left == o.dragArea.left && dragArea.top == o.dragArea.top &&
               dragArea.right == o.dragArea.right && dragArea.bottom == o.dragArea.bottom;
    }
};

// A message box that USER shows: its texts, its style and its buttons
// where they stand on the screen, left to right.
struct MessageBoxButton {
    int id;           // IDOK, IDCANCEL, ...
    ScreenRect rect;  // on the screen
};
struct MessageBoxShown {
    std::string caption, text;
    unsigned style = 0;
    std::vector<MessageBoxButton> buttons;
    int defaultButton = 0;  // the id that Enter chooses
};

// Where USER finds a control on the screen by its identifier, for a backend
// that drives a program by a script (the backend knows nothing of windows):
// false when no control of that id is shown.
using ControlLocator = bool (*)(int id, ScreenRect& rect);

class Backend {
public:
    static constexpr uint32_t waitForever = 0xFFFFFFFFu;

    virtual ~Backend() = default;

    virtual Screen& screen() = 0;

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

    // True for a screen in memory with a clock of its own (headless): a
    // world apart, which never meets the real screen's.
    virtual bool inMemory() const { return false; }
    // The run only shows what the program draws: into a window that
    // another program gave it (a screen saver daemon's, which keeps the
    // input and the lock, and starts a copy for each of its windows), or
    // into pictures that it writes. No input reaches the program then.
    virtual bool showsOnly() const { return false; }
    // The program has set a timer: it has done what it had to do for now
    // and waits for the time of its next step.
    virtual void timerSet() {}
    // Asked once the program has ended: true when the screen has taken a
    // new size meanwhile (the window it draws into was resized), so that
    // the program is to run again at that size.
    virtual bool takeNewSize() { return false; }
    // The program ends without having shown anything (a second copy of a
    // saver, turned away): what would capture its screen keeps nothing.
    virtual void discardCaptures() {}
    // A scripted run has come to its end: no input will come any more, so
    // nothing waits for the user (a saver's password prompt) at its end.
    virtual bool inputOver() const { return false; }

    // A protected screen saver holds the keyboard and the pointer while it
    // runs, so that no key reaches another window (true), and lets them go
    // as it ends (false). A backend without such a hold ignores it.
    virtual void holdInput(bool hold) { (void)hold; }

    // USER shows a message box and waits for the user to press one of its
    // buttons. A backend may answer at once instead, with the id of a
    // button (0: the user answers through the input, as on a real screen).
    virtual int messageBoxShown(const MessageBoxShown&) { return 0; }
    virtual void beep(unsigned type) = 0;

    // A program shows its top-level windows on a desktop, each a window of
    // the desktop's own at its place on the screen, until it asks for the
    // whole screen (a screen saver at work), which it then keeps. USER tells
    // the backend the visible top-level windows, the topmost first, each
    // time they change; the user's moving one of them comes back as a
    // windowMoved event. A backend with a screen of its own (headless, an
    // ordinary window, a daemon's window) shows the screen as it is and
    // needs neither.
    virtual void topLevelWindowsChanged(const std::vector<TopLevelWindow>&) {}
    virtual void takeWholeScreen() {}

    // USER tells the backend how to find a control on the screen.
    void setControlLocator(ControlLocator locator) { locator_ = locator; }
    bool locateControl(int id, ScreenRect& rect) const { return locator_ && locator_(id, rect); }

private:
    ControlLocator locator_ = nullptr;
};

// The backend in use; the platform's start-up installs it.
Backend& CurrentBackend();
bool HaveBackend();
void InstallBackend(std::unique_ptr<Backend> backend);

}  // namespace platform
