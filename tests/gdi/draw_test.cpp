// The drawing core: its spans are cut to the screen and to the context's
// clip rectangles, a glyph row draws only its set bits, and a drawing marks
// and paces only what it writes. The display's pace: a write over pixels
// changed since the last refresh waits for the next one, a write elsewhere
// does not.
#include "gdi_fixture.h"

#include "gdi/draw.h"
#include "gdi/objects.h"

namespace gdi_test {
namespace {

using platform::gdi::DeviceRect;
using platform::gdi::Pace;
using platform::gdi::ScreenDrawing;

class Drawing : public GdiTest {
protected:
    // A context that may draw on the given parts of the screen.
    const platform::gdi::DeviceContext& Context(std::vector<ScreenRect> clip) {
        platform::gdi::DeviceContextSpec spec;
        spec.window = 5;
        spec.clip = std::move(clip);
        return *platform::gdi::FindDC(platform::gdi::CreateDeviceContext(spec));
    }
    uint32_t At(int x, int y) {
        return screen().kind() == DisplayKind::truecolor ? screen().rgbRow(y)[x] : screen().indexRow(y)[x];
    }
    // Row y as pixels.
    std::vector<uint32_t> Row(int y) {
        std::vector<uint32_t> row;
        for (int x = 0; x < screen().width(); ++x) row.push_back(At(x, y));
        return row;
    }
};

struct GlyphCase {
    DisplayKind kind;
    uint32_t paper, ink;
};

class GlyphBlit : public Drawing, public testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphBlit, DrawsTheSetBitsInOneColourAndLeavesTheRestAsItWas) {
    const GlyphCase& c = GetParam();
    Display(c.kind, 8, 3);
    const auto& whole = Context({ScreenRect{0, 0, 8, 3}});
    {
        ScreenDrawing paper(screen(), whole, DeviceRect{0, 0, 8, 3});
        for (int y = 0; y < 3; ++y) paper.fillSpan(y, 0, 8, c.paper);
    }
    // Ten pixels from column -1: 1011 0001 11. The first falls off the
    // screen, and the context may not draw on columns 6 and 7.
    const uint8_t mask[] = {0b10110001, 0b11000000};
    {
        ScreenDrawing glyph(screen(), Context({ScreenRect{0, 0, 6, 3}}), DeviceRect{-1, 1, 9, 2});
        glyph.glyphRow(1, -1, 10, mask, c.ink);
    }
    const uint32_t p = c.paper, i = c.ink;
    EXPECT_EQ(Row(1), (std::vector<uint32_t>{p, i, i, p, p, p, p, p}));
    EXPECT_EQ(Row(0), std::vector<uint32_t>(8, p));
    EXPECT_EQ(Row(2), std::vector<uint32_t>(8, p));

