// The screen model: what the display shows, kept by GDI and shown by a backend.
//
// palette256: one byte per pixel, an index into the 256-entry system palette.
// colors16:   one byte per pixel, an index into the 16 standard colours.
// truecolor:  one 0x00RRGGBB value per pixel.
//
// The model also remembers which pixels changed since the display last
// refreshed, which is what paces transfers: a write over pixels changed since
// the last refresh waits for the next one.
#pragma once

#include <array>
#include <string>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

enum class DisplayKind { palette256, colors16, truecolor };

const char* DisplayKindName(DisplayKind kind);
// Parses "palette256", "colors16" or "truecolor"; false for anything else.
bool ParseDisplayKind(const char* text, DisplayKind& kind);

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// A rectangle in screen pixels, right and bottom exclusive.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const ScreenRect&) const = default;
};

// The twenty static colours of the system palette (0-9 and 246-255) and the
// sixteen standard colours, as the display kinds define them.
extern const std::array<Rgb, 20> StaticSystemColours;
extern const std::array<Rgb, 16> StandardColours;

class Screen {
public:
    // The largest side a screen may have, in pixels; a larger or smaller
    // size is clamped into 1 .. largestSide.
    static constexpr int largestSide = 16384;
    // Whether a screen can be that size; when not, `error` says so, naming
    // the screen as `what` ("the window").
    static bool sizeFits(const char* what, int width, int height, std::string& error);

    // The desktop that a screen in memory shows until a program draws:
    // dark cyan, system index 6 on palette256 and colors16.
    static constexpr uint8_t desktopIndex = 6;
    static constexpr uint32_t desktopRgb = 0x008080;

    Screen(DisplayKind kind, int width, int height);
    // Every pixel the desktop's colour.
    void paintDesktop();

    DisplayKind kind() const { return kind_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // How many screen pixels one pixel of a 96 DPI screen takes, 1 to 4: GDI
    // draws its fonts that much larger, and so the dialogs that follow them.
    int scale() const { return scale_; }
    void setScale(int scale) { scale_ = scale < 1 ? 1 : scale > maxScale ? maxScale : scale; }
    static constexpr int maxScale = 4;
    // The scale for a screen of `dpi` dots per inch (0 or less: not told): 1
    // below 1.5 times the 96 of an ordinary screen, else the nearest whole
    // multiple, at most maxScale.
    static int scaleForDpi(float dpi);

    // palette256 and colors16: the index at each pixel, row after row from the top.
    uint8_t* indexRow(int y) { return &indexes_[static_cast<size_t>(y) * width_]; }
    const uint8_t* indexRow(int y) const { return &indexes_[static_cast<size_t>(y) * width_]; }
    // truecolor: 0x00RRGGBB at each pixel.
    uint32_t* rgbRow(int y) { return &rgb_[static_cast<size_t>(y) * width_]; }
    const uint32_t* rgbRow(int y) const { return &rgb_[static_cast<size_t>(y) * width_]; }

    // palette256: the system palette; colors16: the standard colours (fixed).
    const std::array<Rgb, 256>& systemPalette() const { return palette_; }
    void setSystemEntry(int index, Rgb colour);

    // The colour a pixel shows now.
    Rgb colourAt(int x, int y) const;
    // The whole screen as 0x00RRGGBB, row after row from the top.
    void toRgb(std::vector<uint32_t>& out) const;

    // Change tracking for refresh pacing.
    bool changedSinceRefresh(const ScreenRect& r) const;
    void markChanged(const ScreenRect& r);
    void markPaletteChanged();
    // Called by the backend once it has shown the screen at a refresh.
    void refreshed();
    // True when anything changed since the last refresh (pixels or palette).
    bool anythingChanged() const { return pixelsChanged_ || paletteChanged_; }
    // Counts every change; a backend can skip a refresh that saw none.
    uint64_t version() const { return version_; }

private:
    DisplayKind kind_;
    int width_, height_;
    int scale_ = 1;
    std::vector<uint8_t> indexes_;
    std::vector<uint32_t> rgb_;
    std::array<Rgb, 256> palette_{};
    // Per row, the changed columns [first, last); first >= last when none.
    std::vector<int32_t> changedFirst_, changedLast_;
    bool pixelsChanged_ = false;
    bool paletteChanged_ = false;
    uint64_t version_ = 0;
};

}  // namespace platform
