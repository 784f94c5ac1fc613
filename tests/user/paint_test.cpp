// Painting: the update region, BeginPaint's context and erase, UpdateWindow,
// window contexts, and the invalidations the journal keeps.
#include <set>

#include "kernel/trace.h"
#include "user/region.h"
#include "user_fixture.h"

namespace {

using namespace user_test;
using platform::Rgb;
using platform::ScreenRect;
using platform::user::UpdateRegion;

// The value desktop is what the screen shows where no window has painted, so finding it inside a
// window proves that those pixels were left alone.
const Rgb white{255, 255, 255}, black{0, 0, 0}, desktop{0, 128, 128};

// PaintWhite's handler captures this fixture and appends to painted, so a test reads there, after
// the dispatch, what each BeginPaint reported.
class Paint : public UserTest {
protected:
    // A painter that fills the whole client area white: only what the
    // update region allows reaches the screen.
    void PaintWhite() {
        answer = [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // An empty answer declines the message, so WM_ERASEBKGND is not handled here and the
            // class brush can still act.
            if (message != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            painted.push_back(ps);
            // Larger than any window in these tests, so the context's clipping, not this
            // rectangle, decides which pixels turn white.
            RECT all{0, 0, 1000, 1000};
            FillRect(ps.hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            EndPaint(hwnd, &ps);
            return 0;
        };
    }
    std::vector<PAINTSTRUCT> painted;
};

TEST_F(Paint, TwoSeparateInvalidationsPaintOnlyTheirPixels) {
    HWND hwnd = Popup(0, 0, 64, 48);
    // Drops what creating the window journalled, so that the count of two below covers only this
    // test's own invalidations.
    platform::trace::Active()->clear();
    PaintWhite();
    RECT first{2, 2, 6, 6}, second{20, 10, 30, 14};
    InvalidateRect(hwnd, &first, FALSE);
    InvalidateRect(hwnd, &second, FALSE);
    DispatchAll();
    ASSERT_EQ(painted.size(), 1u);
    const RECT& box = painted[0].rcPaint;
    // One paint serves both invalidations, and rcPaint is the box around them: left and top from
    // the first, right 30 and bottom 14 from the second.
    EXPECT_EQ((std::vector<int>{box.left, box.top, box.right, box.bottom}), (std::vector<int>{2, 2, 30, 14}));
    EXPECT_FALSE(painted[0].fErase);
    platform::Screen& screen = backend().screen();
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Right and bottom edges are exclusive: 16 and 40 pixels turn white out of the 336 in
            // rcPaint, so painting the whole box would fail here.
            bool inside = (x >= 2 && x < 6 && y >= 2 && y < 6) || (x >= 20 && x < 30 && y >= 10 && y < 14);
            ASSERT_EQ(screen.colourAt(x, y), inside ? white : desktop) << x << "," << y;
        }
    }
    // Painted and validated: no second paint.
    MSG msg;
    // WM_PAINT arises from a pending update region, so a region that EndPaint left unvalidated
    // would show up in this peek.
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE | PM_NOYIELD));
    ASSERT_EQ(platform::trace::Active()->invalidations.size(), 2u);
    const auto& record = platform::trace::Active()->invalidations[1];
    EXPECT_EQ(record.window, hwnd);
    EXPECT_EQ((std::vector<int>{record.rect.left, record.rect.top, record.rect.right, record.rect.bottom}),
              (std::vector<int>{20, 10, 30, 14}));
}

TEST_F(Paint, TheContextIsPlacedAndClippedToTheWindow) {
    HWND hwnd = Popup(10, 5, 20, 10);
    PaintWhite();
    // Clipped to the client area this leaves (0, 0)-(4, 3), which the window's place at (10, 5)
    // puts at (10, 5)-(14, 8) on the screen.
    RECT part{-5, -5, 4, 3};  // reaches outside the client area
    InvalidateRect(hwnd, &part, FALSE);
    UpdateWindow(hwnd);  // paints at once, without the queue
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].rcPaint.right, 4);
    platform::Screen& screen = backend().screen();
    int whites = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) whites += screen.colourAt(x, y) == white;
    EXPECT_EQ(whites, 4 * 3);
    EXPECT_EQ(screen.colourAt(10, 5), white);
    EXPECT_EQ(screen.colourAt(13, 7), white);
    EXPECT_EQ(screen.colourAt(14, 7), desktop);

    // A window context covers the client area and nothing else.
    HWND child = CreateWindow(recorderClass, "", WS_CHILD | WS_VISIBLE, 2, 2, 3, 3, hwnd, 0, 1, nullptr);
    // GetDC's context ignores the update region, so the fill needs no invalidation. The child's
    // origin is 10 + 2, 5 + 2 on the screen, hence the black pixel at (12, 7) and 3 x 3 in all.
    HDC dc = GetDC(child);
    RECT all{-100, -100, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    int blacks = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) blacks += screen.colourAt(x, y) == black;
    EXPECT_EQ(blacks, 9);
    EXPECT_EQ(screen.colourAt(12, 7), black);
}

