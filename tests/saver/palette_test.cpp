// Palette construction: the gradient, the system entries, the extras, the
// colour table and the choice of colours for each picture.
#include <gtest/gtest.h>

#include <crt.h>

#include <array>
#include <cfloat>
#include <vector>

#include "colour/colours.h"
#include "colour/palette.h"
#include "crt/crt_controls.h"
#include "display/display.h"
#include "settings/settings.h"

namespace {

struct Entry {
    int red, green, blue, flags;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "(" << e.red << ", " << e.green << ", " << e.blue << ", flags " << e.flags << ")";
}

// A palette block and a bitmap header of the saver's own sizes, for a
// display of N entries.
class PaletteTest : public testing::Test {
protected:
    void SetUpDisplay(int16_t n, BYTE hardware = 1) {
        ResetDisplayState();
        ResetSettings();
        ResetPaletteSets();
        block.assign((n + 2) * 4, 0xCC);
        bitmap.assign(BITMAPINFO_SIZE, 0xCC);
        DisplayState.PaletteSize = n;
        DisplayState.HardwarePalette = hardware;
        SetUsableBand(n);
        DisplayState.Intensities[0] = DisplayState.Intensities[1] = DisplayState.Intensities[2] = 255;
        DisplayState.PaletteBlock = reinterpret_cast<LOGPALETTE*>(block.data());
        DisplayState.PaletteBlock->palVersion = 0x300;
        DisplayState.PaletteBlock->palNumEntries = n;
        DisplayState.BitmapInfo = reinterpret_cast<BITMAPINFO*>(bitmap.data());
    }
    void TearDown() override {
        platform::crt::Reset();
        ResetDisplayState();
    }
    Entry At(int k) const {
        const PALETTEENTRY& e = DisplayState.PaletteBlock->palPalEntry[k];
        return {e.peRed, e.peGreen, e.peBlue, e.peFlags};
    }
    WORD IndexAt(int k) const { return reinterpret_cast<const WORD*>(DisplayState.BitmapInfo->bmiColors)[k]; }

