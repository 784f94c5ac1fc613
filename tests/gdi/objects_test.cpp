// Device capabilities per display kind, and the life of GDI objects:
// creation, selection, deletion, stock objects and the mapping mode.
#include "gdi_fixture.h"

namespace gdi_test {
namespace {

// Drives the GDI calls through their handles and compares what they return, since the return value
// tells both the previous state and a refusal. Each test sets up a display first and then takes a
// context or makes objects on it. The capability rows run once per display kind through the
// parameterized fixture, while the other tests are single scenarios. State lives in the context
// (selected palette, brush, mapping mode) and in the counts of objects and contexts in use, so the
// order of calls within a test matters.
struct CapsCase {
    DisplayKind kind;
    int sizePalette, numColors, numReserved, bitsPixel;
    bool hardwarePalette;
};

class DeviceCaps : public GdiTest, public testing::WithParamInterface<CapsCase> {};

TEST_P(DeviceCaps, DescribeTheDisplayKind) {
    const CapsCase& c = GetParam();
    Display(c.kind, 640, 480);
    const HDC dc = ScreenDC();
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.sizePalette);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.numColors);
    EXPECT_EQ(GetDeviceCaps(dc, NUMRESERVED), c.numReserved);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bitsPixel);
    // The masked bit is turned into a bool first, because RC_PALETTE itself is a larger number
    // than true.
    EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.hardwarePalette);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 480);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    // An index that names no capability gives 0 even on a valid context.
    EXPECT_EQ(GetDeviceCaps(dc, 9999), 0);
}

// With 256 entries and 20 reserved, 236 are left for programs. Displays without a hardware palette
// report 0 for both palette sizes, and NUMCOLORS is -1 where 24 bits give too many colours to
// count.
INSTANTIATE_TEST_SUITE_P(Kinds, DeviceCaps,
                         testing::Values(CapsCase{DisplayKind::palette256, 256, 20, 20, 8, true},
                                         CapsCase{DisplayKind::colors16, 0, 16, 0, 4, false},
                                         CapsCase{DisplayKind::truecolor, 0, -1, 0, 24, false}));

using GdiObjects = GdiTest;

TEST_F(GdiObjects, CapabilitiesOfNoContextAreZero) {
    Display(DisplayKind::palette256);
    const HPALETTE palette = MakePalette({{1, 2, 3, 0}});
    EXPECT_EQ(GetDeviceCaps(0, SIZEPALETTE), 0);
    EXPECT_EQ(GetDeviceCaps(palette, SIZEPALETTE), 0);  // a handle, but not of a context
    EXPECT_EQ(GetDeviceCaps(0x7777, HORZRES), 0);
}

TEST_F(GdiObjects, CreatePaletteTakesOneTo1024EntriesAndCopiesThem) {
    Display(DisplayKind::palette256);
    // No block, no entries and 1025 entries are refused with 0; 1024 is the last size accepted.
    EXPECT_EQ(CreatePalette(nullptr), 0);
    EXPECT_EQ(MakePalette({}), 0);
    EXPECT_EQ(MakePalette(std::vector<PALETTEENTRY>(1025)), 0);
    EXPECT_NE(MakePalette(std::vector<PALETTEENTRY>(1024)), 0);

    // LOGPALETTE declares room for one entry only, so the block is sized by hand: 4 bytes of
    // header and 4 for each of two entries, 12 in all.
    std::vector<uint8_t> block(4 + 4 * 2);
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = 2;
    log->palPalEntry[0] = {10, 20, 30, PC_RESERVED};
    const HPALETTE palette = CreatePalette(log);
    ASSERT_NE(palette, 0);
    log->palPalEntry[0] = {0, 0, 0, 0};  // the program's block is its own again

    PALETTEENTRY got[3] = {};
    // A count of 0 with no buffer asks for the size of the palette.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 2);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 3, got), 2);  // cut to the palette
    EXPECT_EQ(got[0].peGreen, 20);
    EXPECT_EQ(got[0].peFlags, PC_RESERVED);
    // Entries 0 and 1 exist, so a start of 2 is already past the end.
    EXPECT_EQ(GetPaletteEntries(palette, 2, 1, got), 0);
    const PALETTEENTRY update[2] = {{7, 7, 7, 0}, {8, 8, 8, 0}};
    // Starting at 1, only the first of the two updates fits: entry 1 becomes 7, 7, 7 and the
    // second is dropped.
    EXPECT_EQ(SetPaletteEntries(palette, 1, 2, update), 1);
    EXPECT_EQ(GetPaletteEntries(palette, 1, 1, got), 1);
    EXPECT_EQ(got[0].peRed, 7);
}

TEST_F(GdiObjects, CreatePaletteFailsWhenTheTestSaysSo) {
    Display(DisplayKind::palette256);
    // The argument counts calls from here: the second creation fails, and the third works again
    // because the fault fires once.
    platform::gdi::FailCreatePalette(2);
    EXPECT_NE(MakePalette({{1, 2, 3, 0}}), 0);
    EXPECT_EQ(MakePalette({{1, 2, 3, 0}}), 0);
    EXPECT_NE(MakePalette({{1, 2, 3, 0}}), 0);
    platform::gdi::FailCreatePalette(1);
    platform::gdi::Reset();  // a reset clears the fault
    EXPECT_NE(MakePalette({{1, 2, 3, 0}}), 0);
}