TEST_F(Paint, AnEraseComesFirstWithTheClassBrush) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Black";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hwnd = CreateWindow("Black", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, 0, 0, 1, nullptr);
    // Forgets the messages of creation, so that the exact list below holds only what the dispatch
    // causes.
    seen.clear();
    PaintWhite();
    DispatchAll();  // the paint of its showing, with an erase
    std::vector<UINT> messages = Messages(hwnd);
    // WM_PAINT is recorded first because BeginPaint sends WM_ERASEBKGND from within its handler;
    // the erase still precedes the painter's own fill.
    ASSERT_EQ(messages, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_FALSE(painted[0].fErase);  // the class brush did it

    // Without a brush nothing is erased, and the painter is told so.
    HWND bare = Popup(0, 0, 8, 8);
    RECT r{0, 0, 2, 2};
    // The erase is asked for, but this window's class has no brush to do it with, so fErase stays
    // set and the job falls to the painter.
    InvalidateRect(bare, &r, TRUE);
    painted.clear();
    DispatchAll();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_TRUE(painted[0].fErase);
}

TEST_F(Paint, ValidatingAndAskingForTheUpdateRectangle) {
    HWND hwnd = Popup(0, 0, 64, 48);
    RECT r{0, 0, 10, 10}, out;
    InvalidateRect(hwnd, &r, FALSE);
    ASSERT_TRUE(GetUpdateRect(hwnd, &out, FALSE));
    EXPECT_EQ(out.right, 10);
    RECT left{0, 0, 5, 10};
    // Taking the left half away from (0, 0)-(10, 10) leaves (5, 0)-(10, 10), so the update
    // rectangle's left edge moves to 5.
    ValidateRect(hwnd, &left);
    ASSERT_TRUE(GetUpdateRect(hwnd, &out, FALSE));
    EXPECT_EQ(out.left, 5);
    ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(GetUpdateRect(hwnd, &out, FALSE));
    // A hidden window paints nothing until it shows, and then all of it.
    ShowWindow(hwnd, SW_HIDE);
    InvalidateRect(hwnd, &r, FALSE);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE | PM_NOYIELD));
    ShowWindow(hwnd, SW_SHOW);
    ASSERT_TRUE(GetUpdateRect(hwnd, &out, FALSE));
    // Showing invalidates the whole client area, not just the 10 x 10 asked for while the window
    // was hidden.
    EXPECT_EQ((std::vector<int>{out.left, out.top, out.right, out.bottom}), (std::vector<int>{0, 0, 64, 48}));
}

// The update region never holds a pixel twice, and holds exactly the union
// of what was added less what was taken away.
struct RegionCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // All of added goes in before any of taken comes out. Edges are half-open, and a rectangle
    // without width or height adds nothing.
    std::vector<ScreenRect> added, taken;
};

class Region : public testing::TestWithParam<RegionCase> {};

TEST_P(Region, HoldsExactlyTheUnionWithoutOverlap) {
    const RegionCase& c = GetParam();
    UpdateRegion region;
    // A plain model of the region, one entry per pixel. A set keeps a pixel once however often it
    // is added, so an area that counted overlaps twice would come out too large.
    std::set<std::pair<int, int>> expected;
    for (const ScreenRect& r : c.added) {
        region.add(r);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) expected.insert({x, y});
    }
    for (const ScreenRect& r : c.taken) {
        region.subtract(r);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) expected.erase({x, y});
    }
    EXPECT_EQ(region.area(), static_cast<long long>(expected.size()));
    // The range reaches past every case's added rectangles, whose edges lie between 0 and 30, so
    // stray pixels just outside them are caught too.
    for (int y = -2; y < 40; ++y)
        for (int x = -2; x < 40; ++x) ASSERT_EQ(region.contains(x, y), expected.count({x, y}) == 1) << x << "," << y;
    const auto& rects = region.rects();
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_TRUE(platform::user::Intersection(rects[i], rects[j]).empty()) << i << " overlaps " << j;
}

// Worked areas: HoleCut leaves 900 - 100 = 800; CutAcross loses a 5 x 5 corner from each square,
// 200 - 50 = 150; Quarters adds four 9-pixel squares that cover only 25 pixels. The second
// rectangle of Empty has its right edge left of its left one and must count as nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Region,
    testing::Values(RegionCase{"Separate", {{0, 0, 4, 4}, {10, 10, 12, 20}}, {}},
                    RegionCase{"Overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}, {2, 8, 20, 9}}, {}},
                    RegionCase{"Swallowed", {{3, 3, 4, 4}, {5, 1, 6, 9}, {0, 0, 10, 10}}, {}},
                    RegionCase{"Repeated", {{1, 1, 5, 5}, {1, 1, 5, 5}, {1, 1, 5, 5}}, {}},
                    RegionCase{"Empty", {{5, 5, 5, 9}, {7, 3, 2, 9}}, {}},
                    RegionCase{"HoleCut", {{0, 0, 30, 30}}, {{10, 10, 20, 20}}},
                    RegionCase{"CutAcross", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{5, -5, 25, 5}}},
                    RegionCase{"Quarters", {{0, 0, 3, 3}, {2, 0, 5, 3}, {0, 2, 3, 5}, {2, 2, 5, 5}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegionJoins, RepeatedQuarterInvalidationsStayFew) {
    UpdateRegion region;
    // The same four 32 x 24 quarters are added 50 times, 200 calls in all. Unjoined quarters would
    // need four rectangles, so the limit of two holds only if neighbours are merged and repeats
    // absorbed.
    for (int round = 0; round < 50; ++round)
        for (int q = 0; q < 4; ++q)
            region.add(ScreenRect{(q % 2) * 32, (q / 2) * 24, (q % 2) * 32 + 32, (q / 2) * 24 + 24});
    EXPECT_EQ(region.area(), 64 * 48);
    EXPECT_LE(region.rects().size(), 2u);
    EXPECT_EQ(region.bounds().right, 64);
}

}  // namespace