    std::vector<uint8_t> block, bitmap;
};

TEST_F(PaletteTest, UsableBand) {
    struct Case {
        int16_t n;
        int16_t first, last;
        uint16_t usable;
    };
    for (Case c : {Case{256, 10, 245, 236}, Case{16, 0, 15, 16}, Case{2, 0, 1, 2}, Case{255, 0, 254, 255}}) {
        SetUsableBand(c.n);
        EXPECT_EQ(DisplayState.FirstUsable, c.first) << c.n;
        EXPECT_EQ(DisplayState.LastUsable, c.last) << c.n;
        EXPECT_EQ(DisplayState.UsableCount, c.usable) << c.n;
    }
}

TEST_F(PaletteTest, WorkedExampleOfSetOne) {
    SetUpDisplay(256);
    SaverSettings.PaletteIndex = 0;  // BLUE, RED, GREEN
    BuildPalette();
    const std::vector<std::pair<int, Entry>> expected = {
        {9, {9, 0, 0, 2}},     {10, {0, 0, 255, 1}},  {11, {3, 0, 252, 1}},  {12, {6, 0, 249, 1}},
        {86, {249, 0, 6, 1}},  {87, {252, 0, 3, 1}},  {88, {255, 0, 0, 1}},  {89, {252, 3, 0, 1}},
        {165, {3, 252, 0, 1}}, {166, {0, 255, 0, 1}}, {167, {0, 252, 3, 1}}, {244, {0, 6, 249, 1}},
        {245, {0, 3, 252, 1}}, {246, {246, 0, 0, 2}}, {0, {0, 0, 0, 2}},     {255, {255, 0, 0, 2}},
    };
    for (auto [k, e] : expected) EXPECT_EQ(At(k), e) << "entry " << k;
}

TEST_F(PaletteTest, TerribleBlackensEverySecondUsableEntry) {
    SetUpDisplay(256);
    SaverSettings.PaletteIndex = 0;
    SaverSettings.PsycheExtra = PSYCHE_EXTRA_TERRIBLE;
    BuildPalette();
    int black = 0;
    for (int k = 10; k <= 245; k++) {
        if (k % 2 == 0) {
            EXPECT_EQ(At(k), (Entry{0, 0, 0, 1})) << k;
            black++;
        }
    }
    EXPECT_EQ(black, 118);
    EXPECT_EQ(At(245), (Entry{0, 3, 252, 1}));  // the last usable entry is never blackened

    SetUpDisplay(16);
    SaverSettings.PaletteIndex = 0;
    SaverSettings.PsycheExtra = PSYCHE_EXTRA_TERRIBLE;
    BuildPalette();
    for (int k = 0; k < 16; k++) EXPECT_EQ(At(k) == (Entry{0, 0, 0, 1}), k % 2 == 0 && k < 15) << k;
}

TEST_F(PaletteTest, EdgeCasesOfTheGradient) {
    // Eight stops on 236 entries: 29 each, the last (CYAN) owns 33 and blends back into BLUE.
    SetUpDisplay(256);
    SaverSettings.PaletteIndex = 1;
    BuildPalette();
    EXPECT_EQ(At(10), (Entry{0, 0, 255, 1}));             // BLUE
    EXPECT_EQ(At(10 + 29), (Entry{255, 255, 0, 1}));      // YELLOW
    EXPECT_EQ(At(10 + 7 * 29), (Entry{0, 255, 255, 1}));  // CYAN starts its run of 33
    EXPECT_EQ(At(245).blue, 255);                         // towards BLUE
    EXPECT_LE(At(245).green, 255 / 33 + 1);

    // One stop, and two equal stops: one flat colour.
    for (const char* text : {"magenta", "white white"}) {
        SetUpDisplay(256);
        ParsePaletteText(text, &PaletteSets[0]);
        SaverSettings.PaletteIndex = 0;
        BuildPalette();
        Entry flat = At(10);
        for (int k = 10; k <= 245; k++) ASSERT_EQ(At(k), flat) << text << " entry " << k;
    }

    // More stops than entries: one entry each, no system entries.
    SetUpDisplay(2);
    SaverSettings.PaletteIndex = 1;
    BuildPalette();
    EXPECT_EQ(At(0), (Entry{0, 0, 255, 1}));
    EXPECT_EQ(At(1), (Entry{255, 255, 0, 1}));

    // A stop that names no colour shows as 256 minus the intensity: 1 at full intensity.
    SetUpDisplay(256);
    ParsePaletteText("PURPLE", &PaletteSets[0]);
    SaverSettings.PaletteIndex = 0;
    BuildPalette();
    EXPECT_EQ(At(10), (Entry{1, 1, 1, 1}));
}

TEST(PaletteArithmetic, QuotientThenProductInExtendedPrecision) {
    // -256 / 82 * 41 lies just above -128 in extended precision.
    EXPECT_EQ(GradientOffset(-256, 82, 41), -127);
    EXPECT_EQ(GradientOffset(256, 82, 41), 127);
    EXPECT_EQ(GradientOffset(0, 82, 41), 0);
    EXPECT_EQ(GradientOffset(-256, 82, 0), 0);
    EXPECT_EQ(GradientOffset(257, 1, 0), 0);
    EXPECT_EQ(GradientOffset(-3, 3, 2), -2);
}

// Where the compiler's long double is the processor's 80-bit kind (x86), the
// integer form gives what it gives, for every climb, run and entry that a
// gradient of up to 256 entries can have.
TEST(PaletteArithmetic, SameAsTheProcessorsExtendedFloatingPoint) {
    if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "this build's long double has a mantissa of " << LDBL_MANT_DIG << " bits";
    int differences = 0;
    for (int n = 1; n <= 256; ++n)
        for (int d = -257; d <= 257; ++d) {
            const long double step = static_cast<long double>(d) / static_cast<long double>(n);
            for (int j = 0; j < n; ++j)
                if (GradientOffset(d, n, j) != static_cast<int>(step * static_cast<long double>(j)) &&
                    ++differences < 5)
                    ADD_FAILURE() << "d " << d << ", n " << n << ", j " << j << ": " << GradientOffset(d, n, j);
        }
    EXPECT_EQ(differences, 0);
}

TEST_F(PaletteTest, PepperAndConfettiIndexTables) {
    SetUpDisplay(256);
    SaverSettings.PsycheExtra = PSYCHE_EXTRA_PEPPER;
    SetUpColourTable();
    for (int v = 0; v < 256; v++) EXPECT_EQ(IndexAt(v), v % 2 ? 0 : 10 + v / 2) << v;

    SetUpDisplay(256);
    SaverSettings.PsycheExtra = PSYCHE_EXTRA_CONFETTI;
    SetUpColourTable();
    for (int v = 0; v < 256; v++) {
        int expected = v % 4 == 0 ? 10 + v / 2 : v % 4 == 1 ? 0 : v;
        EXPECT_EQ(IndexAt(v), expected) << v;
    }
    // The writes stay within the first 940 bytes of the table.
    EXPECT_EQ(bitmap[sizeof(BITMAPINFOHEADER) + 940], 0xCC);

    SetUpDisplay(256);
    SaverSettings.PsycheExtra = 7;
    SetUpColourTable();
    for (int v = 0; v < 256; v++) ASSERT_EQ(IndexAt(v), v);
}

TEST_F(PaletteTest, ColoursCopiedToTheTableWithoutHardwarePalette) {
    SetUpDisplay(256, 0);
    SaverSettings.PaletteIndex = 0;
    BuildPalette();
    CopyColoursToTable();
    const RGBQUAD& q = DisplayState.BitmapInfo->bmiColors[11];
    EXPECT_EQ(q.rgbRed, 3);
    EXPECT_EQ(q.rgbGreen, 0);
    EXPECT_EQ(q.rgbBlue, 252);
    EXPECT_EQ(q.rgbReserved, 0);
}

// The choice of colours, from fed random numbers.
struct PickCase {
    const char* name;
    BYTE fixed, random, predef;
    std::vector<int> numbers;  // fed to the generator
    WORD paletteIndex;
    std::array<BYTE, 3> intensities;
    size_t numbersUsed;
};

class PickColoursTest : public PaletteTest, public testing::WithParamInterface<PickCase> {};

TEST_P(PickColoursTest, DrawsInOrder) {
    const PickCase& c = GetParam();
    SetUpDisplay(256);
    SaverSettings.RandomGranularity = 0;
    SaverSettings.Granularity = 5;
    SaverSettings.FixedPalette = c.fixed;
    SaverSettings.RandomPalette = c.random;
    SaverSettings.PredefPalette = c.predef;
    SaverSettings.PaletteIndex = 4;
    platform::crt::FeedRandom(c.numbers);
    PickColours();
    EXPECT_EQ(SaverSettings.PaletteIndex, c.paletteIndex);
    EXPECT_EQ(DisplayState.Intensities[0], c.intensities[0]);
    EXPECT_EQ(DisplayState.Intensities[1], c.intensities[1]);
    EXPECT_EQ(DisplayState.Intensities[2], c.intensities[2]);
    EXPECT_EQ(c.numbers.size() - platform::crt::FedRandomLeft(), c.numbersUsed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickColoursTest,
    testing::Values(PickCase{"fixed", 1, 1, 1, {1, 2, 3}, 4, {255, 255, 255}, 0},
                    PickCase{"neither", 0, 0, 0, {1, 2, 3}, 4, {255, 255, 255}, 0},
                    PickCase{"onlyPredefined", 0, 0, 1, {10}, 3, {255, 255, 255}, 1},
                    // only random: count (5 mod 7) + 2 = 7 stops, then three intensities
                    // with k = 1 (10), k = 2 (134) and k = 100 (255).
                    PickCase{"onlyRandom", 0, 1, 0, {5, 0, 1, 2, 3, 4, 5, 6, 0, 1, 99}, 7, {10, 134, 255}, 11},
                    // both: 8 mod 4 = 0 takes a predefined set, anything else a generated one.
                    PickCase{"bothPredefined", 0, 1, 1, {8, 13}, 6, {255, 255, 255}, 2},
                    PickCase{"bothGenerated", 0, 1, 1, {9, 0, 3, 4, 99, 99, 99}, 7, {255, 255, 255}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaletteTest, GeneratedSetTakesColoursByIndex) {
    SetUpDisplay(256);
    SaverSettings.RandomGranularity = 0;
    SaverSettings.PredefPalette = 0;
    platform::crt::FeedRandom({0, 5, 5, 99, 99, 99});  // two stops, BLACK next to BLACK
    PickColours();
    EXPECT_EQ(PaletteSets[7].count, 2);
    EXPECT_EQ(PaletteSets[7].stops[0], 0u);
    EXPECT_EQ(PaletteSets[7].stops[1], 0u);
}

TEST_F(PaletteTest, Granularity) {
    struct Case {
        int16_t n;
        BYTE randomGranularity;
        WORD granularity;
        int16_t excludeZero;
        std::vector<int> numbers;
        WORD expected;
    };
    const Case cases[] = {
        {256, 0, 0, 0, {}, 0},                                   // stays 0
        {256, 0, 0, 1, {}, 1},                                   // ExcludeZero raises it
        {16, 0, 0, 0, {}, 1},                                    // a small palette raises it
        {256, 0, 7, 1, {}, 7},      {256, 1, 0, 0, {1, 2}, 33},  // 1 mod 3 != 0: lo 1; k = 3 gives 33
        {256, 1, 0, 0, {3, 1}, 49},                              // 3 mod 3 == 0: lo 0; k = 2 gives 49
        {256, 1, 0, 0, {3, 99}, 0},                              // lo 0, k = 100 gives 0
        {256, 1, 0, 1, {3, 99}, 1},
    };
    for (const Case& c : cases) {
        SetUpDisplay(c.n);
        SaverSettings.FixedPalette = 1;
        SaverSettings.RandomGranularity = c.randomGranularity;
        SaverSettings.Granularity = c.granularity;
        SaverSettings.ExcludeZero = c.excludeZero;
        platform::crt::FeedRandom(c.numbers);
        PickColours();
        EXPECT_EQ(SaverSettings.Granularity, c.expected);
        platform::crt::Reset();
    }
}

}  // namespace