    // A row drawn from a column inside the mask's first byte.
    {
        ScreenDrawing glyph(screen(), whole, DeviceRect{0, 2, 8, 3});
        glyph.glyphRow(2, 3, 5, mask, c.ink);  // 10110 at columns 3 to 7
    }
    EXPECT_EQ(Row(2), (std::vector<uint32_t>{p, p, p, i, p, i, i, p}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GlyphBlit,
                         testing::Values(GlyphCase{DisplayKind::palette256, 3, 250},
                                         GlyphCase{DisplayKind::colors16, 1, 14},
                                         GlyphCase{DisplayKind::truecolor, 0x102030, 0xFFEE00}));

TEST_F(Drawing, WritesAreCutToTheScreenAndToEachClipRectangle) {
    Display(DisplayKind::palette256, 8, 4);
    const auto& dc = Context({ScreenRect{0, 0, 3, 4}, ScreenRect{5, 0, 8, 4}});
    uint8_t values[2][12];
    for (int k = 0; k < 12; ++k) {
        values[0][k] = static_cast<uint8_t>(100 + k);
        values[1][k] = static_cast<uint8_t>(200 + k);
    }
    platform::gdi::PixelTable table;
    for (int v = 0; v < 256; ++v) table.pixel[v] = static_cast<uint32_t>(255 - v);
    table.prepare(DisplayKind::palette256);
    {
        ScreenDrawing drawing(screen(), dc, DeviceRect{-100, -100, 100, 100});
        drawing.fillSpan(0, -100, 100, 7);
        drawing.copyRow(1, -2, 12, values[0]);
        const uint32_t wide[12] = {};
        drawing.copyRow(1, 0, 12, wide);  // not the screen's form: nothing
        drawing.fillSpan(-1, 0, 8, 9);    // rows off the screen: nothing
        drawing.fillSpan(4, 0, 8, 9);
        // Two rows stored bottom-up: row 2 shows the second, row 3 the first.
        drawing.mapRows(DeviceRect{-2, 2, 10, 4}, values[1], -12, table);
    }
    EXPECT_EQ(Row(0), (std::vector<uint32_t>{7, 7, 7, 0, 0, 7, 7, 7}));
    EXPECT_EQ(Row(1), (std::vector<uint32_t>{102, 103, 104, 0, 0, 107, 108, 109}));
    EXPECT_EQ(Row(2), (std::vector<uint32_t>{53, 52, 51, 0, 0, 48, 47, 46}));
    EXPECT_EQ(Row(3), (std::vector<uint32_t>{153, 152, 151, 0, 0, 148, 147, 146}));
}

TEST_F(Drawing, SpansStayInsideTheBoundsOfTheOperation) {
    Display(DisplayKind::truecolor, 6, 2);
    const auto& dc = Context({ScreenRect{0, 0, 6, 2}});
    {
        ScreenDrawing drawing(screen(), dc, DeviceRect{2, 0, 4, 1});
        drawing.fillSpan(0, 0, 6, 0xABCDEF);
        drawing.fillSpan(1, 0, 6, 0xABCDEF);
    }
    EXPECT_EQ(Row(0), (std::vector<uint32_t>{0, 0, 0xABCDEF, 0xABCDEF, 0, 0}));
    EXPECT_EQ(Row(1), std::vector<uint32_t>(6, 0));
}

TEST_F(Drawing, OnlyADrawingThatWritesMarksItsPixelsAndWaitsAtMostOnce) {
    Display(DisplayKind::colors16, 4, 4);
    const auto& dc = Context({ScreenRect{0, 0, 4, 4}});
    { ScreenDrawing nothing(screen(), dc, DeviceRect{0, 0, 4, 4}); }
    EXPECT_FALSE(screen().anythingChanged());

    {
        ScreenDrawing first(screen(), dc, DeviceRect{0, 0, 2, 2}, Pace::keep);
        first.fillSpan(0, 0, 2, 1);
    }
    ScreenDrawing second(screen(), dc, DeviceRect{1, 1, 4, 4}, Pace::keep);
    EXPECT_FALSE(second.waited());
    second.fillSpan(3, 0, 4, 2);  // outside the first: still waits, for the whole bounds overlap it
    second.fillSpan(2, 0, 4, 2);
    EXPECT_TRUE(second.waited());
    EXPECT_EQ(backend_->refreshes, 1);
}

// The pace as programs meet it: bitmap transfers, and the fills, lines and
// text drawn between them.
class Pacing : public GdiTest {
protected:
    void SetUp() override {
        Display(DisplayKind::palette256, 8, 6);
        dc = ScreenDC();
    }
    void Transfer(int x, int y, int w, int h) {
        SetDIBitsToDevice(dc, x, y, w, h, 0, 0, 0, h, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
    }
    HDC dc = 0;
    Dib dib{8, 6};
};

TEST_F(Pacing, ASecondTransferOverTheSamePixelsWaitsForOneRefresh) {
    Transfer(0, 0, 4, 3);
    EXPECT_EQ(backend_->refreshes, 0);
    Transfer(0, 0, 4, 3);
    EXPECT_EQ(backend_->refreshes, 1);
    Transfer(4, 3, 4, 3);  // pixels that have not changed since that refresh
    EXPECT_EQ(backend_->refreshes, 1);
    Transfer(3, 2, 2, 2);  // overlaps both by one pixel
    EXPECT_EQ(backend_->refreshes, 2);

    const auto& transfers = platform::trace::Active()->transfers;
    ASSERT_EQ(transfers.size(), 4u);
    EXPECT_FALSE(transfers[0].waitedForRefresh);
    EXPECT_TRUE(transfers[1].waitedForRefresh);
    EXPECT_FALSE(transfers[2].waitedForRefresh);
    EXPECT_TRUE(transfers[3].waitedForRefresh);
    EXPECT_EQ(transfers[1].tick, 1016u);  // after the refresh
}

TEST_F(Pacing, OnlyTheClippedPartCounts) {
    Transfer(0, 0, 4, 6);
    platform::gdi::DeviceContextSpec spec;
    spec.window = 3;
    spec.clip = {ScreenRect{4, 0, 8, 6}};
    const HDC right = platform::gdi::CreateDeviceContext(spec);
    SetDIBitsToDevice(right, 0, 0, 8, 6, 0, 0, 0, 6, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
    EXPECT_EQ(backend_->refreshes, 0);
}

// A window painting its controls draws over its own background many times:
// fills, lines and text never wait, but what they change makes the next
// transfer there wait.
TEST_F(Pacing, FillsLinesAndTextNeverWaitButATransferOverThemDoes) {
    RECT r{0, 0, 2, 2};
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    Transfer(0, 0, 4, 3);
    FillRect(dc, &r, black);
    FillRect(dc, &r, black);
    MoveTo(dc, 0, 1);
    LineTo(dc, 4, 1);
    TextOut(dc, 0, 0, "Ok", 2);
    EXPECT_EQ(backend_->refreshes, 0);
    Transfer(1, 1, 2, 2);
    EXPECT_EQ(backend_->refreshes, 1);
}

}  // namespace
}  // namespace gdi_test
