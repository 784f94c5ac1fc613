// Realizing logical palettes into the system palette, and animating them.
#include "gdi_fixture.h"

namespace gdi_test {
namespace {

Rgb Band(int k) { return Rgb{static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k), 77}; }

class Realization : public GdiTest {
protected:
    void SetUp() override {
        Display(DisplayKind::palette256, 16, 16);
        dc = ScreenDC();
    }
    HDC dc = 0;
};

TEST_F(Realization, ReservedEntriesTakeTheFreeEntriesInOrderAndExplicitOnesNameSystemEntries) {
    const HPALETTE palette = MakePalette(ReservedBandPalette(Band));
    SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 236);
    const auto& system = screen().systemPalette();
    for (int k = 10; k <= 245; ++k) EXPECT_EQ(system[k], Band(k)) << k;
    EXPECT_EQ(system[9], (Rgb{166, 202, 240}));  // the static colours stay
    EXPECT_EQ(system[246], (Rgb{255, 251, 240}));
    EXPECT_EQ(RealizePalette(dc), 0);  // nothing changes a second time
}

TEST_F(Realization, PlainEntriesShareExactColoursThenTakeFreeEntriesThenTheNearest) {
    std::vector<PALETTEENTRY> entries = {
        {255, 0, 0, 0},  // the static red: shared, takes nothing
        {1, 2, 3, 0},    // new: the first free entry
        {1, 2, 3, 0},    // the same again: shares it
    };
    const HPALETTE palette = MakePalette(entries);
    SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 1);
    EXPECT_EQ(screen().systemPalette()[10], (Rgb{1, 2, 3}));
    EXPECT_EQ(screen().systemPalette()[11], (Rgb{}));

    // The transfer shows which system entries the three entries map to.
    Dib dib(3, 1);
    for (int v = 0; v < 3; ++v) {
        dib.setIndex(v, static_cast<uint16_t>(v));
        dib.at(v, 0) = static_cast<uint8_t>(v);
    }
    SetDIBitsToDevice(dc, 0, 0, 3, 1, 0, 0, 0, 1, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS);
    EXPECT_EQ(screen().indexRow(0)[0], 249);
    EXPECT_EQ(screen().indexRow(0)[1], 10);
    EXPECT_EQ(screen().indexRow(0)[2], 10);
}

TEST_F(Realization, WhenTheFreeEntriesRunOutTheNearestSharedColourIsUsed) {
    // 236 reserved entries fill the free part; one more plain entry must
    // make do with the nearest colour that is not reserved.
    auto entries = ReservedBandPalette(Band);
    entries.push_back(PALETTEENTRY{250, 5, 5, 0});
    const HPALETTE palette = MakePalette(entries);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    Dib dib(1, 1);
    dib.setIndex(0, 256);
    SetDIBitsToDevice(dc, 0, 0, 1, 1, 0, 0, 0, 1, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS);
    EXPECT_EQ(screen().indexRow(0)[0], 249);  // the static red, not a reserved entry
}

TEST_F(Realization, ABackgroundPaletteLeavesTheForegroundPalettesEntriesAlone) {
    const HPALETTE front = MakePalette({{9, 9, 9, PC_RESERVED}, {8, 8, 8, PC_RESERVED}});
    SelectPalette(dc, front, FALSE);
    RealizePalette(dc);
    const HDC other = ScreenDC();
    const HPALETTE back = MakePalette({{7, 7, 7, PC_RESERVED}});
    SelectPalette(other, back, TRUE);
    EXPECT_EQ(RealizePalette(other), 1);
    EXPECT_EQ(screen().systemPalette()[10], (Rgb{9, 9, 9}));
    EXPECT_EQ(screen().systemPalette()[11], (Rgb{8, 8, 8}));
    EXPECT_EQ(screen().systemPalette()[12], (Rgb{7, 7, 7}));
}

TEST_F(Realization, ResetPutsTheSystemPaletteBack) {
    SelectPalette(dc, MakePalette(ReservedBandPalette(Band)), FALSE);
    RealizePalette(dc);
    platform::gdi::Reset();
    EXPECT_EQ(screen().systemPalette()[100], (Rgb{}));
    EXPECT_EQ(screen().systemPalette()[255], (Rgb{255, 255, 255}));
}

TEST_F(Realization, SystemPaletteEntriesCanBeRead) {
    PALETTEENTRY got[4] = {};
    EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 0, nullptr), 256);
    EXPECT_EQ(GetSystemPaletteEntries(dc, 253, 4, got), 3);
    EXPECT_EQ(got[2].peRed, 255);
    EXPECT_EQ(got[2].peGreen, 255);
    EXPECT_EQ(GetSystemPaletteEntries(dc, 256, 1, got), 0);
}

