// DrawText: the rectangle it measures, where its lines go, and the
// underlined mnemonic, in black Helv 8 on a white screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <windows.h>

#include "gdi/dc.h"
#include "support/fake_backend.h"

namespace user_test {
namespace {

// Each test draws black text on a white 120 by 60 fake screen and reads the pixels back, judging
// DrawText by the box the ink fills as well as by what the call returns. The fixture's device
// context carries the font, so the expected positions come from the same context's text metrics
// and extents and not from fixed pixel counts. Anything that is not white counts as ink, so a test
// that draws twice has to paint the screen white in between. The two parameterized suites cover
// measuring and placing, and the single tests after them cover underlines, clipping, tabs and
// refused arguments.
constexpr platform::Rgb white{255, 255, 255};

class DrawTextTest : public testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<test_support::FakeBackend>(
            test_support::FakeDisplay{.kind = platform::DisplayKind::truecolor, .width = 120, .height = 60});
        // Taken before the move below, which leaves the local pointer empty.
        screen_ = &backend->screen();
        platform::InstallBackend(std::move(backend));
        platform::gdi::Reset();
        dc_ = platform::gdi::CreateDeviceContext({});
        RECT all{0, 0, 120, 60};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // A negative height asks for the height of the characters without the internal leading: 8
        // points at 96 pixels to the inch are 10.67, so 11.
        SelectObject(dc_, CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv"));
        SetBkMode(dc_, TRANSPARENT);
        // Read after the font is selected, since the metrics are those of the context's current
        // font.
        GetTextMetrics(dc_, &tm_);
    }
    void TearDown() override {
        // The GDI state goes first, while the backend it was set up over is still installed.
        platform::gdi::Reset();
        platform::InstallBackend(nullptr);
    }

    // GetTextExtent packs the width in the low word and the height in the high word. It knows no
    // prefixes, so an '&' in the text adds its own width here.
    int Width(const char* text) { return LOWORD(GetTextExtent(dc_, text, static_cast<int>(strlen(text)))); }
    // The box of every pixel that is not white, right and bottom exclusive.
    RECT Ink() {
        // Starts inside out, so the first ink pixel sets all four edges: one pixel at (3, 4) gives
        // 3, 4, 4, 5. A blank screen leaves right and bottom at 0, which the measuring test takes
        // as nothing drawn.
        RECT box{120, 60, 0, 0};
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x)
                if (screen_->colourAt(x, y) != white) {
                    box.left = std::min<int16_t>(box.left, x);
                    box.top = std::min<int16_t>(box.top, y);
                    box.right = std::max<int16_t>(box.right, x + 1);
                    box.bottom = std::max<int16_t>(box.bottom, y + 1);
                }
        return box;
    }
    // True when every pixel from 'from' up to but not including 'to' is ink. An empty range is
    // true as well, so the span asked about must have some width.
    bool RowInk(int y, int from, int to) {
        for (int x = from; x < to; ++x)
            if (screen_->colourAt(x, y) == white) return false;
        return true;
    }

    platform::Screen* screen_ = nullptr;
    HDC dc_ = 0;
    TEXTMETRIC tm_{};
};

struct MeasureCase {
    const char* text;
    UINT format;
    int width;           // of the rectangle given
    int lines;           // the text's lines
    const char* widest;  // the line whose width the rectangle takes
};

class DrawTextMeasure : public DrawTextTest, public testing::WithParamInterface<MeasureCase> {};

TEST_P(DrawTextMeasure, CalcRectGivesTheTextsRectangleAndDrawsNothing) {
    const MeasureCase& c = GetParam();
    // Only one pixel high, so a right bottom edge can come only from the measuring and not from
    // what was passed in.
    RECT r{10, 5, static_cast<int16_t>(10 + c.width), 6};
    const int height = DrawText(dc_, c.text, -1, &r, c.format | DT_CALCRECT);
    EXPECT_EQ(height, c.lines * tm_.tmHeight);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.bottom, 5 + c.lines * tm_.tmHeight);
    // The right edge moves both ways: a width of 100 shrinks to the text, and a width of 0 grows
    // to the widest word.
    EXPECT_EQ(r.right, 10 + Width(c.widest));
    EXPECT_EQ(Ink().right, 0) << "DT_CALCRECT drew";
}

