// Message boxes and beeps on the real screen.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace platform::sdl {

struct BoxButton {
    int id;             // IDOK, IDCANCEL, ...
    const char* label;
};

// The buttons of a message box style, in the order they stand, and which of
// them Return and Escape choose (-1: none for Escape).
struct BoxLayout {
    std::vector<BoxButton> buttons;
    int defaultButton = 0;
    int escapeButton = -1;
};
BoxLayout LayoutFor(unsigned style);

// Shows a modal box over `parent` (may be null) and returns the button
// chosen. Where no box can be shown, the text goes to standard error and
// the default button is the answer.
int ShowMessageBox(SDL_Window* parent, const std::string& caption, const std::string& text, unsigned style);

// A short tone through the sound device, or the terminal's bell where there
// is none. Never waits for the sound to end.
class Beeper {
public:
    Beeper() = default;
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;
    ~Beeper();
    void beep(unsigned type);

private:
    bool tried_ = false;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
};

}  // namespace platform::sdl
