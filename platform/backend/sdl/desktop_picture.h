// The desktop picture: what the desktop shows as the saver takes the whole
// screen, which the screen starts with, so that the first picture grows
// over the desktop as it did on the original.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "backend/screen.h"

namespace platform::sdl {

// The index of the colour nearest to `colour` (squared RGB distance, ties to
// the lower index). `colours` must not be empty.
int NearestColour(std::span<const Rgb> colours, Rgb colour);

// What a screen of some kind holds for each colour of the desktop picture:
// palette256 the nearest colour of the system palette as it stands (at the
// start the twenty static colours; the free entries are black), colors16 the
// nearest standard colour, truecolor the colour itself.
class DesktopPictureColours {
public:
    explicit DesktopPictureColours(const Screen& screen);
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

// Fills the screen with the part of the desktop picture that it covers, the
// screen's top left corner being (left, top) of the desktop. False, with the
// reason, when there is no picture to read (no X server, or not the kind of
// display whose pixels can be read); the screen is then left as it was.
bool CaptureDesktopPicture(Screen& screen, int left, int top, std::string& why);

}  // namespace platform::sdl
