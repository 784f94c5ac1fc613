// The screen model: the start palettes of the display kinds, the display
// kind names, and the change tracking that paces the display.
#include <gtest/gtest.h>

#include "backend/screen.h"

namespace {

using platform::DisplayKind;
using platform::Rgb;
using platform::Screen;
using platform::ScreenRect;

// Exercises the screen model directly, without contexts or palettes of a program. Writes to
// palette entries and marked rectangles feed two separate records: a version that counts changes,
// and the changed area, which lasts until the next refresh. The tests read both to tell a real
// change from one that is ignored. Pixel colours are read back singly and as a whole picture.
TEST(ScreenModel, Palette256StartsWithTheStaticColoursAndFreeEntriesBlack) {
    const Screen screen(DisplayKind::palette256, 4, 4);
    const auto& p = screen.systemPalette();
    struct Case {
        int index;
        Rgb colour;
    };
    // The samples sit on the edges of the ranges: static colours up to 9 and from 246, free black
    // entries from 10 to 245.
    const Case cases[] = {
        {0, {0, 0, 0}},         {1, {128, 0, 0}},       {7, {192, 192, 192}},   {8, {192, 220, 192}},
        {9, {166, 202, 240}},   {10, {0, 0, 0}},        {128, {0, 0, 0}},       {245, {0, 0, 0}},
        {246, {255, 251, 240}}, {247, {160, 160, 164}}, {248, {128, 128, 128}}, {249, {255, 0, 0}},
        {252, {0, 0, 255}},     {255, {255, 255, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(p[c.index], c.colour) << "entry " << c.index;
}

TEST(ScreenModel, Colors16HoldsTheStandardColoursAndIgnoresPaletteChanges) {
    Screen screen(DisplayKind::colors16, 2, 2);
    EXPECT_EQ(screen.systemPalette()[7], (Rgb{192, 192, 192}));
    EXPECT_EQ(screen.systemPalette()[8], (Rgb{128, 128, 128}));
    EXPECT_EQ(screen.systemPalette()[15], (Rgb{255, 255, 255}));
    const uint64_t before = screen.version();
    // The write is dropped: entry 3 keeps its colour and the version does not move, so nothing
    // counts as changed.
    screen.setSystemEntry(3, Rgb{1, 2, 3});
    EXPECT_EQ(screen.systemPalette()[3], (Rgb{128, 128, 0}));
    EXPECT_EQ(screen.version(), before);
}

TEST(ScreenModel, DisplayKindNamesRoundTripAndNothingElseParses) {
    for (DisplayKind k : {DisplayKind::palette256, DisplayKind::colors16, DisplayKind::truecolor}) {
        DisplayKind parsed = DisplayKind::palette256;
        ASSERT_TRUE(platform::ParseDisplayKind(platform::DisplayKindName(k), parsed));
        EXPECT_EQ(parsed, k);
    }
    // Starts at a known kind so that the last check can show that failed parses leave the output
    // alone.
    DisplayKind kind = DisplayKind::colors16;
    // Names must match exactly: a capital letter, a shortened name or a trailing space is enough
    // to fail.
    for (const char* bad : {"", "Palette256", "palette", "truecolor ", "256"})
        EXPECT_FALSE(platform::ParseDisplayKind(bad, kind)) << bad;
    EXPECT_FALSE(platform::ParseDisplayKind(nullptr, kind));
    EXPECT_EQ(kind, DisplayKind::colors16);
}

TEST(ScreenModel, ChangesAreTrackedByRowAndColumnUntilTheRefresh) {
    Screen screen(DisplayKind::palette256, 10, 5);
    EXPECT_FALSE(screen.anythingChanged());
    // Right and bottom are exclusive, so this marks columns 2 and 3 of rows 1 and 2. The first
    // query below shares just pixel (3, 2) with it, while one starting at column 4 or row 3 shares
    // none.
    screen.markChanged(ScreenRect{2, 1, 4, 3});
    EXPECT_TRUE(screen.anythingChanged());
    EXPECT_TRUE(screen.changedSinceRefresh(ScreenRect{3, 2, 9, 5}));    // overlaps
    EXPECT_FALSE(screen.changedSinceRefresh(ScreenRect{4, 1, 9, 3}));   // same rows, columns beside
    EXPECT_FALSE(screen.changedSinceRefresh(ScreenRect{0, 3, 10, 5}));  // rows below
    // Lies on the changed area but has no width, so it overlaps nothing.
    EXPECT_FALSE(screen.changedSinceRefresh(ScreenRect{2, 1, 2, 3}));   // empty
    screen.refreshed();
    EXPECT_FALSE(screen.anythingChanged());
    EXPECT_FALSE(screen.changedSinceRefresh(ScreenRect{0, 0, 10, 5}));
}

TEST(ScreenModel, EveryChangeCountsAndAnUnchangedEntryDoesNot) {
    Screen screen(DisplayKind::palette256, 3, 3);
    const uint64_t start = screen.version();
    screen.setSystemEntry(20, Rgb{1, 2, 3});
    EXPECT_TRUE(screen.anythingChanged());
    screen.refreshed();
    // The entry already holds this colour, so the write neither marks the screen nor raises the
    // version.
    screen.setSystemEntry(20, Rgb{1, 2, 3});
    EXPECT_FALSE(screen.anythingChanged());
    screen.markChanged(ScreenRect{-5, -5, 1, 1});  // only its part on the screen
    // One for the first palette write and one for the marked rectangle, which is cut to pixel (0,
    // 0); the repeated write and the refresh add nothing.
    EXPECT_EQ(screen.version(), start + 2);
    EXPECT_TRUE(screen.changedSinceRefresh(ScreenRect{0, 0, 1, 1}));
}

TEST(ScreenModel, TruecolorPixelsShowTheirOwnColour) {
    Screen screen(DisplayKind::truecolor, 3, 2);
    // The pixel is packed as 0x00RRGGBB, so 0x12 is the red part.
    screen.rgbRow(1)[2] = 0x00123456;
    EXPECT_EQ(screen.colourAt(2, 1), (Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(screen.colourAt(3, 1), (Rgb{}));  // outside the screen
    std::vector<uint32_t> all;
    screen.toRgb(all);
    ASSERT_EQ(all.size(), 6u);
    // Rows follow each other from the top: row 1, column 2 at width 3 is element 1 * 3 + 2 = 5.
    EXPECT_EQ(all[5], 0x00123456u);
}

}  // namespace