TEST_F(GdiTest, DisplaysWithoutAHardwarePaletteRealizeNothing) {
    for (DisplayKind kind : {DisplayKind::colors16, DisplayKind::truecolor}) {
        Display(kind);
        const HDC dc = ScreenDC();
        const auto before = screen().systemPalette();
        SelectPalette(dc, MakePalette(ReservedBandPalette(Band)), FALSE);
        EXPECT_EQ(RealizePalette(dc), 0);
        EXPECT_EQ(screen().systemPalette(), before);
        PALETTEENTRY e;
        EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 1, &e), 0);
    }
}

class Animation : public GdiTest {
protected:
    // A frame whose every pixel value is the palette index it shows, as a
    // program with an index colour table draws it, realized and on screen.
    void SetUp() override {
        Display(DisplayKind::palette256, 16, 16);
        dc = ScreenDC();
        palette = MakePalette(ReservedBandPalette(Band));
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        Dib dib(16, 16);
        dib.identityIndexes();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) dib.at(x, y) = static_cast<uint8_t>(y * 16 + x);
        SetDIBitsToDevice(dc, 0, 0, 16, 16, 0, 0, 0, 16, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS);
        platform::trace::Active()->clear();
        screen().refreshed();
    }
    // The screen position of a pixel of value v (scan line 0 is the bottom row).
    Rgb ShownColour(int v) { return screen().colourAt(v % 16, 15 - v / 16); }

    HDC dc = 0;
    HPALETTE palette = 0;
};

TEST_F(Animation, ChangesTheColoursOnTheScreenWithoutATransfer) {
    ASSERT_EQ(ShownColour(100), Band(100));
    std::vector<PALETTEENTRY> rotated(236);
    for (int k = 0; k < 236; ++k) {
        const Rgb c = Band(10 + (k + 1) % 236);
        rotated[k] = PALETTEENTRY{c.red, c.green, c.blue, PC_RESERVED};
    }
    AnimatePalette(palette, 10, 236, rotated.data());

    EXPECT_EQ(ShownColour(100), Band(101));
    EXPECT_EQ(ShownColour(245), Band(10));
    EXPECT_EQ(ShownColour(5), StaticColour(5));
    EXPECT_TRUE(platform::trace::Active()->transfers.empty());
    EXPECT_EQ(backend_->refreshes, 0);  // an animation never waits
    EXPECT_TRUE(screen().anythingChanged());
    ASSERT_EQ(platform::trace::Active()->animations.size(), 1u);
    EXPECT_EQ(platform::trace::Active()->animations[0].palette, palette);
    EXPECT_EQ(platform::trace::Active()->animations[0].first, 10);
    EXPECT_EQ(platform::trace::Active()->animations[0].count, 236);
    PALETTEENTRY logical;
    GetPaletteEntries(palette, 10, 1, &logical);
    EXPECT_EQ(logical.peRed, Band(11).red);
}

TEST_F(Animation, LeavesEntriesThatAreNotReservedAlone) {
    const PALETTEENTRY white[3] = {{255, 255, 255, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}};
    AnimatePalette(palette, 8, 3, white);  // 8 and 9 name static colours, 10 is reserved
    EXPECT_EQ(ShownColour(8), StaticColour(8));
    EXPECT_EQ(ShownColour(9), StaticColour(9));
    EXPECT_EQ(ShownColour(10), (Rgb{255, 255, 255}));
}

TEST_F(Animation, IsCutToThePaletteAndIgnoresBadArguments) {
    const PALETTEENTRY black[4] = {};
    AnimatePalette(palette, 254, 4, black);  // only 254 and 255 exist, neither reserved
    AnimatePalette(palette, 300, 1, black);
    AnimatePalette(palette, 10, 1, nullptr);
    AnimatePalette(0, 10, 1, black);
    EXPECT_EQ(ShownColour(255), StaticColour(19));
    ASSERT_EQ(platform::trace::Active()->animations.size(), 1u);
    EXPECT_EQ(platform::trace::Active()->animations[0].count, 2);
}

TEST_F(Animation, OfAPaletteThatLostItsEntriesChangesOnlyTheLogicalPalette) {
    // Another palette realized in the foreground takes the free entries.
    const HDC other = ScreenDC();
    SelectPalette(other, MakePalette({{50, 50, 50, PC_RESERVED}}), FALSE);
    RealizePalette(other);
    const PALETTEENTRY red = {255, 0, 0, PC_RESERVED};
    AnimatePalette(palette, 10, 1, &red);
    EXPECT_EQ(screen().systemPalette()[10], (Rgb{50, 50, 50}));
}

