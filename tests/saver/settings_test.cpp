// The settings store over control.ini.
#include <gtest/gtest.h>

#include <scrnsave.h>

#include "saver_fixture.h"

namespace {

using saver_test::ReadControlIni;
using saver_test::WriteControlIni;

// Feeds LoadSettings a control.ini and checks both the globals it fills and the text it leaves
// behind. A test starts with a fresh process from SetUp, writes the ini where it needs one, calls
// LoadSettings, then compares SaverSettings and PaletteSets with what Stored or ReadControlIni
// finds in the file. Whether TimeOnScreen is given matters throughout: when it is missing or 65535
// the load is a first run, which writes the section back. Stored answers 4242 for a missing key, a
// number no test expects, so an unwritten key cannot pass.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override { saver_test::FreshSaverProcess(); }
    UINT Stored(const char* key) { return GetPrivateProfileInt("ScreenSaver.Selvane", key, 4242, "control.ini"); }
};

TEST_F(SettingsTest, FirstRunWritesTheWholeSectionInOrder) {
    LoadSettings();
    // Each palette line is eight names joined by seven spaces, with unused places left empty.
    // Three names therefore end in five spaces, two in six, and a full set of eight in none.
    EXPECT_EQ(ReadControlIni(),
              "[ScreenSaver.Selvane]\n"
              "TimeOnScreen=3\n"
              "Granularity=1\n"
              "RandomGranularity=1\n"
              "PaletteIndex=1\n"
              "RandomPalette=1\n"
              "PredefPalette=1\n"
              "FixedPalette=0\n"
              "SpecialEffects=0\n"
              "PsycheDelay=10\n"
              "PsycheExtra=0\n"
              "PWProtected=0\n"
              "NoBlank=0\n"
              "ExcludeZero=0\n"
              "Palette1=BLUE RED GREEN     \n"
              "Palette2=BLUE YELLOW MAGENTA GREEN WHITE BLACK RED CYAN\n"
              "Palette3=WHITE CYAN WHITE     \n"
              "Palette4=CYAN BLUE CYAN     \n"
              "Palette5=BLUE BLACK RED YELLOW    \n"
              "Palette6=YELLOW MAGENTA      \n"
              "Palette7=YELLOW RED      \n");
    EXPECT_EQ(SaverSettings.TimeOnScreen, 3);
    // The file counts palettes from 1, memory from 0: the stored 1 is index 0 here.
    EXPECT_EQ(SaverSettings.PaletteIndex, 0);
    EXPECT_EQ(SaverSettings.RandomGranularity, 1);
    EXPECT_STREQ(IniFileName, "control.ini");
    EXPECT_STREQ(PasswordFlagKey, "PWProtected");
}

TEST_F(SettingsTest, FirstRunRewritesPresentKeysMadeValid) {
    WriteControlIni("[ScreenSaver.Selvane]\nPaletteIndex=9\nSpecialEffects=4\nPWProtected=1\n");
    LoadSettings();
    // 9 is one-based, so (9 - 1) % 7 gives index 1, written back as 2.
    EXPECT_EQ(Stored("PaletteIndex"), 2u);
    // Effects wrap modulo 3: 4 becomes 1, moving clouds.
    EXPECT_EQ(Stored("SpecialEffects"), 1u);
    EXPECT_EQ(Stored("TimeOnScreen"), 3u);
    EXPECT_EQ(Stored("PWProtected"), 1u);
    EXPECT_EQ(SaverSettings.PWProtected, 1);
    EXPECT_EQ(SaverSettings.MovingClouds, 1);
}

TEST_F(SettingsTest, TimeOnScreen65535CountsAsAFirstRunEveryTime) {
    WriteControlIni("[ScreenSaver.Selvane]\nTimeOnScreen=65535\nPaletteIndex=9\n");
    LoadSettings();
    EXPECT_EQ(SaverSettings.TimeOnScreen, 65535);
    EXPECT_EQ(Stored("TimeOnScreen"), 65535u);
    EXPECT_EQ(Stored("PaletteIndex"), 2u);
    // TimeOnScreen still holds 65535, so the second load rewrites too: 8 wraps to index 0, stored
    // as 1.
    WritePrivateProfileString("ScreenSaver.Selvane", "PaletteIndex", "8", "control.ini");
    LoadSettings();
    EXPECT_EQ(Stored("PaletteIndex"), 1u);
}

