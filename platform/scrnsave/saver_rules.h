// What every build of the screen saver library decides alike, whatever the
// system under it: the option that the command line's first word names,
// and the mouse move that ends the saver.
#pragma once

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
