// Beeps on the real screen.
#pragma once

#include <SDL.h>

namespace platform::sdl {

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
