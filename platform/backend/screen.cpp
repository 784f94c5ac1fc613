// The screen model: pixels, the system palette and what changed since the
// display last refreshed.
#include "backend/screen.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

// The screen starts with what a freshly started display shows: the static
// colours in place (palette256) or the standard colours (colors16), every
// other entry black.
std::array<Rgb, 256> StartPalette(DisplayKind kind) {
    std::array<Rgb, 256> palette{};
    if (kind == DisplayKind::palette256) {
        for (int i = 0; i < 10; ++i) {
            // The twenty colours split in halves: items 0 to 9 keep their index, items 10 to 19 go
            // to entries 246 to 255.
            palette[i] = StaticSystemColours[i];
            palette[246 + i] = StaticSystemColours[10 + i];
        }
    } else if (kind == DisplayKind::colors16) {
        std::copy(StandardColours.begin(), StandardColours.end(), palette.begin());
    }
    return palette;
}

Rgb FromRgb32(uint32_t value) {
    return Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

uint32_t ToRgb32(Rgb c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }

}  // namespace

// Entry i pairs with entry 255 - i under invertDotted: dark red at 1 with cyan at 254, which is
// item 18 here. Item 6 must stay the dark cyan that backdropIndex names.
const std::array<Rgb, 20> StaticSystemColours = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},     {128, 0, 128},   {0, 128, 128},
    {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
    {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

const std::array<Rgb, 16> StandardColours = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

const char* DisplayKindName(DisplayKind kind) {
    switch (kind) {
    case DisplayKind::palette256: return "palette256";
    case DisplayKind::colors16: return "colors16";
    case DisplayKind::truecolor: return "truecolor";
    }
    return "unknown";
}

// Compares against DisplayKindName, so a name has one spelling for both directions. On failure
// `kind` keeps its value.
bool ParseDisplayKind(const char* text, DisplayKind& kind) {
    if (!text) return false;
    for (DisplayKind k : {DisplayKind::palette256, DisplayKind::colors16, DisplayKind::truecolor}) {
        if (std::strcmp(text, DisplayKindName(k)) == 0) {
            kind = k;
            return true;
        }
    }
    return false;
}

void Screen::paintBackdrop() {
    desktopColoured_ = true;
    // A picture kept earlier would win over the backdrop in restoreDesktop, which falls back to
    // the flat colour only when these are empty.
    desktopIndexes_.clear();
    desktopRgb_.clear();
    for (int y = 0; y < height(); ++y) {
        if (kind() == DisplayKind::truecolor)
            std::fill_n(rgbRow(y), width(), backdropRgb);
        else
            std::fill_n(indexRow(y), width(), backdropIndex);
    }
}

// Copies through the row table, so the kept picture lies in plain top-down order even when
// moveRows has shuffled the rows' memory.
void Screen::keepAsDesktop() {
    const size_t w = static_cast<size_t>(width());
    if (kind() == DisplayKind::truecolor) {
        desktopRgb_.resize(w * static_cast<size_t>(height()));
        for (int y = 0; y < height(); ++y) std::copy_n(rgbRow(y), w, &desktopRgb_[static_cast<size_t>(y) * w]);
    } else {
        desktopIndexes_.resize(w * static_cast<size_t>(height()));
        for (int y = 0; y < height(); ++y) std::copy_n(indexRow(y), w, &desktopIndexes_[static_cast<size_t>(y) * w]);
    }
}

void Screen::restoreDesktop(const ScreenRect& area) {
    const ScreenRect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width()),
                       std::min(area.bottom, height())};
    if (r.empty()) return;
    const size_t w = static_cast<size_t>(width()), n = static_cast<size_t>(r.right - r.left);
    for (int y = r.top; y < r.bottom; ++y) {
        // The kept picture has no row table, so its offset is computed directly: on a screen 640
        // wide, row 2 from column 10 starts at 1290.
        const size_t from = static_cast<size_t>(y) * w + static_cast<size_t>(r.left);
        if (kind() == DisplayKind::truecolor) {
            if (desktopRgb_.empty())
                std::fill_n(rgbRow(y) + r.left, n, desktopColoured_ ? backdropRgb : 0u);
            else
                std::copy_n(&desktopRgb_[from], n, rgbRow(y) + r.left);
        } else if (desktopIndexes_.empty()) {
            std::fill_n(indexRow(y) + r.left, n, desktopColoured_ ? backdropIndex : uint8_t{0});
        } else {
            std::copy_n(&desktopIndexes_[from], n, indexRow(y) + r.left);
        }
    }
    markChanged(r);
}

