// What a bitmap's colours become on each display kind: through a realized
// palette (palette-index colours), and as the nearest colour the display has
// (explicit colours).
#include "gdi_fixture.h"

namespace gdi_test {
namespace {

// Draws one pixel of value 0 whose colour table entry is `colour`.
void DrawColour(HDC dc, Rgb colour) {
    Dib dib(1, 1);
    dib.setColour(0, colour);
    SetDIBitsToDevice(dc, 0, 0, 1, 1, 0, 0, 0, 1, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
}

struct NearestCase {
    Rgb colour;
    int index;
};

TEST_F(GdiTest, Colors16ShowsTheNearestStandardColourAndTiesGoToTheLowerIndex) {
    Display(DisplayKind::colors16, 1, 1);
    const HDC dc = ScreenDC();
    const NearestCase cases[] = {
        {{192, 192, 192}, 7},                      // exact
        {{64, 0, 0}, 0},                           // as near black as dark red
        {{160, 160, 160}, 7},                      // as near light grey as dark grey
        {{200, 0, 0}, 9},     {{255, 128, 0}, 3},  // as near dark yellow as yellow
        {{255, 140, 0}, 11},  {{0, 0, 140}, 4},   {{100, 100, 100}, 8}, {{250, 250, 250}, 15},
    };
    for (const NearestCase& c : cases) {
        DrawColour(dc, c.colour);
        EXPECT_EQ(screen().indexRow(0)[0], c.index)
            << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
    }
}

TEST_F(GdiTest, Palette256ShowsTheNearestSystemColour) {
    Display(DisplayKind::palette256, 1, 1);
    const HDC dc = ScreenDC();
    const NearestCase cases[] = {
        {{0, 250, 0}, 250},
        {{120, 0, 0}, 1},
        {{255, 250, 240}, 246},
        {{30, 30, 30}, 0},
    };
    for (const NearestCase& c : cases) {
        DrawColour(dc, c.colour);
        EXPECT_EQ(screen().indexRow(0)[0], c.index) << int(c.colour.red);
    }
    // A colour that a realized palette brought into the system palette.
    SelectPalette(dc, MakePalette({{11, 21, 31, PC_RESERVED}}), FALSE);
    RealizePalette(dc);
    DrawColour(dc, Rgb{12, 20, 30});
    EXPECT_EQ(screen().indexRow(0)[0], 10);
}

TEST_F(GdiTest, TruecolorShowsColoursExactly) {
    Display(DisplayKind::truecolor, 3, 1);
    const HDC dc = ScreenDC();
    Dib dib(3, 1);
    dib.setColour(0, Rgb{1, 2, 3});
    dib.setColour(1, Rgb{254, 253, 252});
    dib.setColour(2, Rgb{128, 0, 255});
    for (int x = 0; x < 3; ++x) dib.at(x, 0) = static_cast<uint8_t>(x);
    SetDIBitsToDevice(dc, 0, 0, 3, 1, 0, 0, 0, 1, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
    EXPECT_EQ(screen().colourAt(0, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(screen().colourAt(1, 0), (Rgb{254, 253, 252}));
    EXPECT_EQ(screen().colourAt(2, 0), (Rgb{128, 0, 255}));
}

// Four pixels of values 0 to 3, whose colour table entries name the logical
// palette entries 3, 2, 1 and 0.
Dib ReversedIndexes() {
    Dib dib(4, 1);
    for (int v = 0; v < 4; ++v) {
        dib.setIndex(v, static_cast<uint16_t>(3 - v));
        dib.at(v, 0) = static_cast<uint8_t>(v);
    }
    return dib;
}

const std::vector<PALETTEENTRY> mixedPalette = {
    {249, 0, 0, PC_EXPLICIT},   // system entry 249, the static red
    {10, 20, 30, PC_RESERVED},  // the first free system entry
    {40, 50, 60, PC_RESERVED},  // the next one
    {3, 0, 0, PC_EXPLICIT},     // system entry 3, dark yellow
};

TEST_F(GdiTest, PaletteIndexColoursGoThroughTheRealizedPalette) {
    Display(DisplayKind::palette256, 4, 1);
    const HDC dc = ScreenDC();
    SelectPalette(dc, MakePalette(mixedPalette), FALSE);
    RealizePalette(dc);
    const Dib dib = ReversedIndexes();
    SetDIBitsToDevice(dc, 0, 0, 4, 1, 0, 0, 0, 1, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS);
    const uint8_t* row = screen().indexRow(0);
    EXPECT_EQ((std::array{row[0], row[1], row[2], row[3]}), (std::array<uint8_t, 4>{3, 11, 10, 249}));
    EXPECT_EQ(screen().colourAt(1, 0), (Rgb{40, 50, 60}));
    EXPECT_EQ(screen().colourAt(3, 0), (Rgb{255, 0, 0}));
}

TEST_F(GdiTest, PaletteIndexColoursShowTheLogicalColoursWithoutAHardwarePalette) {
    Display(DisplayKind::truecolor, 4, 1);
    HDC dc = ScreenDC();
    SelectPalette(dc, MakePalette(mixedPalette), FALSE);
    RealizePalette(dc);
    const Dib dib = ReversedIndexes();
    SetDIBitsToDevice(dc, 0, 0, 4, 1, 0, 0, 0, 1, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS);
    EXPECT_EQ(screen().colourAt(1, 0), (Rgb{40, 50, 60}));
    EXPECT_EQ(screen().colourAt(2, 0), (Rgb{10, 20, 30}));

    Display(DisplayKind::colors16, 4, 1);
    dc = ScreenDC();
    SelectPalette(dc, MakePalette({{250, 250, 0, PC_RESERVED}, {0, 0, 100, 0}}), FALSE);
    Dib two(2, 1);
    two.setIndex(0, 0);
    two.setIndex(1, 1);
    two.at(1, 0) = 1;
    SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, two.bits.data(), two.bmi(), DIB_PAL_COLORS);
    EXPECT_EQ(screen().indexRow(0)[0], 11);
    EXPECT_EQ(screen().indexRow(0)[1], 4);
}

TEST_F(GdiTest, AShortColourTableOrAnIndexPastThePaletteStaysInsideThem) {
    Display(DisplayKind::truecolor, 3, 1);
    const HDC dc = ScreenDC();
    SelectPalette(dc, MakePalette({{1, 1, 1, 0}, {2, 2, 2, 0}}), FALSE);
    Dib dib(3, 1);
    dib.header().biClrUsed = 2;
    dib.setIndex(0, 0);
    dib.setIndex(1, 3);  // past the palette's two entries: wraps to entry 1
    dib.setIndex(2, 1);  // not in a two-entry table, so never read
    for (int x = 0; x < 3; ++x) dib.at(x, 0) = static_cast<uint8_t>(x);
    SetDIBitsToDevice(dc, 0, 0, 3, 1, 0, 0, 0, 1, dib.bits.data(), dib.bmi(), DIB_PAL_COLORS);
    EXPECT_EQ(screen().colourAt(1, 0), (Rgb{2, 2, 2}));
    EXPECT_EQ(screen().colourAt(2, 0), (Rgb{1, 1, 1}));  // a value past the table shows entry 0
}

}  // namespace
}  // namespace gdi_test
