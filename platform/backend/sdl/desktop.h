// The picture of the desktop that the screen starts with, so that the first
// picture grows over the desktop as it did on the original.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "backend/screen.h"

struct SDL_Window;

namespace platform::sdl {

// Where the pointer is on the desktop now, asked of the X server that shows
// `window` (SDL's own answer can lag behind a pointer moved by a test's
// tool); SDL's where there is no X server.
void PointerOnDesktop(SDL_Window* window, int& x, int& y);

// The index of the colour nearest to `colour` (squared RGB distance, ties to
// the lower index). `colours` must not be empty.
int NearestColour(std::span<const Rgb> colours, Rgb colour);

// What a screen of some kind holds for each colour of the desktop:
// palette256 the nearest colour of the system palette as it stands (at the
// start the twenty static colours; the free entries are black), colors16 the
// nearest standard colour, truecolor the colour itself.
class DesktopColours {
public:
    explicit DesktopColours(const Screen& screen);
    // Writes one row of desktop colours (0x00RRGGBB, screen-wide or shorter)
    // into row y of the screen.
    void putRow(Screen& screen, int y, std::span<const uint32_t> row);
    uint8_t indexFor(uint32_t rgb);

private:
    DisplayKind kind_;
    std::vector<Rgb> colours_;      // the distinct colours to choose from
    std::vector<uint8_t> indexes_;  // and the lowest index of each
    // Desktops hold few colours, mostly in runs: a small cache of answers
    // saves the search for nearly every pixel.
    struct Cached {
        uint32_t rgb = 0xFFFFFFFFu;
        uint8_t index = 0;
    };
    std::array<Cached, 4096> cache_{};
};

// Fills the screen with the part of the desktop that it covers, the screen's
// top left corner being (left, top) of the desktop. False, with the reason,
// when there is no desktop to read (no X server, or not the kind of display
// whose pixels can be read); the screen is then left as it was.
bool CaptureDesktop(Screen& screen, int left, int top, std::string& why);

// What the X server offers, learnt before the window is made.
struct DesktopFacts {
    // Without a window manager nobody acts on a request for full screen,
    // and SDL waits in vain for the answer; a borderless window over the
    // whole display is then full screen already.
    bool windowManager = true;
    // Without direct rendering (Xvfb, a remote display) OpenGL would draw
    // in software too, slower than SDL's own software renderer and much
    // slower to start.
    bool directRendering = true;
};
DesktopFacts ProbeDesktop();

// From now on an X error that a request meets is written to standard error
// and the program goes on, where Xlib's own handler would end it: a request
// that races with the end of a window (the server has destroyed it, a
// reply comes late) must not turn a clean end into a failure.
void SurviveXErrors();

}  // namespace platform::sdl