void Screen::invertDotted(const ScreenRect& area) {
    const ScreenRect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width()),
                       std::min(area.bottom, height())};
    if (r.empty()) return;
    // On colors16 the mask must keep the index within the sixteen colours: 1 becomes 14, where a
    // mask of 0xFF would give 254.
    const uint8_t indexMask = kind() == DisplayKind::colors16 ? 0x0F : 0xFF;
    for (int y = r.top; y < r.bottom; ++y) {
        // Starts at the first column whose x + y is even: left 3 on row 2 starts at 4. The pattern
        // hangs on the screen, not on the rectangle, so a second call over part of the area undoes
        // exactly the same pixels.
        for (int x = r.left + ((r.left + y) & 1); x < r.right; x += 2) {
            if (kind() == DisplayKind::truecolor)
                rgbRow(y)[x] ^= 0xFFFFFFu;
            else
                indexRow(y)[x] ^= indexMask;
        }
    }
    markChanged(r);
}

bool Screen::sizeFits(const char* what, int width, int height, std::string& error) {
    if (width >= 1 && height >= 1 && width <= largestSide && height <= largestSide) return true;
    error = std::string(what) + " would be " + std::to_string(width) + "x" + std::to_string(height) +
            " pixels; it can be 1x1 up to " + std::to_string(largestSide) + "x" + std::to_string(largestSide);
    return false;
}

int Screen::scaleForDpi(float dpi) {
    constexpr float ordinaryDpi = 96.0f, highDpiFrom = 1.5f;
    // Written as a negated comparison so that a NaN also ends here.
    if (!(dpi > 0.0f) || dpi > ordinaryDpi * 16) return 1;  // not told, or not to be believed
    const float times = dpi / ordinaryDpi;
    if (times < highDpiFrom) return 1;
    // Adding a half before the cut rounds to the nearest: 144 dpi gives 2, 240 gives 3, and 480
    // would give 5 but is held to 4.
    return std::min(maxScale, static_cast<int>(times + 0.5f));
}

// The row tables are sized by the clamped height_, not by the argument, which relies on height_
// being declared before them. Each row starts with the changed span INT32_MAX to 0, an empty one
// that min and max can widen without a special case.
Screen::Screen(DisplayKind kind, int width, int height)
    : kind_(kind),
      width_(std::clamp(width, 1, largestSide)),
      height_(std::clamp(height, 1, largestSide)),
      palette_(StartPalette(kind)),
      rowAt_(height_),
      changedFirst_(height_, INT32_MAX),
      changedLast_(height_, 0),
      heldRow_(height_),
      rowSource_(height_, 0),
      valuesTable_(height_, 0),
      rewritten_(height_, 0) {
    // Only the store the kind uses is allocated: a large truecolor screen
    // needs four bytes a pixel, and an index screen one.
    const size_t pixels = static_cast<size_t>(width_) * height_;
    if (kind_ == DisplayKind::truecolor)
        rgb_.assign(pixels, 0);
    else
        indexes_.assign(pixels, 0);
    for (int y = 0; y < height_; ++y) {
        rowAt_[y] = static_cast<size_t>(y) * width_;
        heldRow_[y] = y;
    }
}

void Screen::setSystemEntry(int index, Rgb colour) {
    // The standard colours of colors16 are fixed, and truecolor has no palette.
    if (kind_ != DisplayKind::palette256 || index < 0 || index > 255) return;
    // Setting the same colour again counts as no change, so it neither raises the version nor
    // causes a refresh.
    if (palette_[index] == colour) return;
    palette_[index] = colour;
    markPaletteChanged();
}

