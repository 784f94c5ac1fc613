// The screen model: the start palettes of the display kinds, the display
// kind names, and the change tracking that paces the display.
#include <gtest/gtest.h>

#include "backend/screen.h"

namespace {

using platform::DisplayKind;
using platform::Rgb;
using platform::Screen;
using platform::ScreenRect;

TEST(ScreenModel, Palette256StartsWithTheStaticColoursAndFreeEntriesBlack) {
    const Screen screen(DisplayKind::palette256, 4, 4);
    const auto& p = screen.systemPalette();
    struct Case {
        int index;
        Rgb colour;
    };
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
    DisplayKind kind = DisplayKind::colors16;
    for (const char* bad : {"", "Palette256", "palette", "truecolor ", "256"})
        EXPECT_FALSE(platform::ParseDisplayKind(bad, kind)) << bad;
    EXPECT_FALSE(platform::ParseDisplayKind(nullptr, kind));
    EXPECT_EQ(kind, DisplayKind::colors16);
}

TEST(ScreenModel, ChangesAreTrackedByRowAndColumnUntilTheRefresh) {
    Screen screen(DisplayKind::palette256, 10, 5);
    EXPECT_FALSE(screen.anythingChanged());
    screen.markChanged(ScreenRect{2, 1, 4, 3});
    EXPECT_TRUE(screen.anythingChanged());
    EXPECT_TRUE(screen.changedSinceRefresh(ScreenRect{3, 2, 9, 5}));    // overlaps
    EXPECT_FALSE(screen.changedSinceRefresh(ScreenRect{4, 1, 9, 3}));   // same rows, columns beside
    EXPECT_FALSE(screen.changedSinceRefresh(ScreenRect{0, 3, 10, 5}));  // rows below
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
    screen.setSystemEntry(20, Rgb{1, 2, 3});
    EXPECT_FALSE(screen.anythingChanged());
    screen.markChanged(ScreenRect{-5, -5, 1, 1});  // only its part on the screen
    EXPECT_EQ(screen.version(), start + 2);
    EXPECT_TRUE(screen.changedSinceRefresh(ScreenRect{0, 0, 1, 1}));
}

TEST(ScreenModel, TruecolorPixelsShowTheirOwnColour) {
    Screen screen(DisplayKind::truecolor, 3, 2);
    screen.rgbRow(1)[2] = 0x00123456;
    EXPECT_EQ(screen.colourAt(2, 1), (Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(screen.colourAt(3, 1), (Rgb{}));  // outside the screen
    std::vector<uint32_t> all;
    screen.toRgb(all);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[5], 0x00123456u);
}

}  // namespace

// A screen whose every row holds its own number, in every pixel.
Screen NumberedRows(DisplayKind kind, int width, int height) {
    Screen screen(kind, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (kind == DisplayKind::truecolor)
                screen.rgbRow(y)[x] = 0x010101u * static_cast<uint32_t>(y + 1);
            else
                screen.indexRow(y)[x] = static_cast<uint8_t>(y + 1);
        }
    return screen;
}

// The number that row y holds (0 when its pixels disagree).
int NumberOf(const Screen& screen, int y) {
    const uint32_t first = screen.kind() == DisplayKind::truecolor ? screen.rgbRow(y)[0] & 0xFF : screen.indexRow(y)[0];
    for (int x = 1; x < screen.width(); ++x) {
        const uint32_t p = screen.kind() == DisplayKind::truecolor ? screen.rgbRow(y)[x] & 0xFF : screen.indexRow(y)[x];
        if (p != first) return 0;
    }
    return static_cast<int>(first) - 1;
}

TEST(ScreenModel, MovedRowsTakeTheirSourcesPixelsAndEveryOtherRowKeepsItsOwn) {
    struct Case {
        int top, bottom, by;
        std::vector<int> rows;  // the row whose pixels each row holds after the move
    };
    const Case cases[] = {
        {0, 10, 3, {3, 4, 5, 6, 7, 8, 9, 7, 8, 9}},   // up, the whole screen: its sources end at the bottom
        {0, 7, 3, {3, 4, 5, 6, 7, 8, 9, 7, 8, 9}},    // the same, as a scroll asks for it
        {2, 4, 3, {0, 1, 5, 6, 4, 5, 6, 7, 8, 9}},    // a band of fewer rows than it moves
        {1, 5, 1, {0, 2, 3, 4, 5, 5, 6, 7, 8, 9}},    // one row up
        {3, 10, -2, {0, 1, 2, 1, 2, 3, 4, 5, 6, 7}},  // down, its sources above it
        {0, 2, -1, {0, 0, 2, 3, 4, 5, 6, 7, 8, 9}},   // down from the top: only what has a source moves
        {8, 12, 1, {0, 1, 2, 3, 4, 5, 6, 7, 9, 9}},   // past the bottom: only rows on the screen
        {0, 10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},   // nowhere
        {0, 10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // its sources all off the screen
    };
    for (DisplayKind kind : {DisplayKind::palette256, DisplayKind::truecolor}) {
        for (const Case& c : cases) {
            Screen screen = NumberedRows(kind, 5, 10);
            screen.moveRows(c.top, c.bottom, c.by);
            for (int y = 0; y < 10; ++y)
                EXPECT_EQ(NumberOf(screen, y), c.rows[y]) << DisplayKindName(kind) << " rows " << c.top << ".."
                                                          << c.bottom << " by " << c.by << ", row " << y;
            // What a display showed of each row at the last refresh.
            for (int y = 0; y < 10; ++y) EXPECT_EQ(screen.heldRow(y), c.rows[y]) << "row " << y;
            // Each row has pixels of its own: a write to one shows nowhere else.
            for (int y = 0; y < 10; ++y) {
                if (kind == DisplayKind::truecolor) {
                    screen.rgbRow(y)[0] = 100u + y;
                } else {
                    screen.indexRow(y)[0] = static_cast<uint8_t>(100 + y);
                }
            }
            for (int y = 0; y < 10; ++y) {
                const uint32_t p = kind == DisplayKind::truecolor ? screen.rgbRow(y)[0] : screen.indexRow(y)[0];
                EXPECT_EQ(p, 100u + y) << "row " << y << " shares its pixels";
            }
        }
    }
}

TEST(ScreenModel, AMoveCountsAsAChangeAndCarriesTheRowsNotesAndWrites) {
    Screen screen = NumberedRows(DisplayKind::palette256, 6, 8);
    screen.setRowSource(5, 0x5000);
    screen.setRowSource(1, 0x1000);
    for (int y = 0; y < 8; ++y) {
        std::fill_n(screen.rowValues(y), 6, static_cast<uint8_t>(50 + y));
        screen.setRowValuesTable(y, 700 + y);
    }
    screen.markChanged(ScreenRect{2, 4, 3, 5});  // row 4, column 2
    screen.setRowSource(4, 0x4000);
    const uint64_t before = screen.version();
    screen.moveRows(0, 6, 2);
    EXPECT_GT(screen.version(), before);
    EXPECT_TRUE(screen.rowsMoved());
    // Rows 0..5 moved: changed for pacing, whatever their columns.
    EXPECT_TRUE(screen.changedSinceRefresh(ScreenRect{5, 0, 6, 1}));
    // Rows 6 and 7 kept their own pixels: not changed.
    EXPECT_FALSE(screen.changedSinceRefresh(ScreenRect{0, 6, 6, 8}));
    // The write of row 4 went with it to row 2; the notes too.
    EXPECT_TRUE(screen.writtenSinceRefresh(2, 2, 3));
    EXPECT_FALSE(screen.writtenSinceRefresh(4, 0, 6));
    EXPECT_EQ(screen.rowSource(3), 0x5000u);
    EXPECT_EQ(screen.rowSource(2), 0x4000u);
    EXPECT_EQ(screen.findRowSource(0x5000), 3);
    EXPECT_EQ(screen.findRowSource(0x1000), -1);  // row 1 moved out at the top
    EXPECT_EQ(screen.findRowSource(0), -1);
    // The kept values and their table go with the rows too; the rows that
    // keep their pixels keep their values.
    for (int y = 0; y < 8; ++y) {
        const int from = y < 6 ? y + 2 : y;
        EXPECT_EQ(screen.rowValues(y)[5], 50 + from) << "row " << y;
        // Row 4 was written before the move: its values are not known.
        EXPECT_EQ(screen.rowValuesTable(y), from == 4 ? 0u : 700u + from) << "row " << y;
    }
    // A write forgets the note of its rows, and what their values were.
    screen.markChanged(ScreenRect{0, 3, 1, 4});
    EXPECT_EQ(screen.rowSource(3), 0u);
    EXPECT_EQ(screen.rowValuesTable(3), 0u);
    // The refresh: every row holds itself again, nothing changed.
    screen.refreshed();
    EXPECT_FALSE(screen.rowsMoved());
    EXPECT_FALSE(screen.changedSinceRefresh(ScreenRect{0, 0, 6, 8}));
    for (int y = 0; y < 8; ++y) EXPECT_EQ(screen.heldRow(y), y);
    std::vector<uint32_t> all;
    screen.toRgb(all);
    EXPECT_EQ(all[0], 0x808000u);  // row 0 holds old row 2: index 3, dark yellow
}