TEST_F(GdiObjects, SelectPaletteReturnsThePreviousOneStartingWithTheDefault) {
    Display(DisplayKind::palette256);
    const HDC dc = ScreenDC();
    const HPALETTE a = MakePalette({{1, 2, 3, 0}});
    const HPALETTE b = MakePalette({{4, 5, 6, 0}});
    EXPECT_EQ(SelectPalette(dc, a, FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SelectPalette(dc, b, FALSE), a);
    // A null handle, a brush and a null context are each refused with 0. The last call still
    // returns b, which proves that none of them disturbed the selection.
    EXPECT_EQ(SelectPalette(dc, 0, FALSE), 0);
    EXPECT_EQ(SelectPalette(dc, GetStockObject(BLACK_BRUSH), FALSE), 0);
    EXPECT_EQ(SelectPalette(0, a, FALSE), 0);
    EXPECT_EQ(SelectPalette(dc, a, FALSE), b);
}

TEST_F(GdiObjects, DeletingASelectedPaletteDeselectsItAndASecondDeleteFails) {
    Display(DisplayKind::palette256);
    const HDC dc = ScreenDC();
    const HPALETTE a = MakePalette({{1, 2, 3, 0}});
    const HPALETTE b = MakePalette({{4, 5, 6, 0}});
    SelectPalette(dc, a, FALSE);
    // Only a and b count; the stock palette that was selected before does not.
    EXPECT_EQ(platform::gdi::ObjectsInUse(), 2u);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_FALSE(DeleteObject(a));
    EXPECT_EQ(platform::gdi::ObjectsInUse(), 1u);
    // Deleting the selected palette put the context back on the default one, so that is what comes
    // out here, not the dead handle.
    EXPECT_EQ(SelectPalette(dc, b, FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_FALSE(DeleteObject(0));
    EXPECT_FALSE(DeleteObject(dc));  // contexts are not objects
}

TEST_F(GdiObjects, StockObjectsSurviveDeletion) {
    Display(DisplayKind::palette256);
    const HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    ASSERT_NE(black, 0);
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
    RECT r{0, 0, 1, 1};
    // Filling one pixel shows that the brush still works after its deletion was reported as a
    // success.
    EXPECT_EQ(FillRect(ScreenDC(), &r, black), 1);
    EXPECT_NE(GetStockObject(DEFAULT_PALETTE), 0);
    EXPECT_EQ(GetStockObject(-1), 0);
    EXPECT_EQ(GetStockObject(99), 0);
    EXPECT_EQ(platform::gdi::ObjectsInUse(), 0u);
}

TEST_F(GdiObjects, SelectObjectSwapsBrushesButNotPalettes) {
    Display(DisplayKind::palette256);
    const HDC dc = ScreenDC();
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const HGDIOBJ first = SelectObject(dc, red);
    EXPECT_EQ(first, GetStockObject(WHITE_BRUSH));
    // Getting red back proves that the earlier call really selected it.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), red);
    // Palettes go through SelectPalette only, so a valid palette handle is refused here like a
    // null one.
    EXPECT_EQ(SelectObject(dc, MakePalette({{1, 1, 1, 0}})), 0);
    EXPECT_EQ(SelectObject(dc, 0), 0);
    EXPECT_EQ(SelectObject(0, red), 0);
}

TEST_F(GdiObjects, MapModeStartsAsTextAndReturnsThePreviousMode) {
    Display(DisplayKind::palette256);
    const HDC dc = ScreenDC();
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(dc, MM_LOMETRIC), MM_TEXT);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_LOMETRIC);
    // 0 is not a mapping mode, which lets it stand for failure without being mistaken for a
    // previous mode.
    EXPECT_EQ(SetMapMode(dc, 0), 0);
    EXPECT_EQ(SetMapMode(dc, 42), 0);
    EXPECT_EQ(SetMapMode(0, MM_TEXT), 0);
}

TEST_F(GdiObjects, ContextsKnowTheirWindowAndCloseOnce) {
    Display(DisplayKind::palette256);
    platform::gdi::DeviceContextSpec spec;
    spec.window = 42;
    const HDC dc = platform::gdi::CreateDeviceContext(spec);
    EXPECT_EQ(platform::gdi::DeviceContextWindow(dc), 42);
    EXPECT_EQ(platform::gdi::DeviceContextsInUse(), 1u);
    EXPECT_TRUE(platform::gdi::DestroyDeviceContext(dc));
    EXPECT_FALSE(platform::gdi::DestroyDeviceContext(dc));
    // A closed handle behaves like no context at all: no window, and capabilities of 0.
    EXPECT_EQ(platform::gdi::DeviceContextWindow(dc), 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
}

}  // namespace
}  // namespace gdi_test