Rgb Screen::colourAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{};
    if (kind_ == DisplayKind::truecolor) return FromRgb32(rgbRow(y)[x]);
    return palette_[indexRow(y)[x]];
}

void Screen::toRgb(std::vector<uint32_t>& out) const {
    out.resize(static_cast<size_t>(width_) * height_);
    // Converts the 256 entries once rather than once for each pixel; truecolor rows are copied as
    // they are.
    std::array<uint32_t, 256> lookup;
    for (int i = 0; i < 256; ++i) lookup[i] = ToRgb32(palette_[i]);
    for (int y = 0; y < height_; ++y) {
        uint32_t* row = &out[static_cast<size_t>(y) * width_];
        if (kind_ == DisplayKind::truecolor) {
            std::copy_n(rgbRow(y), width_, row);
        } else {
            const uint8_t* in = indexRow(y);
            for (int x = 0; x < width_; ++x) row[x] = lookup[in[x]];
        }
    }
}

namespace {

// The part of r that lies on a screen of the given size.
ScreenRect ClipToScreen(const ScreenRect& r, int width, int height) {
    // A rectangle wholly outside comes back with its sides crossed, so callers test empty() before
    // using it.
    return ScreenRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}

}  // namespace

// A row that moved or was rewritten counts as changed over its whole width; only written columns
// are compared with those of the rectangle.
bool Screen::changedSinceRefresh(const ScreenRect& r) const {
    if (!pixelsChanged_) return false;
    const ScreenRect c = ClipToScreen(r, width_, height_);
    if (c.empty()) return false;
    for (int y = c.top; y < c.bottom; ++y) {
        if (heldRow_[y] != y || rewritten_[y] || writtenSinceRefresh(y, c.left, c.right)) return true;
    }
    return false;
}

void Screen::markChanged(const ScreenRect& r) {
    const ScreenRect c = ClipToScreen(r, width_, height_);
    if (c.empty()) return;
    for (int y = c.top; y < c.bottom; ++y) {
        // Each row keeps a single span, so writes to columns 10 to 20 and then 50 to 60 leave 10
        // to 60, and the gap counts as written too.
        changedFirst_[y] = std::min(changedFirst_[y], c.left);
        changedLast_[y] = std::max(changedLast_[y], c.right);
        // The notes described the pixels before this write. A caller that wants to note the new
        // ones must do so after markChanged, or they are lost here.
        rowSource_[y] = 0;
        valuesTable_[y] = 0;
    }
    pixelsChanged_ = true;
    ++version_;
}

// Uses the same row table as the pixels, so the values follow a moved row. After moveRows a
// pointer taken earlier may belong to another row.
uint8_t* Screen::rowValues(int y) {
    if (values_.empty()) values_.assign(static_cast<size_t>(width_) * height_, 0);
    return &values_[rowAt_[y]];
}

// Leaves the changed spans and the rows' notes alone, since the pixels are the same as before.
void Screen::markRewritten(int top, int bottom) {
    top = std::max(top, 0);
    bottom = std::min(bottom, height_);
    if (top >= bottom) return;
    std::fill(rewritten_.begin() + top, rewritten_.begin() + bottom, 1);
    pixelsChanged_ = true;
    ++version_;
}

int Screen::findRowSource(uintptr_t source) const {
    // Zero stands for no note and would otherwise match the first row without one.
    if (source == 0) return -1;
    const auto found = std::find(rowSource_.begin(), rowSource_.end(), source);
    return found == rowSource_.end() ? -1 : static_cast<int>(found - rowSource_.begin());
}

