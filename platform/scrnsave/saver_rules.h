// What every build of the screen saver library decides alike, whatever the
// system under it: the option that the command line's first word names,
// the messages that end the saver, and the mouse move that does.
#pragma once

#include <windows.h>

namespace platform::scrnsave {

// The first word of a saver's command line, ignoring case, with "/" or "-"
// before it or nothing: its letter ('s', 'c', 'a', 'p', ...) when the word
// is that one letter alone (or followed by ':'), else 0; `rest` is what
// follows the letter.
struct SaverOption {
    char letter = 0;
    const char* rest = "";
};
SaverOption ReadSaverOption(const char* commandLine);

// What a message to the saver's window means for its end.
enum class SaverInput {
    other,           // nothing: the default handling takes it
    ends,            // a key or a button: the saver ends (after the password)
    mouseMoved,      // the mouse is at the message's place: the saver ends once it has come far enough
    activationLost,  // the mouse may have moved without a message: look where it is now
    refused,         // the system commands to start a saver and to close: taken and dropped
    // WM_CLOSE: the library's own close, once the saver has ended, closes
    // the window; any other is an attempt to end the saver, as a key is.
    closeAsked,
};
SaverInput ReadSaverInput(UINT msg, WPARAM wParam, LPARAM lParam);

// The saver ends once the mouse has come this far (across plus down) from
// the first position seen.
constexpr int moveThreshold = 4;

class MoveWatch {
public:
    // Whether the mouse, now at (x, y), has moved far enough; the first
    // position seen is the one it measures from.
    bool movedFarEnough(int x, int y);
    // The mouse must move again from where it is next seen.
    void forget() { seen_ = false; }

private:
    bool seen_ = false;
    int firstX_ = 0, firstY_ = 0;
};

}  // namespace platform::scrnsave