// A line end at the very end opens no further line, so "one\ntwo\n" counts two. In a width of 0 no
// two words fit together, so three words make three lines. Empty text has no lines: the height is
// 0 and the right edge falls back to the left one at 10.
INSTANTIATE_TEST_SUITE_P(Texts, DrawTextMeasure,
                         testing::Values(MeasureCase{"Cancel", DT_SINGLELINE, 100, 1, "Cancel"},
                                         // A prefix is not measured; "&&" is one '&'; DT_NOPREFIX measures every '&'.
                                         MeasureCase{"&Cancel", DT_SINGLELINE, 100, 1, "Cancel"},
                                         MeasureCase{"Salt && pepper", DT_SINGLELINE, 100, 1, "Salt & pepper"},
                                         MeasureCase{"&Cancel", DT_SINGLELINE | DT_NOPREFIX, 100, 1, "&Cancel"},
                                         // Line ends break lines; DT_SINGLELINE keeps one.
                                         MeasureCase{"one\r\nthree\nfive", 0, 100, 3, "three"},
                                         MeasureCase{"one\ntwo\n", 0, 100, 2, "two"},
                                         // Words go on to the next line at a blank when the next would not fit.
                                         MeasureCase{"aaa bbb ccc", DT_WORDBREAK, 0, 3, "bbb"},
                                         MeasureCase{"Moving clouds", DT_WORDBREAK, 200, 1, "Moving clouds"},
                                         MeasureCase{"aaaa bb", DT_WORDBREAK, 27, 2, "aaaa"},
                                         // A word wider than the rectangle keeps a line of its own.
                                         MeasureCase{"a Psychedelic b", DT_WORDBREAK, 15, 3, "Psychedelic"},
                                         MeasureCase{"", 0, 100, 0, ""}));

// The expected place is written out beside the format, not worked out from it, so a case can say
// that a flag has no effect.
struct PlaceCase {
    UINT format;
    // The ink's left (or right) edge and top, given the rectangle 10..110 x 4..44.
    enum { left, centre, right } across;
    enum { top, middle, bottom } down;
};

class DrawTextPlace : public DrawTextTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(DrawTextPlace, PutsTheLineWhereTheFormatSays) {
    const PlaceCase& c = GetParam();
    RECT r{10, 4, 110, 44};
    DrawText(dc_, "HHH", -1, &r, c.format);
    const RECT ink = Ink();
    const int width = Width("HHH");
    // 'H' sits on the baseline and reaches to the cap height; its sides
    // are within a pixel or two of its cell.
    const int cellLeft = c.across == PlaceCase::left    ? 10
                         : c.across == PlaceCase::right ? 110 - width
                                                        : 10 + (100 - width) / 2;
    const int cellTop = c.down == PlaceCase::top      ? 4
                        : c.down == PlaceCase::bottom ? 44 - tm_.tmHeight
                                                      : 4 + (40 - tm_.tmHeight) / 2;
    EXPECT_NEAR(ink.left, cellLeft, 2);
    EXPECT_NEAR(ink.right, cellLeft + width, 2);
    // Exact, since 'H' has nothing below the baseline and the ink's bottom is exclusive: it is the
    // row just after the last one of the letter.
    EXPECT_EQ(ink.bottom, cellTop + tm_.tmAscent);
    // Only a bound, because the ascent can include blank rows above the capitals.
    EXPECT_GE(ink.top, cellTop);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DrawTextPlace,
    testing::Values(PlaceCase{DT_LEFT, PlaceCase::left, PlaceCase::top},
                    PlaceCase{DT_CENTER, PlaceCase::centre, PlaceCase::top},
                    PlaceCase{DT_RIGHT, PlaceCase::right, PlaceCase::top},
                    PlaceCase{DT_SINGLELINE | DT_VCENTER | DT_CENTER, PlaceCase::centre, PlaceCase::middle},
                    PlaceCase{DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, PlaceCase::right, PlaceCase::bottom},
                    // DT_VCENTER and DT_BOTTOM need DT_SINGLELINE.
                    PlaceCase{DT_VCENTER, PlaceCase::left, PlaceCase::top}));