// The mapping of a realized palette is kept from one realization to the
// next (a program realizes at every paint) and must follow every change of
// the palette and of the system palette.
class RealizedMapping : public GdiTest {
protected:
    void SetUp() override {
        Display(DisplayKind::palette256, 4, 4);
        dc = ScreenDC();
        other = ScreenDC();
    }
    // The band takes every free entry, so one more entry makes do with the
    // nearest shared colour: the static red, 249.
    HPALETTE BandAndOneMore(PALETTEENTRY extra) {
        auto entries = ReservedBandPalette(Band);
        entries.push_back(extra);
        const HPALETTE palette = MakePalette(entries);
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        EXPECT_EQ(RealizePalette(dc), 0);  // and again, with nothing changed
        return palette;
    }
    // The system entry that logical entry `logical` of the palette in `context` shows as.
    int Shows(HDC context, uint16_t logical) {
        Dib dib(1, 1);
        dib.setIndex(0, logical);
        screen().refreshed();
        SetDIBitsToDevice(context, 0, 0, 1, 1, 0, 0, 0, 1, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS);
        return screen().indexRow(0)[0];
    }
    HDC dc = 0, other = 0;
};

TEST_F(RealizedMapping, FollowsNewEntries) {
    const HPALETTE palette = BandAndOneMore({250, 5, 5, 0});
    ASSERT_EQ(Shows(dc, 256), 249);
    const PALETTEENTRY blue = {0, 0, 250, 0};
    SetPaletteEntries(palette, 256, 1, &blue);
    RealizePalette(dc);
    EXPECT_EQ(Shows(dc, 256), 252);
}

TEST_F(RealizedMapping, FollowsAnAnimation) {
    const HPALETTE palette = BandAndOneMore({250, 5, 5, PC_RESERVED});
    ASSERT_EQ(Shows(dc, 256), 249);
    const PALETTEENTRY blue = {0, 0, 250, PC_RESERVED};
    AnimatePalette(palette, 256, 1, &blue);
    RealizePalette(dc);
    EXPECT_EQ(Shows(dc, 256), 252);
}

TEST_F(RealizedMapping, TakesItsEntriesBackFromAnotherPalette) {
    BandAndOneMore({250, 5, 5, 0});
    SelectPalette(other, MakePalette({{50, 50, 50, PC_RESERVED}}), FALSE);
    RealizePalette(other);
    EXPECT_EQ(RealizePalette(dc), 1);
    EXPECT_EQ(screen().systemPalette()[10], Band(10));
}

TEST_F(RealizedMapping, TakesItsEntriesBackFromAnotherPaletteOfTheSameColours) {
    const HPALETTE palette = BandAndOneMore({250, 5, 5, 0});
    const Rgb same = Band(10);
    SelectPalette(other, MakePalette({{same.red, same.green, same.blue, PC_RESERVED}}), FALSE);
    RealizePalette(other);
    RealizePalette(dc);
    // Only the palette that holds an entry animates it.
    const PALETTEENTRY white = {255, 255, 255, PC_RESERVED};
    AnimatePalette(palette, 10, 1, &white);
    EXPECT_EQ(screen().systemPalette()[10], (Rgb{255, 255, 255}));
}

TEST_F(RealizedMapping, FollowsASelectionInTheBackgroundAndBack) {
    const HPALETTE palette = BandAndOneMore({250, 5, 5, 0});
    // In the background the band finds no free entry, not even its own.
    SelectPalette(other, palette, TRUE);
    RealizePalette(other);
    ASSERT_NE(Shows(other, 100), 100);
    SelectPalette(other, palette, FALSE);
    RealizePalette(other);
    EXPECT_EQ(Shows(other, 100), 100);
}

TEST_F(RealizedMapping, FollowsTheDeletionOfThePaletteThatTookItsEntries) {
    const HPALETTE small = MakePalette({{50, 50, 50, PC_RESERVED}});
    SelectPalette(other, small, FALSE);
    RealizePalette(other);
    const HPALETTE band = BandAndOneMore({250, 5, 5, 0});
    DeleteObject(band);
    EXPECT_EQ(RealizePalette(other), 1);
    EXPECT_EQ(screen().systemPalette()[10], (Rgb{50, 50, 50}));
    EXPECT_EQ(Shows(other, 0), 10);
}

TEST_F(RealizedMapping, PutsBackASystemColourThatWasChangedBehindItsBack) {
    BandAndOneMore({250, 5, 5, 0});
    screen().setSystemEntry(10, Rgb{1, 2, 3});
    EXPECT_EQ(RealizePalette(dc), 1);
    EXPECT_EQ(screen().systemPalette()[10], Band(10));
}

}  // namespace
}  // namespace gdi_test
