// Lines, rectangles, PatBlt and the frames and inversions of USER's
// interface, checked at the pixels they must and must not touch.
#include "gdi_fixture.h"

#include <string>

namespace gdi_test {
namespace {

// Tests draw through the context that Paper returns and compare the screen with text pictures.
// Paper must come first, since Row and Picture read the screen of the backend it installs.
class Lines : public GdiTest {
protected:
    // A white screen of 12 x 8 and a context of it.
    HDC Paper(DisplayKind kind = DisplayKind::truecolor) {
        Display(kind, 12, 8);
        HDC dc = ScreenDC();
        RECT all{0, 0, 12, 8};
        // A fresh screen holds zeros, which on truecolor are black. Without this fill, black lines
        // would not stand out from pixels that nothing touched.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return dc;
    }
    // Row y as a picture: '#' black, '.' white, 'r' red, 'g' green, '?' other.
    std::string Row(int y) {
        std::string row;
        for (int x = 0; x < screen().width(); ++x) {
            // Compares colours rather than stored pixels, so one picture serves index screens and
            // truecolor alike.
            const Rgb c = screen().colourAt(x, y);
            row += c == Rgb{0, 0, 0}         ? '#'
                   : c == Rgb{255, 255, 255} ? '.'
                   : c == Rgb{255, 0, 0}     ? 'r'
                   : c == Rgb{0, 255, 0}     ? 'g'
                                             : '?';
        }
        return row;
    }
    std::vector<std::string> Picture() {
        std::vector<std::string> rows;
        for (int y = 0; y < screen().height(); ++y) rows.push_back(Row(y));
        return rows;
    }
};

TEST_F(Lines, ALineLeavesOutItsEndPointWhichBecomesTheCurrentPosition) {
    HDC dc = Paper();
    // The result is the position before the move, packed with x in the low word; a new context
    // starts at (0, 0).
    EXPECT_EQ(MoveTo(dc, 1, 0), static_cast<DWORD>(MAKELONG(0, 0)));
    EXPECT_TRUE(LineTo(dc, 6, 0));  // across: 1 to 5
    EXPECT_TRUE(LineTo(dc, 6, 4));  // down from the end of the last: rows 0 to 3
    MoveTo(dc, 0, 2);
    // Draws (0, 2), (1, 3) and (2, 4). The end point (3, 5) stays white but becomes the current
    // position, which MoveToEx hands back below.
    EXPECT_TRUE(LineTo(dc, 3, 5));  // a diagonal
    POINT previous{};
    EXPECT_TRUE(MoveToEx(dc, 9, 7, &previous));
    EXPECT_EQ(previous.x, 3);
    EXPECT_EQ(previous.y, 5);
    EXPECT_TRUE(LineTo(dc, 9, 7));  // of no length: nothing
    EXPECT_EQ(Picture(), (std::vector<std::string>{
                             ".######.....",
                             "......#.....",
                             "#.....#.....",
                             ".#....#.....",
                             "..#.........",
                             "............",
                             "............",
                             "............",
                         }));
}

TEST_F(Lines, StyledPensDrawTheirPatternWithGapsAsTheBackgroundModeSays) {
    HDC dc = Paper();
    // The expected dots are three pixels on and three off, so 12 pixels hold the pattern twice.
    // TRANSPARENT leaves the gaps as the white paper, while OPAQUE paints them in the green
    // background colour.
    SelectObject(dc, CreatePen(PS_DOT, 1, RGB(255, 0, 0)));
    SetBkColor(dc, RGB(0, 255, 0));
    SetBkMode(dc, TRANSPARENT);
    MoveTo(dc, 0, 0);
    LineTo(dc, 12, 0);
    SetBkMode(dc, OPAQUE);
    MoveTo(dc, 0, 1);
    LineTo(dc, 12, 1);
    SelectObject(dc, GetStockObject(NULL_PEN));
    MoveTo(dc, 0, 2);
    LineTo(dc, 12, 2);
    // A wide pen is solid whatever its style, and square about the line.
    SelectObject(dc, CreatePen(PS_DOT, 3, RGB(0, 0, 0)));
    // The line runs through columns 2 to 5 of row 5. A square of 3 x 3 about each of those points
    // reaches one pixel further on all sides: columns 1 to 6 of rows 4 to 6.
    MoveTo(dc, 2, 5);
    LineTo(dc, 6, 5);
    EXPECT_EQ(Picture(), (std::vector<std::string>{
                             "rrr...rrr...",
                             "rrrgggrrrggg",
                             "............",
                             "............",
                             ".######.....",
                             ".######.....",
                             ".######.....",
                             "............",
                         }));
}

TEST_F(Lines, RectangleFramesWithThePenAndFillsWithTheBrush) {
    HDC dc = Paper();
    SelectObject(dc, CreateSolidBrush(RGB(0, 255, 0)));
    // The right and bottom edges are exclusive: the frame lies on columns and rows 1 and 4, and
    // the green brush fills the 2 x 2 pixels between. The pen is the context's initial black one.
    EXPECT_TRUE(Rectangle(dc, 1, 1, 5, 5));
    SelectObject(dc, GetStockObject(NULL_PEN));
    // The rectangle is 3 x 3, but with the null pen the fill covers 2 x 2 pixels, columns 6 and 7
    // of rows 1 and 2.
    EXPECT_TRUE(Rectangle(dc, 6, 1, 9, 4));  // without a pen, one smaller each way
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Put in order, the corners give columns 7 to 10 of rows 5 and 6. At two rows high the frame
    // takes up the whole rectangle, so no inside is left.
    EXPECT_TRUE(Rectangle(dc, 11, 7, 7, 5));  // corners in any order
    EXPECT_EQ(Picture(), (std::vector<std::string>{
                             "............",
                             ".####.gg....",
                             ".#gg#.gg....",
                             ".#gg#.......",
                             ".####.......",
                             ".......####.",
                             ".......####.",
                             "............",
                         }));
}

TEST_F(Lines, FrameRectDrawsOnePixelWithTheBrushAndLeavesTheInside) {
    HDC dc = Paper();
    RECT r{1, 1, 6, 5};
    EXPECT_EQ(FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    // One row high, so the top and bottom edges fall on the same pixels, 8 to 10 of row 1. The
    // rectangle after it has no width: the call still returns 1 but draws nothing, whereas a zero
    // brush returns 0.
    RECT thin{8, 1, 11, 2};
    EXPECT_EQ(FrameRect(dc, &thin, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    RECT none{8, 4, 8, 6};
    EXPECT_EQ(FrameRect(dc, &none, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(FrameRect(dc, &r, 0), 0);
    EXPECT_EQ(Picture(), (std::vector<std::string>{
                             "............",
                             ".#####..###.",
                             ".#...#......",
                             ".#...#......",
                             ".#####......",
                             "............",
                             "............",
                             "............",
                         }));
}

struct RopCase {
    DisplayKind kind;
    DWORD rop;
    // The pixel value a white screen (under a grey brush) has after it.
    uint32_t after;
};

class PatBltRops : public Lines, public testing::WithParamInterface<RopCase> {};

TEST_P(PatBltRops, GiveTheirPixelInsideTheRectangleAndNothingOutside) {
    const RopCase& c = GetParam();
    HDC dc = Paper(c.kind);
    SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    // Reads the stored value, because the inverting operations are defined on pixel bits and not
    // on the colour an index stands for.
    const auto pixel = [&](int x, int y) -> uint32_t {
        return c.kind == DisplayKind::truecolor ? screen().rgbRow(y)[x] : screen().indexRow(y)[x];
    };
    const uint32_t white = pixel(0, 0);
    // A negative width and height run left and up from the corner.
    EXPECT_TRUE(PatBlt(dc, 6, 5, -4, -3, c.rop));
    // The rectangle is columns 2 to 5 of rows 2 to 4. The first two checks are its opposite
    // corners; the other three lie just beyond its right, bottom and left edges, and must keep the
    // white read before the call.
    EXPECT_EQ(pixel(2, 2), c.after);
    EXPECT_EQ(pixel(5, 4), c.after);
    EXPECT_EQ(pixel(6, 4), white);
    EXPECT_EQ(pixel(2, 5), white);
    EXPECT_EQ(pixel(1, 2), white);
}

// PATINVERT is the exclusive or of brush and screen: on truecolor 0xFFFFFF ^ 0xC0C0C0 = 0x3F3F3F,
// on palette256 255 ^ 7 = 248, on colors16 15 ^ 7 = 8.
INSTANTIATE_TEST_SUITE_P(
    Rops, PatBltRops,
    testing::Values(RopCase{DisplayKind::truecolor, PATCOPY, 0xC0C0C0}, RopCase{DisplayKind::truecolor, BLACKNESS, 0},
                    RopCase{DisplayKind::truecolor, WHITENESS, 0xFFFFFF},
                    RopCase{DisplayKind::truecolor, DSTINVERT, 0x000000},
                    RopCase{DisplayKind::truecolor, PATINVERT, 0x3F3F3F},
                    // Index screens invert their index bits: white 255 and black 0 on
                    // palette256, white 15 and black 0 on colors16; grey is 7 on both.
                    RopCase{DisplayKind::palette256, DSTINVERT, 0}, RopCase{DisplayKind::palette256, PATCOPY, 7},
                    RopCase{DisplayKind::palette256, PATINVERT, 255 ^ 7}, RopCase{DisplayKind::colors16, DSTINVERT, 0},
                    RopCase{DisplayKind::colors16, PATINVERT, 15 ^ 7}, RopCase{DisplayKind::colors16, WHITENESS, 15}));

TEST_F(Lines, PatBltRefusesAnOperationItDoesNotKnow) {
    HDC dc = Paper();
    EXPECT_FALSE(PatBlt(dc, 0, 0, 4, 4, 0x00CC0020));  // SRCCOPY needs a source
    EXPECT_EQ(Row(0), "............");
}

TEST_F(Lines, InvertRectAndDrawFocusRectUndoThemselvesWhenDrawnTwice) {
    for (DisplayKind kind : {DisplayKind::palette256, DisplayKind::colors16, DisplayKind::truecolor}) {
        HDC dc = Paper(kind);
        RECT r{1, 1, 9, 6};
        SelectObject(dc, GetStockObject(GRAY_BRUSH));
        // A grey band across rows 3 and 4 gives the inversions pixels that are neither black nor
        // white, so undoing is tested on more than the plain paper.
        PatBlt(dc, 0, 3, 12, 2, PATCOPY);
        const std::vector<std::string> before = Picture();

        InvertRect(dc, &r);
        EXPECT_EQ(Row(1), ".########...");
        InvertRect(dc, &r);
        EXPECT_EQ(Picture(), before);

        // The rows checked fit a pattern of inverting frame pixels whose x + y is even: (1, 1),
        // (8, 2) and (1, 5) change, (8, 1) and (1, 2) do not. The second call must pick the same
        // pixels to restore the picture.
        DrawFocusRect(dc, &r);
        // Every other pixel of the frame, the inside untouched.
        EXPECT_EQ(Row(1), ".#.#.#.#....");
        EXPECT_EQ(Row(2), "........#...");
        EXPECT_EQ(Row(5), ".#.#.#.#....");
        DrawFocusRect(dc, &r);
        EXPECT_EQ(Picture(), before);
    }
}

TEST_F(Lines, DeletingTheSelectedPenLeavesTheBlackPen) {
    HDC dc = Paper();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    // A style one past the last known is refused with 0, so it adds nothing to the object count
    // checked at the end.
    EXPECT_EQ(CreatePen(PS_INSIDEFRAME + 1, 1, 0), 0);
    SelectObject(dc, pen);
    // Deleting succeeds although the pen is still selected. The line drawn next is black instead
    // of red, which shows that the context no longer uses it.
    EXPECT_TRUE(DeleteObject(pen));
    MoveTo(dc, 0, 0);
    LineTo(dc, 3, 0);
    EXPECT_EQ(Row(0), "###.........");
    // The count drops to 0 at once, without the pen being deselected first. The stock brush that
    // Paper filled with is not counted.
    EXPECT_EQ(platform::gdi::ObjectsInUse(), 0u);
}

}  // namespace
}  // namespace gdi_test