TEST_F(SettingsTest, NumbersAreMadeValidOnReading) {
    struct Case {
        const char* text;
        WORD paletteIndex;
        BYTE moving, psychedelic;
    };
    // The palette index is the 16-bit value less one, modulo 7: 0 wraps to 65535, which leaves 1,
    // and -1 reads as 65535, giving 65534 and so 0. Effects are the value modulo 3, where 1 is
    // moving and 2 psychedelic: 65534 leaves 2.
    const Case cases[] = {
        {"0", 1, 0, 0},     {"8", 0, 0, 1}, {"9", 1, 0, 0}, {"65535", 0, 0, 0},
        {"65534", 6, 0, 1}, {"3", 2, 0, 0}, {"4", 3, 1, 0}, {"-1", 0, 0, 0},
    };
    for (const Case& c : cases) {
        WriteControlIni(std::string("[ScreenSaver.Selvane]\nTimeOnScreen=3\nPaletteIndex=") + c.text +
                        "\nSpecialEffects=" + c.text + "\n");
        LoadSettings();
        EXPECT_EQ(SaverSettings.PaletteIndex, c.paletteIndex) << c.text;
        EXPECT_EQ(SaverSettings.MovingClouds, c.moving) << c.text;
        EXPECT_EQ(SaverSettings.Psychedelic, c.psychedelic) << c.text;
    }
}

TEST_F(SettingsTest, FlagsKeepTheirWidths) {
    WriteControlIni(
        "[ScreenSaver.Selvane]\nTimeOnScreen=3\nRandomPalette=256\nNoBlank=256\nExcludeZero=256\n"
        "PsycheExtra=7\nPWProtected=1\nGranularity=70000\n");
    LoadSettings();
    // Only the low byte of 256 is kept here, and that is 0; the next two flags must not lose the
    // high bits.
    EXPECT_EQ(SaverSettings.RandomPalette, 0);
    EXPECT_NE(SaverSettings.NoBlank, 0);
    EXPECT_NE(SaverSettings.ExcludeZero, 0);
    // A flag's number is kept as given, not reduced to 1.
    EXPECT_EQ(SaverSettings.PsycheExtra, 7);
    EXPECT_EQ(SaverSettings.PWProtected, 1);
    // 70000 keeps its low 16 bits, 4464.
    EXPECT_EQ(SaverSettings.Granularity, 70000 % 65536);
}

TEST_F(SettingsTest, PaletteSetsFromTheFile) {
    WriteControlIni("[ScreenSaver.Selvane]\nPalette3=\nPalette6=white black\nPalette1=BLUE PURPLE RED\n");
    LoadSettings();
    EXPECT_EQ(PaletteSets[2].count, 3);  // empty: built in
    EXPECT_EQ(PaletteSets[5].count, 2);
    EXPECT_EQ(PaletteSets[0].count, 3);
    // An unknown name holds its place as a vacant stop instead of closing the gap, so RED stays
    // third.
    EXPECT_EQ(PaletteSets[0].stops[1], VacantStop);
    char text[100];
    GetPrivateProfileString("ScreenSaver.Selvane", "Palette3", "", text, sizeof text, "control.ini");
    EXPECT_STREQ(text, "WHITE CYAN WHITE");  // trimmed on reading
    GetPrivateProfileString("ScreenSaver.Selvane", "Palette1", "", text, sizeof text, "control.ini");
    // The vacant stop is written as an empty name, hence two spaces.
    EXPECT_STREQ(text, "BLUE  RED");
}

TEST_F(SettingsTest, ALongValueIsCutSafely) {
    std::string longValue(2000, 'x');
    WriteControlIni("[ScreenSaver.Selvane]\nTimeOnScreen=3\nPalette2=red " + longValue + " blue\n");
    LoadSettings();
    // A count of 3 would mean that blue, beyond the 2000 letters, had still been read.
    EXPECT_EQ(PaletteSets[1].count, 2);  // the cut value holds RED and a long word
    EXPECT_EQ(PaletteSets[1].stops[0], 1u);
    EXPECT_EQ(PaletteSets[1].stops[1], VacantStop);
}

TEST_F(SettingsTest, OtherSectionsAndCommentsSurvive) {
    // No TimeOnScreen here, so the load does write. The new keys must take up the file's CRLF line
    // ends.
    const std::string before =
        "; my settings\r\n[Desktop]\r\nPattern=(None)\r\n\r\n[ScreenSaver.Selvane]\r\n"
        "; keep me\r\nUnknownKey=5\r\n\r\n[Other]\r\nx = 1\r\n";
    WriteControlIni(before);
    LoadSettings();
    std::string after = ReadControlIni();
    for (const char* kept : {"; my settings\r\n[Desktop]\r\nPattern=(None)\r\n", "; keep me\r\n", "UnknownKey=5\r\n",
                             "[Other]\r\nx = 1\r\n", "TimeOnScreen=3\r\n"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept << "\n--- in ---\n" << after;
}

}  // namespace
