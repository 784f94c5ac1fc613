// What a backend whose input comes from a script, not from a user at the
// screen, can do beyond the device: answer message boxes, find the
// controls it clicks, know when its script is over, and keep or drop what
// it captures of the screen. A run that nobody drives at all (a screen
// saver daemon's window) is one whose script is empty.
#pragma once

#include <string>
#include <vector>

#include "backend/screen.h"

namespace platform {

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

// Where USER finds a control on the screen by its identifier (the backend
// knows nothing of windows): false when no control of that id is shown.
using ControlLocator = bool (*)(int id, ScreenRect& rect);

class ScriptedRun {
public:
    virtual ~ScriptedRun() = default;

    // USER shows a message box. The script answers it through the input (0),
    // or at once with the id of one of its buttons.
    virtual int answerMessageBox(const MessageBoxShown& box) = 0;
    // The script has come to its end: no input will come any more, so
    // nothing is to wait for the user (a saver's password prompt).
    virtual bool inputOver() const = 0;
    // The program has set a timer: it has done what it had to do for now
    // and waits for the time of its next step.
    virtual void timerSet() {}
    // The program ends without having shown anything (a second copy of a
    // saver, turned away): what would capture its screen keeps nothing.
    virtual void discardCaptures() {}

    // USER tells how to find a control on the screen.
    void setControlLocator(ControlLocator locator) { locator_ = locator; }
    bool locateControl(int id, ScreenRect& rect) const { return locator_ && locator_(id, rect); }

private:
    ControlLocator locator_ = nullptr;
};

}  // namespace platform
