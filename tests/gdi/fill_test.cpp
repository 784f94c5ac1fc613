// Filling with brushes: a solid brush's colour as each display kind can show
// it, the context's clipping, and what FillRect refuses.
#include "gdi_fixture.h"

namespace gdi_test {
namespace {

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
    // The right and bottom edges are exclusive, so {1, 1, 3, 2} covers just the pixels (1, 1) and
    // (2, 1). The two zero checks below look directly right of the rectangle and directly under
    // it.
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
    // Given in the window's coordinates: the origin moves it to -99..101 on the screen, and the
    // clip then leaves columns 1 to 3 of rows 1 and 2, six white pixels.
    RECT all{-100, -100, 100, 100};
    EXPECT_EQ(FillRect(window, &all, white), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(screen().rgbRow(y)[x], (x >= 1 && x < 4 && y >= 1 && y < 3) ? 0xFFFFFFu : 0u) << x << "," << y;

    // With the origin at (1, 1) this is the screen pixel (1, 1), which is already white. A null
    // brush succeeds without drawing, so the pixel must stay white; a handle of another kind of
    // object gives 0.
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(window, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
    EXPECT_EQ(screen().rgbRow(1)[1], 0xFFFFFFu);
    EXPECT_EQ(FillRect(window, &r, static_cast<HBRUSH>(GetStockObject(DEFAULT_PALETTE))), 0);
    EXPECT_EQ(FillRect(window, nullptr, white), 0);
    EXPECT_EQ(FillRect(0, &r, white), 0);
    // Left beyond right counts as empty: the call returns 1 and draws nothing. Were the corners
    // swapped, the fill would cover screen columns and rows 2 to 3 and blacken (2, 2).
    RECT inverted{3, 3, 1, 1};
    EXPECT_EQ(FillRect(window, &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(screen().rgbRow(2)[2], 0xFFFFFFu);
}

}  // namespace
}  // namespace gdi_test
