// Fonts and text: the metrics and extents of the faces at the original's
// cells and at a larger scale, and TextOut and ExtTextOut on each display
// kind: the glyphs in the text colour, the background as the mode says,
// the opaque rectangle, clipping and alignment.
#include "gdi_fixture.h"

#include <string>

#include "gdi/font.h"

namespace gdi_test {
namespace {

HFONT Font(int height, const char* face, int weight = FW_NORMAL, bool underline = false) {
    return CreateFont(height, 0, 0, 0, weight, 0, underline, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

class Text : public GdiTest {
protected:
    HDC Screen(DisplayKind kind, int width, int height, int scale = 1) {
        Display(kind, width, height);
        screen().setScale(scale);
        HDC dc = ScreenDC();
        RECT all{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return dc;
    }
    TEXTMETRIC Metrics(HDC dc) {
        TEXTMETRIC tm{};
        EXPECT_TRUE(GetTextMetrics(dc, &tm));
        return tm;
    }
    Rgb At(int x, int y) { return screen().colourAt(x, y); }
};

constexpr Rgb white{255, 255, 255}, red{255, 0, 0}, green{0, 255, 0};

struct MetricsCase {
    const char* face;  // null: the stock system font
    int height, weight, scale;
    int cell, ascent;
    const char* faceName;
};

class FontMetrics : public Text, public testing::WithParamInterface<MetricsCase> {};

TEST_P(FontMetrics, GiveTheCellOfTheOriginalsFaceAndExtentsOfThatHeight) {
    const MetricsCase& c = GetParam();
    HDC dc = Screen(DisplayKind::truecolor, 8, 8, c.scale);
    if (c.face) SelectObject(dc, Font(c.height, c.face, c.weight));
    const TEXTMETRIC tm = Metrics(dc);
    EXPECT_EQ(tm.tmHeight, c.cell);
    EXPECT_EQ(tm.tmAscent, c.ascent);
    EXPECT_EQ(tm.tmDescent, c.cell - c.ascent);
    EXPECT_EQ(tm.tmWeight, c.face ? c.weight : FW_BOLD);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    char name[LF_FACESIZE] = {};
    GetTextFace(dc, sizeof name, name);
    EXPECT_STREQ(name, c.faceName);

    // The extent: the widths of the characters added up, the cell's height.
    const DWORD extent = GetTextExtent(dc, "Cancel", 6);
    EXPECT_EQ(HIWORD(extent), c.cell);
    EXPECT_EQ(LOWORD(extent), LOWORD(GetTextExtent(dc, "Can", 3)) + LOWORD(GetTextExtent(dc, "cel", 3)));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint(dc, "Cancel", 6, &size));
    EXPECT_EQ(size.cx, LOWORD(extent));
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "", 0)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FontMetrics,
    testing::Values(
        // The system font: bold, a 16-pixel cell.
        MetricsCase{nullptr, 0, FW_BOLD, 1, 16, 13, "System"}, MetricsCase{"System", 0, FW_BOLD, 1, 16, 13, "System"},
        // Helv 8 at 96 DPI, as a dialog asks for it (-MulDiv(8, 96, 72)), or by its cell.
        MetricsCase{"Helv", -11, FW_NORMAL, 1, 13, 11, "Helv"}, MetricsCase{"Helv", 13, FW_NORMAL, 1, 13, 11, "Helv"},
        MetricsCase{"MS Sans Serif", -11, FW_NORMAL, 1, 13, 11, "Helv"},
        MetricsCase{"Arial", -11, FW_BOLD, 1, 13, 11, "Helv"},
        // A face we do not have is drawn with the sans.
        MetricsCase{"Tahoma", -11, FW_NORMAL, 1, 13, 11, "Helv"},
        // Twice the scale, twice the cell.
        MetricsCase{nullptr, 0, FW_BOLD, 2, 32, 26, "System"}, MetricsCase{"Helv", -11, FW_NORMAL, 2, 26, 22, "Helv"},
        MetricsCase{"Helv", -11, FW_NORMAL, 4, 52, 44, "Helv"}));

TEST_F(Text, AtTwiceTheScaleTextIsAboutTwiceAsWide) {
    HDC dc = Screen(DisplayKind::truecolor, 8, 8);
    SelectObject(dc, Font(-11, "Helv"));
    const int narrow = LOWORD(GetTextExtent(dc, "Moving clouds", 13));
    const int average = Metrics(dc).tmAveCharWidth;
    screen().setScale(2);
    const int wide = LOWORD(GetTextExtent(dc, "Moving clouds", 13));
    EXPECT_GT(wide, narrow * 17 / 10);
    EXPECT_LT(wide, narrow * 23 / 10);
    EXPECT_NEAR(Metrics(dc).tmAveCharWidth, 2 * average, 2);
}

TEST_F(Text, WithoutFontFilesTheMetricsStandAndNothingIsDrawn) {
    platform::gdi::UseFontFolder("/nonexistent/fonts");
    HDC dc = Screen(DisplayKind::truecolor, 40, 20);
    SelectObject(dc, Font(-11, "Helv"));
    const TEXTMETRIC tm = Metrics(dc);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_GT(LOWORD(GetTextExtent(dc, "OK", 2)), 0);
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(TextOut(dc, 0, 0, "OK", 2));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(At(x, y), white);
    platform::gdi::UseFontFolder("");
}

struct KindCase {
    DisplayKind kind;
    COLORREF text;
    Rgb shown;  // the text colour as the display shows it
};

class TextOnEachDisplay : public Text, public testing::WithParamInterface<KindCase> {};

// Every pixel of the glyph's cell is ink where the glyph's mask has a bit,
// and otherwise the background (opaque) or what was there (transparent).
TEST_P(TextOnEachDisplay, DrawsTheGlyphInTheTextColourAndTheBackgroundAsTheModeSays) {
    const KindCase& c = GetParam();
    for (int mode : {OPAQUE, TRANSPARENT}) {
        HDC dc = Screen(c.kind, 30, 20);
        SelectObject(dc, Font(-11, "Helv"));
        SetTextColor(dc, c.text);
        SetBkColor(dc, RGB(0, 255, 0));
        SetBkMode(dc, mode);
        ASSERT_TRUE(TextOut(dc, 3, 2, "H", 1));

        const auto& dcRecord = *platform::gdi::FindDC(dc);
        const auto& font = platform::gdi::SelectedFont(dcRecord);
        const auto& glyph = font.glyph('H');
        const int baseline = 2 + font.metrics.tmAscent;
        int ink = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                const int gx = x - 3 - glyph.left, gy = y - (baseline - glyph.top);
                const bool set = gx >= 0 && gy >= 0 && gx < glyph.width && gy < glyph.rows &&
                                 (glyph.bits[gy * glyph.pitch + gx / 8] & (0x80 >> (gx % 8)));
                const bool inCell = x >= 3 && x < 3 + glyph.advance && y >= 2 && y < 2 + font.metrics.tmHeight;
                const Rgb expected = set ? c.shown : inCell && mode == OPAQUE ? green : white;
                ASSERT_EQ(At(x, y), expected) << "at " << x << "," << y << " mode " << mode;
                ink += set;
            }
        }
        EXPECT_GT(ink, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextOnEachDisplay,
                         testing::Values(KindCase{DisplayKind::palette256, RGB(250, 10, 10), red},
                                         KindCase{DisplayKind::colors16, RGB(250, 10, 10), red},
                                         KindCase{DisplayKind::truecolor, RGB(250, 10, 10), Rgb{250, 10, 10}}));

// The columns that hold any pixel other than white, as [first, last).
std::pair<int, int> InkColumns(const platform::Screen& s) {
    int first = s.width(), last = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.colourAt(x, y) != white) {
                first = std::min(first, x);
                last = std::max(last, x + 1);
            }
    return {first, last};
}

TEST_F(Text, IsClippedToTheContextAndToTheRectangleOfExtTextOut) {
    HDC dc = Screen(DisplayKind::truecolor, 60, 20);
    platform::gdi::DeviceContextSpec spec;
    spec.window = 3;
    spec.clip = {ScreenRect{0, 0, 12, 20}};
    HDC clipped = platform::gdi::CreateDeviceContext(spec);
    EXPECT_TRUE(TextOut(clipped, -5, 0, "Wide text", 9));
    EXPECT_LE(InkColumns(screen()).second, 12);
    EXPECT_LT(InkColumns(screen()).first, 12);

    // ETO_CLIPPED: nothing outside columns 20 to 29, and the rectangle's own
    // background only where the text's cell is.
    RECT r{20, 0, 30, 20};
    EXPECT_TRUE(ExtTextOut(dc, 15, 0, ETO_CLIPPED, &r, "Wide text", 9, nullptr));
    for (int y = 0; y < 20; ++y) {
        for (int x = 12; x < 60; ++x)
            if (x < 20 || x >= 30) {
                ASSERT_EQ(At(x, y), white) << x << "," << y;
            }
    }
    // A string far off the screen or of a huge count of nothing draws safely.
    EXPECT_TRUE(TextOut(dc, -30000, 30000, "Off", 3));
    EXPECT_FALSE(TextOut(dc, 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOut(dc, 0, 0, "x", -1));
}

TEST_F(Text, ExtTextOutOpaqueFillsItsRectangleWithTheBackgroundInEitherMode) {
    HDC dc = Screen(DisplayKind::colors16, 40, 20);
    SetBkColor(dc, RGB(0, 255, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT r{2, 3, 30, 18};
    EXPECT_TRUE(ExtTextOut(dc, 4, 4, ETO_OPAQUE, &r, "", 0, nullptr));
    EXPECT_EQ(At(2, 3), green);
    EXPECT_EQ(At(29, 17), green);
    EXPECT_EQ(At(30, 17), white);
    EXPECT_EQ(At(1, 3), white);
    // With text: the text over the filled rectangle.
    SetTextColor(dc, RGB(255, 0, 0));
    EXPECT_TRUE(ExtTextOut(dc, 4, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "MMMMMMMM", 8, nullptr));
    int redPixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            if (At(x, y) == red) ++redPixels;
            if (x < 2 || x >= 30 || y < 3 || y >= 18) {
                ASSERT_EQ(At(x, y), white) << x << "," << y;
            }
        }
    EXPECT_GT(redPixels, 20);
}

TEST_F(Text, AlignmentPlacesTheTextAroundItsReferencePoint) {
    HDC dc = Screen(DisplayKind::truecolor, 100, 40);
    SetBkColor(dc, RGB(0, 0, 0));  // an opaque cell shows where the text went
    const TEXTMETRIC tm = Metrics(dc);
    const int width = LOWORD(GetTextExtent(dc, "OK", 2));
    struct Case {
        UINT align;
        int left, top;
    } cases[] = {{TA_LEFT | TA_TOP, 50, 20},
                 {TA_RIGHT | TA_TOP, 50 - width, 20},
                 {TA_CENTER | TA_TOP, 50 - width / 2, 20},
                 {TA_LEFT | TA_BOTTOM, 50, 20 - tm.tmHeight},
                 {TA_LEFT | TA_BASELINE, 50, 20 - tm.tmAscent}};
    for (const Case& c : cases) {
        RECT all{0, 0, 100, 40};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextAlign(dc, c.align);
        TextOut(dc, 50, 20, "OK", 2);
        EXPECT_NE(At(c.left, c.top), white) << c.align;
        EXPECT_NE(At(c.left + width - 1, c.top + tm.tmHeight - 1), white) << c.align;
        EXPECT_EQ(At(c.left - 1, c.top), white) << c.align;
        EXPECT_EQ(At(c.left + width, c.top + tm.tmHeight - 1), white) << c.align;
    }
    // TA_UPDATECP: drawn at the current position, which moves past the text.
    SetTextAlign(dc, TA_UPDATECP);
    MoveTo(dc, 10, 5);
    TextOut(dc, 0, 0, "OK", 2);
    EXPECT_EQ(GetCurrentPosition(dc), static_cast<DWORD>(MAKELONG(10 + width, 5)));
}

TEST_F(Text, AnUnderlinedFontUnderlinesTheWholeText) {
    HDC dc = Screen(DisplayKind::truecolor, 60, 20);
    SelectObject(dc, Font(-11, "Helv", FW_NORMAL, true));
    SetBkMode(dc, TRANSPARENT);
    const TEXTMETRIC tm = Metrics(dc);
    EXPECT_EQ(tm.tmUnderlined, 1);
    const int width = LOWORD(GetTextExtent(dc, "a b", 3));
    TextOut(dc, 2, 0, "a b", 3);
    const int row = tm.tmAscent + 1;
    for (int x = 2; x < 2 + width; ++x) EXPECT_EQ(At(x, row), (Rgb{0, 0, 0})) << x;
    EXPECT_EQ(At(1, row), white);
    EXPECT_EQ(At(2 + width, row), white);
}

TEST_F(Text, DeletingTheSelectedFontLeavesTheSystemFont) {
    HDC dc = Screen(DisplayKind::truecolor, 8, 8);
    HFONT font = Font(-11, "Helv");
    SelectObject(dc, font);
    EXPECT_EQ(Metrics(dc).tmHeight, 13);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(Metrics(dc).tmHeight, 16);
    EXPECT_EQ(platform::gdi::ObjectsInUse(), 0u);
}

}  // namespace
}  // namespace gdi_test