TEST_F(DrawTextTest, UnderlinesTheMnemonicAndNothingElse) {
    RECT r{10, 4, 110, 44};
    DrawText(dc_, "E&xit", -1, &r, DT_LEFT);
    const int row = 4 + tm_.tmAscent + 1;  // just below the baseline, where no letter of "Exit" reaches
    // The '&' takes no room, so the 'x' begins right after the 'E'. The underline must fill
    // exactly the cell of the 'x', and the pixels on either side of it must stay white.
    const int start = 10 + Width("E"), end = start + Width("x");
    EXPECT_TRUE(RowInk(row, start, end));
    EXPECT_EQ(screen_->colourAt(start - 1, row), white);
    EXPECT_EQ(screen_->colourAt(end, row), white);
}

TEST_F(DrawTextTest, AnEscapedAmpersandOrNoPrefixUnderlinesNothing) {
    // Both rounds should show the same five characters, "E&xit": once from a doubled '&', once
    // from a single one with prefixes turned off.
    for (UINT format : {UINT(DT_LEFT), UINT(DT_LEFT | DT_NOPREFIX)}) {
        RECT all{0, 0, 120, 60};
        // Ink looks at the whole screen, so what the last round drew has to go first.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT r{10, 4, 110, 44};
        DrawText(dc_, format & DT_NOPREFIX ? "E&xit" : "E&&xit", -1, &r, format);
        // An underline would lie one row further down, as in the test above, and push the bottom
        // to the ascent plus 6.
        EXPECT_EQ(Ink().bottom, 4 + tm_.tmAscent) << format;
        EXPECT_NEAR(Ink().right, 10 + Width("E&xit"), 2) << format;
    }
}

TEST_F(DrawTextTest, IsClippedToItsRectangleUnlessDtNoclip) {
    // Ten pixels wide, far too narrow for the text, so an unclipped drawing must run past column
    // 20.
    RECT r{10, 4, 20, 44};
    DrawText(dc_, "Wide words", -1, &r, DT_LEFT);
    EXPECT_LE(Ink().right, 20);
    RECT all{0, 0, 120, 60};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawText(dc_, "Wide words", -1, &r, DT_LEFT | DT_NOCLIP);
    EXPECT_GT(Ink().right, 20);
}

TEST_F(DrawTextTest, ExpandsTabsToStopsOfEightAverageCharacters) {
    // The left edge is 0, so the measured right edge is also the text's width. The 'a' ends before
    // the first stop, so the 'b' starts on it: with an average width of 5, at 40.
    RECT r{0, 0, 120, 20};
    EXPECT_EQ(DrawText(dc_, "a\tb", -1, &r, DT_EXPANDTABS | DT_CALCRECT | DT_SINGLELINE), tm_.tmHeight);
    EXPECT_EQ(r.right, 8 * tm_.tmAveCharWidth + Width("b"));
}

TEST_F(DrawTextTest, RefusesWhatItCannotDraw) {
    RECT r{0, 0, 120, 20};
    // Each call has one bad argument and is otherwise good. The count of 3 makes sure that the 0
    // is for the null text and not for an empty one.
    EXPECT_EQ(DrawText(dc_, nullptr, 3, &r, 0), 0);
    EXPECT_EQ(DrawText(dc_, "x", 1, nullptr, 0), 0);
    EXPECT_EQ(DrawText(0, "x", 1, &r, 0), 0);
}

}  // namespace
}  // namespace user_test
