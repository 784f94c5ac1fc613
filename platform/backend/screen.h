// The screen model: what the display shows, kept by GDI and shown by a backend.
//
// palette256: one byte per pixel, an index into the 256-entry system palette.
// colors16:   one byte per pixel, an index into the 16 standard colours.
// truecolor:  one 0x00RRGGBB value per pixel.
//
// The model also remembers which pixels changed since the display last
// refreshed, which is what paces transfers: a write over pixels changed since
// the last refresh waits for the next one.
//
// Its rows are kept by a table of where each row's pixels lie, so that a
// move of whole rows (a scroll) moves no pixels, and the model remembers
// which row of the last refresh's picture each row now holds, so that a
// display can move what it shows the same way and convert only the rest.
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
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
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

    // The backdrop that a screen in memory shows until a program draws:
    // dark cyan, system index 6 on palette256 and colors16. ("The desktop"
    // is the user's, on which desktop windows stand.)
    static constexpr uint8_t backdropIndex = 6;
    static constexpr uint32_t backdropRgb = 0x008080;

    Screen(DisplayKind kind, int width, int height);
    // Every pixel the backdrop's colour, which from now on is the desktop
    // that shows where no window lies. (Until then the desktop is black,
    // as a new screen is.)
    void paintBackdrop();
    // What the screen shows now is the desktop (a picture of the real
    // desktop, taken as the program starts), to be shown again where no
    // window lies.
    void keepAsDesktop();
    // The desktop's pixels in `r`, again.
    void restoreDesktop(const ScreenRect& r);
    // Every other pixel of `r` (those whose x + y is even) takes its
    // inverse colour: system index ^ 255 (the static colours pair up so),
    // standard colour ^ 15, or RGB ^ 0xFFFFFF. Done twice, nothing changed.
    void invertDotted(const ScreenRect& r);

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

    // palette256 and colors16: the index at each pixel of row y, from the
    // left. Rows need not lie one after another in memory.
    uint8_t* indexRow(int y) { return &indexes_[rowAt_[y]]; }
    const uint8_t* indexRow(int y) const { return &indexes_[rowAt_[y]]; }
    // truecolor: 0x00RRGGBB at each pixel.
    uint32_t* rgbRow(int y) { return &rgb_[rowAt_[y]]; }
    const uint32_t* rgbRow(int y) const { return &rgb_[rowAt_[y]]; }
    // The bytes of one row: width() pixels of the kind's size.
    size_t rowBytes() const { return static_cast<size_t>(width_) * (kind_ == DisplayKind::truecolor ? 4 : 1); }
    const void* rowPixels(int y) const {
        return kind_ == DisplayKind::truecolor ? static_cast<const void*>(rgbRow(y)) : indexRow(y);
    }

    // Rows [top, bottom) take the pixels of rows [top + by, bottom + by);
    // every other row keeps its own. Only the part whose rows and source
    // rows lie on the screen moves. The pixels themselves stay where they
    // are: a row takes over its source's memory, and of the rows that keep
    // their pixels at most |by| are copied (to memory that a moved row gave
    // up). The moved rows count as changed since the last refresh, and
    // heldRow() tells what they hold.
    void moveRows(int top, int bottom, int by);

    // palette256: the system palette; colors16: the standard colours (fixed).
    const std::array<Rgb, 256>& systemPalette() const { return palette_; }
    void setSystemEntry(int index, Rgb colour);

    // The colour a pixel shows now.
    Rgb colourAt(int x, int y) const;
    // The whole screen as 0x00RRGGBB, row after row from the top.
    void toRgb(std::vector<uint32_t>& out) const;

    // Change tracking for refresh pacing: any pixel of r written or moved
    // since the last refresh.
    bool changedSinceRefresh(const ScreenRect& r) const;
    void markChanged(const ScreenRect& r);
    // Rows [top, bottom) were written again with the pixels they hold: a
    // change for the pacing, none for a display (writtenSinceRefresh).
    void markRewritten(int top, int bottom);
    void markPaletteChanged();
    // Called by the backend once it has shown the screen at a refresh.
    void refreshed();
    // For a display that shows the screen: the row of the picture at the
    // last refresh whose pixels row y holds now (y itself unless rows moved
    // since), apart from the columns written since (writtenSinceRefresh).
    int heldRow(int y) const { return heldRow_[y]; }
    // Whether any of the columns [left, right) of row y were written since
    // the last refresh.
    bool writtenSinceRefresh(int y, int left, int right) const {
        return changedFirst_[y] < right && changedLast_[y] > left && changedFirst_[y] < changedLast_[y];
    }
    // Whether any row moved since the last refresh.
    bool rowsMoved() const { return rowsMoved_; }

    // A note for each row of where its pixels came from, kept for the
    // drawing layer (the bitmap row that a transfer of whole rows copied to
    // it, so that a later transfer of the same rows, moved, can be seen to
    // be a move): 0 for none. It moves with the row, and any write to the
    // row (markChanged) forgets it.
    uintptr_t rowSource(int y) const { return rowSource_[y]; }
    void setRowSource(int y, uintptr_t source) { rowSource_[y] = source; }
    // The first row whose note is `source`; -1 when none is.
    int findRowSource(uintptr_t source) const;
    // Kept for the drawing layer too: the 8-bit values that such a transfer
    // drew row y from (width() of them), and the number that it gave the
    // colour table they went through (0: the values are not known), so that
    // the same values through the same table can be seen to show the same
    // pixels without working them out. Both move with the row; a write to
    // it (markChanged) forgets them. The values' store is made at first use.
    uint8_t* rowValues(int y);
    uint64_t rowValuesTable(int y) const { return valuesTable_[y]; }
    void setRowValuesTable(int y, uint64_t table) { valuesTable_[y] = table; }
    // True when anything changed since the last refresh (pixels or palette).
    bool anythingChanged() const { return pixelsChanged_ || paletteChanged_; }
    // Counts every change; a backend can skip a refresh that saw none.
    uint64_t version() const { return version_; }

private:
    DisplayKind kind_;
    int width_, height_;
    int scale_ = 1;
    // The pixels, in the store of the kind; row y starts at rowAt_[y].
    std::vector<uint8_t> indexes_;
    std::vector<uint32_t> rgb_;
    std::array<Rgb, 256> palette_{};
    std::vector<size_t> rowAt_;
    // Per row, the changed columns [first, last); first >= last when none.
    std::vector<int32_t> changedFirst_, changedLast_;
    // Per row, the row of the last refresh's picture that it holds.
    std::vector<int32_t> heldRow_;
    std::vector<uintptr_t> rowSource_;
    // The values of each row at rowAt_ (empty until asked for), and their table.
    std::vector<uint8_t> values_;
    std::vector<uint64_t> valuesTable_;
    bool desktopColoured_ = false;  // paintBackdrop has made the desktop its colour
    // The desktop kept by keepAsDesktop, row after row; empty when none is.
    std::vector<uint8_t> desktopIndexes_;
    std::vector<uint32_t> desktopRgb_;
    std::vector<uint8_t> rewritten_;  // per row: markRewritten since the last refresh
    bool rowsMoved_ = false;
    bool pixelsChanged_ = false;
    bool paletteChanged_ = false;
    uint64_t version_ = 0;
};

}  // namespace platform
