// The display's pace: a write over pixels changed since the last refresh
// waits for the next one, a write elsewhere does not. And filling with
// brushes, which keeps the same pace and the same clipping.
#include "fake_backend.h"

namespace gdi_test {
namespace {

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

struct FillCase {
    DisplayKind kind;
    COLORREF colour;
    uint32_t pixel;  // the index, or 0x00RRGGBB on truecolor
};

class Fill : public GdiTest, public testing::WithParamInterface<FillCase> {};

TEST_P(Fill, ASolidBrushShowsItsColourAsTheDisplayCan) {
    const FillCase& c = GetParam();
    Display(c.kind, 4, 4);
    const HBRUSH brush = CreateSolidBrush(c.colour);
    RECT r{1, 1, 3, 2};
    EXPECT_EQ(FillRect(ScreenDC(), &r, brush), 1);
    auto at = [&](int x, int y) -> uint32_t {
        return c.kind == DisplayKind::truecolor ? screen().rgbRow(y)[x] : screen().indexRow(y)[x];
    };
    EXPECT_EQ(at(1, 1), c.pixel);
    EXPECT_EQ(at(2, 1), c.pixel);
    EXPECT_EQ(at(3, 1), 0u);
    EXPECT_EQ(at(1, 2), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Fill,
                         testing::Values(FillCase{DisplayKind::palette256, RGB(0, 0, 255), 252},
                                         FillCase{DisplayKind::palette256, RGB(250, 0, 0), 249},
                                         FillCase{DisplayKind::colors16, RGB(0, 0, 255), 12},
                                         FillCase{DisplayKind::colors16, RGB(64, 0, 0), 0},
                                         FillCase{DisplayKind::truecolor, RGB(1, 2, 3), 0x010203u}));

TEST_F(GdiTest, FillRectIsClippedAndTakesOnlyBrushes) {
    Display(DisplayKind::truecolor, 6, 4);
    platform::gdi::DeviceContextSpec spec;
    spec.window = 9;
    spec.originX = 1;
    spec.originY = 1;
    spec.clip = {ScreenRect{1, 1, 4, 3}};
    const HDC window = platform::gdi::CreateDeviceContext(spec);
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all{-100, -100, 100, 100};
    EXPECT_EQ(FillRect(window, &all, white), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(screen().rgbRow(y)[x], (x >= 1 && x < 4 && y >= 1 && y < 3) ? 0xFFFFFFu : 0u) << x << "," << y;

    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(window, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
    EXPECT_EQ(screen().rgbRow(1)[1], 0xFFFFFFu);
    EXPECT_EQ(FillRect(window, &r, static_cast<HBRUSH>(GetStockObject(DEFAULT_PALETTE))), 0);
    EXPECT_EQ(FillRect(window, nullptr, white), 0);
    EXPECT_EQ(FillRect(0, &r, white), 0);
    RECT inverted{3, 3, 1, 1};
    EXPECT_EQ(FillRect(window, &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(screen().rgbRow(2)[2], 0xFFFFFFu);
}

}  // namespace
}  // namespace gdi_test