// Works by handing over entries of rowAt_. On 100 rows, a move of all by 10 is cut to rows 0 to
// 89, which take the memory of rows 10 to 99. Rows 90 to 99 must keep their pixels but have lost
// their memory, so these are copied into what rows 0 to 9 gave up.
void Screen::moveRows(int top, int bottom, int by) {
    // Only rows whose source lies on the screen too.
    top = std::max({top, 0, -by});
    bottom = std::min({bottom, height_, height_ - by});
    if (by == 0 || top >= bottom) return;
    // The rows that lose their memory to the moved rows but keep their
    // pixels (`kept`), and the memory that the moved rows give up
    // (`freed`), as many rows of each.
    const int count = std::min(bottom - top, by > 0 ? by : -by);
    // For rows 0 to 89 by 10, kept is 90 and freed is 0; for rows 10 to 99 by -10, kept is 0 and
    // freed is 90. The two ranges never overlap, even when the move is longer than the block.
    const int kept = by > 0 ? std::max(bottom, top + by) : top + by;
    const int freed = by > 0 ? top : std::max(top, bottom + by);
    // What the rows of the move's span held, before it.
    const int first = std::min(top, top + by), last = std::max(bottom, bottom + by);
    // The tables are copied first because source and destination may overlap: with a negative
    // `by`, the loop below would otherwise read entries that it had already replaced.
    const auto span = [first, last](const auto& all) { return std::vector(all.begin() + first, all.begin() + last); };
    const std::vector<size_t> at = span(rowAt_);
    const std::vector<int32_t> held = span(heldRow_), changedFirst = span(changedFirst_),
                               changedLast = span(changedLast_);
    const std::vector<uintptr_t> source = span(rowSource_);
    const std::vector<uint8_t> rewritten = span(rewritten_);
    const std::vector<uint64_t> valuesTable = span(valuesTable_);
    for (int y = top; y < bottom; ++y) {
        // The copies begin at row `first`, so their indexes are shifted by it.
        const int from = y + by - first;
        rowAt_[y] = at[from];
        // Takes the source's held row rather than y + by, so that several moves between two
        // refreshes add up.
        heldRow_[y] = held[from];
        changedFirst_[y] = changedFirst[from];
        changedLast_[y] = changedLast[from];
        rowSource_[y] = source[from];
        rewritten_[y] = rewritten[from];
        valuesTable_[y] = valuesTable[from];
    }
    const size_t bytes = rowBytes();
    for (int i = 0; i < count; ++i) {
        // Both places come from the old table: `own` is where the kept row's pixels still lie,
        // though a moved row shows them now. The copy must be done before the kept row is pointed
        // at its new memory.
        const size_t memory = at[freed + i - first], own = at[kept + i - first];
        if (kind_ == DisplayKind::truecolor)
            std::memcpy(&rgb_[memory], &rgb_[own], bytes);
        else
            std::memcpy(&indexes_[memory], &indexes_[own], bytes);
        // The values lie at the same offsets as the pixels, so they must be copied with them for
        // the kept row's table number to stay true.
        if (!values_.empty()) std::memcpy(&values_[memory], &values_[own], static_cast<size_t>(width_));
        rowAt_[kept + i] = memory;
    }
    rowsMoved_ = true;
    pixelsChanged_ = true;
    ++version_;
}

// Pixel tracking is untouched: changedSinceRefresh does not report a palette change, while
// anythingChanged does.
void Screen::markPaletteChanged() {
    paletteChanged_ = true;
    ++version_;
}

// What is on the screen now becomes the picture that later changes are measured against. The rows'
// source and value notes stay, as they describe the pixels and not the refresh, and the version is
// not raised.
void Screen::refreshed() {
    if (pixelsChanged_) {
        std::fill(changedFirst_.begin(), changedFirst_.end(), INT32_MAX);
        std::fill(changedLast_.begin(), changedLast_.end(), 0);
        std::fill(rewritten_.begin(), rewritten_.end(), 0);
    }
    if (rowsMoved_) {
        // Every row now holds its own row of the new picture; without this, the next refresh would
        // apply the old move again.
        for (int y = 0; y < height_; ++y) heldRow_[y] = y;
        rowsMoved_ = false;
    }
    pixelsChanged_ = false;
    paletteChanged_ = false;
}

}  // namespace platform
