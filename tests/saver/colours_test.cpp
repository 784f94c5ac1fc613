// Colour names, palette sets and their text form.
#include <gtest/gtest.h>

#include <string>

#include "colour/colours.h"

namespace {

constexpr COLOURSTOP Blue = 0x00010000, Yellow = 0x00000101, Magenta = 0x00010001, Green = 0x00000100,
                     White = 0x00010101, Black = 0, Red = 1, Cyan = 0x00010100;

struct ParseCase {
    const char* text;
    int count;  // expected count after the read
    std::vector<COLOURSTOP> stops;
    const char* written;  // the text written back
};

PALETTESET Parsed(const char* text, const PALETTESET& before) {
    PALETTESET set = before;
    ParsePaletteText(text, &set);
    return set;
}

std::string Formatted(const PALETTESET& set) {
    char text[500];
    FormatPaletteText(&set, text, sizeof text);
    return text;
}

class PaletteText : public testing::TestWithParam<ParseCase> {};

TEST_P(PaletteText, ReadsAndWritesBack) {
    const ParseCase& c = GetParam();
    ResetPaletteSets();
    PALETTESET set = Parsed(c.text, PaletteSets[2]);  // set 3: WHITE CYAN WHITE
    ASSERT_EQ(set.count, c.count);
    for (int k = 0; k < 8; k++) {
        COLOURSTOP expected = k < static_cast<int>(c.stops.size()) ? c.stops[k] : VacantStop;
        EXPECT_EQ(set.stops[k], expected) << "stop " << k;
    }
    EXPECT_EQ(Formatted(set), c.written);
}

const std::string V = "";
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteText,
    testing::Values(ParseCase{"white black", 2, {White, Black}, "WHITE BLACK      "},
                    ParseCase{"wHiTe BlAcK", 2, {White, Black}, "WHITE BLACK      "},
                    ParseCase{"blue yellow magenta green white black red cyan blue",
                              8,
                              {Blue, Yellow, Magenta, Green, White, Black, Red, Cyan},
                              "BLUE YELLOW MAGENTA GREEN WHITE BLACK RED CYAN"},
                    // Absent, empty or blank: the set keeps what it held.
                    ParseCase{"", 3, {White, Cyan, White}, "WHITE CYAN WHITE     "},
                    ParseCase{"   \t  ", 3, {White, Cyan, White}, "WHITE CYAN WHITE     "},
                    // A word that names no colour keeps its place and is written as an empty field.
                    ParseCase{"BLUE PURPLE RED", 3, {Blue, VacantStop, Red}, "BLUE  RED     "},
                    ParseCase{"BLU BLUES BLUE-GREEN", 3, {VacantStop, VacantStop, VacantStop}, "       "},
                    ParseCase{"red", 1, {Red}, "RED       "},
                    ParseCase{"BLUE\tRED\t\tGREEN", 3, {Blue, Red, Green}, "BLUE RED GREEN     "},
                    // 40 characters: no colour, never an overrun, never split into words.
                    ParseCase{"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXBLUE CYAN", 2, {VacantStop, Cyan}, " CYAN      "},
                    ParseCase{"XXXXXXXXXXXXXXXBLUE", 1, {VacantStop}, "       "}));

TEST(PaletteText, UnknownWordsCloseUpOnTheNextRead) {
    PALETTESET set = Parsed("BLUE PURPLE RED", PaletteSets[0]);
    PALETTESET again = Parsed(Formatted(set).c_str(), set);
    EXPECT_EQ(again.count, 2);
    EXPECT_EQ(again.stops[0], Blue);
    EXPECT_EQ(again.stops[1], Red);
    EXPECT_EQ(again.stops[2], VacantStop);
}

TEST(PaletteText, BuiltInSetOneIsNineteenCharacters) {
    ResetPaletteSets();
    EXPECT_EQ(Formatted(PaletteSets[0]), "BLUE RED GREEN     ");
    EXPECT_EQ(Formatted(PaletteSets[0]).size(), 19u);
}

TEST(ColourNames, ConvertBothWays) {
    char word[] = "cyan";
    EXPECT_EQ(ColourFromName(word), Cyan);
    EXPECT_STREQ(word, "CYAN");  // upper-cased in place
    EXPECT_STREQ(NameFromColour(Magenta), "MAGENTA");
    EXPECT_STREQ(NameFromColour(VacantStop), "");
    EXPECT_STREQ(NameFromColour(0x01000000), "");  // a fourth byte that is not 0
    EXPECT_STREQ(NameFromColour(0x00000002), "");  // a unit that is not 0 or 1
}

}  // namespace
