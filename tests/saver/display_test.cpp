// The display cycle of the saver window, headless: creation and its
// failures, painting, the picture timer, blanking, and the end on input.
#include <gtest/gtest.h>

#include <scrnsave.h>

#include <set>

#include "colour/palette.h"
#include "gdi/gdi_controls.h"
#include "kernel/kernel_controls.h"
#include "kernel/trace.h"
#include "saver_driver.h"

namespace {

using saver_test::SaverDriver;
using saver_test::Screen;
using saver_test::WriteControlIni;

// The three-second hold is what the timer test measures as 3000 ms. The keys are joined on as they
// are, so each needs its own newline; an empty string leaves just the hold.
std::string Settings(const std::string& keys) { return "[ScreenSaver.Selvane]\nTimeOnScreen=3\n" + keys; }

// Answers from the trace that is active at the time of the call and does not read the driver it is
// given. The text must match to the letter, line break included, and the box must carry the
// saver's caption and the exclamation icon.
bool Shown(SaverDriver&, const char* text) {
    for (const auto& box : platform::trace::Active()->messageBoxes)
        if (box.text == text && box.caption == "ScreenSaver.Selvane" && (box.style & MB_ICONEXCLAMATION)) return true;
    return false;
}

// Both capabilities have to be zero to get here: with either one above zero, as in the cases of
// the next test, creation succeeds. The block count shows that the refusal leaves no memory
// behind.
TEST(DisplayCycle, ADisplayWithoutAPaletteEndsTheSaver) {
    SaverDriver saver;
    platform::gdi::OverrideDeviceCaps(SIZEPALETTE, 0);
    platform::gdi::OverrideDeviceCaps(NUMCOLORS, 0);
    EXPECT_EQ(saver.Create(), 0);
    EXPECT_TRUE(Shown(saver, "Display device does not\nsupport a palette"));
    EXPECT_EQ(platform::trace::Active()->beeps.size(), 1u);
    EXPECT_EQ(platform::kernel::BlocksInUse(), 0u);
}

TEST(DisplayCycle, PaletteSizeFollowsTheDisplay) {
    struct Case {
        int sizePalette, numColors;
        int16_t expected;
    };
    // A palette size above zero wins, so 256 with 20 colours gives 256 and 64 with 0 gives 64.
    // When it is zero the number of colours decides: 16 stays 16, while -1 and 300 both become
    // 256.
    for (Case c : {Case{256, 20, 256}, Case{0, 16, 16}, Case{0, -1, 256}, Case{0, 300, 256}, Case{64, 0, 64}}) {
        SaverDriver saver;
        platform::gdi::OverrideDeviceCaps(SIZEPALETTE, c.sizePalette);
        platform::gdi::OverrideDeviceCaps(NUMCOLORS, c.numColors);
        ASSERT_NE(saver.Create(), 0);
        EXPECT_EQ(DisplayState.PaletteSize, c.expected) << c.sizePalette << " " << c.numColors;
    }
}

TEST(DisplayCycle, AFailedCreationFreesEveryBlockOnce) {
    // The palette block, the frame memory, the bitmap header: each refused in turn.
    const char* warnings[] = {"No memory for palette", "Not enough memory to complete the operation",
                              "Not enough memory to initialize the bitmap"};
    // Here n is the allocation that is refused, counted from one, hence warnings[n - 1]. With n =
    // 3 the palette block and the frame memory have already been granted, so a count of zero
    // afterwards proves that the failure path gave both back.
    for (int n = 1; n <= 3; n++) {
        SaverDriver saver;
        platform::kernel::FailAllocation(n);
        EXPECT_EQ(saver.Create(), 0) << n;
        EXPECT_TRUE(Shown(saver, warnings[n - 1])) << n;
        EXPECT_EQ(platform::kernel::BlocksInUse(), 0u) << n;
        EXPECT_EQ(platform::gdi::ObjectsInUse(), 0u) << n;
    }
    // The warning is the same as for the refused frame memory, but the state differs: this time
    // the block exists when the failure comes, and it must still be freed.
    SaverDriver saver;
    platform::kernel::FailLock(2);  // the frame memory cannot be locked
    EXPECT_EQ(saver.Create(), 0);
    EXPECT_TRUE(Shown(saver, "Not enough memory to complete the operation"));
    EXPECT_EQ(platform::kernel::BlocksInUse(), 0u);
}

TEST(DisplayCycle, TheFirstPaintLeavesTheBackdrop) {
    SaverDriver saver;
    ASSERT_NE(saver.Create(), 0);
    // The paint that showing the window asked for, before anything is drawn.
    MSG msg;
    // The filter takes WM_PAINT alone and leaves the posted first draw in the queue. Pumping
    // messages freely could start the picture and spoil the check that nothing was transferred.
    ASSERT_TRUE(PeekMessage(&msg, saver.window(), WM_PAINT, WM_PAINT, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_TRUE(platform::trace::Active()->transfers.empty());
    EXPECT_EQ(saver.ScreenIndex(10, 10), platform::Screen::backdropIndex);
    // Later paints show the frame.
    InvalidateRect(saver.window(), 0, FALSE);
    // No picture has been drawn yet, so the one transfer comes from the paint itself: it is the
    // second paint that copies the frame, whether or not the frame has a picture in it.
    ASSERT_TRUE(PeekMessage(&msg, saver.window(), WM_PAINT, WM_PAINT, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_EQ(platform::trace::Active()->transfers.size(), 1u);
}

TEST(DisplayCycle, APictureGrowsAndStaysUntilTheTimer) {
    SaverDriver saver(Screen(640, 480));
    WriteControlIni(Settings("RandomGranularity=0\nGranularity=10\n"));
    ASSERT_NE(saver.Create(), 0);
    // Returning at the draw message means that the picture is finished and the timer set, which
    // the next checks rely on.
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
    EXPECT_EQ(platform::user::TimerCount(), 1u);
    // Each finished part was painted from the frame: the screen is the frame.
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(saver.ScreenIndex(x, y), SaverDriver::FrameByte(x, y)) << x << "," << y;
    // A picture copied once at its end would give a single transfer; more than four shows that it
    // reached the screen in parts as it grew.
    EXPECT_GT(platform::trace::Active()->transfers.size(), 4u);

    // Three seconds on: blank, new colours, new picture.
    int64_t drawnAt = saver.backend().elapsedMs();
    // The hold is measured on the backend's clock from the end of the draw, so the time spent
    // drawing does not count towards the three seconds.
    ASSERT_TRUE(saver.RunUntil(WM_TIMER));
    EXPECT_NEAR(saver.backend().elapsedMs() - drawnAt, 3000, 5);
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
    EXPECT_EQ(saver.Count(WM_TIMER), 1);
    EXPECT_EQ(saver.Count(WM_SAVER_CLEAR), 1);
    EXPECT_EQ(saver.Count(WM_SAVER_PICKCOLOURS), 1);  // the first was sent, not posted
}

TEST(DisplayCycle, NoBlankLeavesTheOldPictureUnderTheNew) {
    for (int noBlank : {0, 1}) {
        SaverDriver saver;
        WriteControlIni(Settings("NoBlank=" + std::to_string(noBlank) + "\n"));
        ASSERT_NE(saver.Create(), 0);
        // It takes a second draw to see the difference, since the clear, when there is one, falls
        // between two pictures.
        ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW, 2));
        EXPECT_EQ(saver.Count(WM_SAVER_CLEAR), noBlank ? 0 : 1);
    }
}

TEST(DisplayCycle, TheBlankIsBlack) {
    SaverDriver saver;
    ASSERT_NE(saver.Create(), 0);
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_CLEAR));
    for (int y = 0; y < 48; y += 5) EXPECT_EQ(saver.ScreenColour(3, y), (platform::Rgb{0, 0, 0}));
}

TEST(DisplayCycle, NoTimerWhenTimeOnScreenIsZeroOrRefused) {
    {
        // Each half has its own block so that the first driver is gone before the second is made;
        // both work on the one global DisplayState.
        SaverDriver saver;
        // Written out in full because Settings() would already put a TimeOnScreen=3 line in the
        // section.
        WriteControlIni("[ScreenSaver.Selvane]\nTimeOnScreen=0\n");
        ASSERT_NE(saver.Create(), 0);
        ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
        EXPECT_EQ(platform::user::TimerCount(), 0u);
        EXPECT_EQ(DisplayState.TimerArmed, 0);
    }
    {
        SaverDriver saver;
        ASSERT_NE(saver.Create(), 0);
        // Refused after creation but before the draw, which is when the saver asks for its timer.
        // TimerArmed has to tell whether a timer was really obtained, not merely that one was
        // wanted.
        platform::user::RefuseTimers(true);
        ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
        EXPECT_EQ(DisplayState.TimerArmed, 0);
        // The picture stays until the saver ends: a run with nothing to wait for ends.
        EXPECT_TRUE(saver.RunToEnd());
        EXPECT_EQ(saver.Count(WM_SAVER_DRAW), 1);
    }
}

TEST(DisplayCycle, AHoldLongerThanOneTimerIntervalLastsItsWholeTime) {
    SaverDriver saver;
    WriteControlIni("[ScreenSaver.Selvane]\nTimeOnScreen=150\n");
    ASSERT_NE(saver.Create(), 0);
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
    int64_t drawnAt = saver.backend().elapsedMs();
    ASSERT_TRUE(saver.RunUntil(WM_TIMER, 3));  // 65 + 65 + 20 seconds
    EXPECT_NEAR(saver.backend().elapsedMs() - drawnAt, 150000, 5);
    // The third timer message ends the hold, but the clear is a message of its own that is handled
    // later. A clear counted here would mean that one of the first two intervals was taken for the
    // end of the hold.
    EXPECT_EQ(saver.Count(WM_SAVER_CLEAR), 0);
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
    EXPECT_EQ(saver.Count(WM_TIMER), 3);
    EXPECT_EQ(saver.Count(WM_SAVER_CLEAR), 1);
}

TEST(DisplayCycle, InputDuringADrawStopsItAndEndsTheSaver) {
    SaverDriver saver(Screen(640, 480));
    ASSERT_NE(saver.Create(), 0);
    // The key is queued before the draw runs, so it is already waiting when the picture starts.
    saver.Key();
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
    EXPECT_EQ(platform::user::TimerCount(), 0u);
    EXPECT_EQ(DisplayState.TimerArmed, 0);
    // The draw ended early: part of the frame was never reached.
    int unset = 0;
    // A pixel never reached still holds FirstUsable, but a drawn one may have that value too. The
    // test therefore asks for more than half of the frame, 153600 of 307200 pixels, and not for an
    // exact number.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) unset += SaverDriver::FrameByte(x, y) == DisplayState.FirstUsable;
    EXPECT_GT(unset, 640 * 480 / 2);
    EXPECT_TRUE(saver.RunToEnd(10));
    EXPECT_FALSE(IsWindow(saver.window()));
    EXPECT_EQ(platform::kernel::BlocksInUse(), 0u);
    EXPECT_EQ(platform::gdi::ObjectsInUse(), 0u);
}

TEST(DisplayCycle, SmallMovesDoNotEndTheSaverButFourPixelsDo) {
    SaverDriver saver;
    ASSERT_NE(saver.Create(), 0);
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
    // Distance is the sum of both directions: 2 + 1 = 3 leaves the window standing, and 3 + 1 = 4
    // in the second move ends the saver.
    saver.MoveBy(2, 1);  // three pixels
    ASSERT_TRUE(saver.RunUntil(WM_MOUSEMOVE));
    EXPECT_TRUE(IsWindow(saver.window()));
    saver.MoveBy(3, 1);  // four from where the saver first saw the cursor
    EXPECT_TRUE(saver.RunToEnd(20));
    EXPECT_EQ(saver.Count(WM_CLOSE), 1);
}

TEST(DisplayCycle, EraseBackgroundErasesNothing) {
    SaverDriver saver;
    ASSERT_NE(saver.Create(), 0);
    HDC hdc = GetDC(saver.window());
    // Zero tells USER that the background was not erased, and the pixel read below confirms that
    // the backdrop is still there.
    EXPECT_EQ(SendMessage(saver.window(), WM_ERASEBKGND, hdc, 0), 0);
    ReleaseDC(saver.window(), hdc);
    EXPECT_EQ(saver.ScreenIndex(0, 0), platform::Screen::backdropIndex);
}

TEST(DisplayCycle, APaletteThatCannotBeMadeEndsTheSaver) {
    SaverDriver saver;
    ASSERT_NE(saver.Create(), 0);
    // Set after creation has succeeded, because the palette itself is made later, while the
    // messages run. The saver must then warn, end by itself and leave neither a palette handle nor
    // a timer.
    platform::gdi::FailCreatePalette(1);
    EXPECT_TRUE(saver.RunToEnd(50));
    EXPECT_TRUE(Shown(saver, "CreatePalette() failed"));
    EXPECT_EQ(DisplayState.PaletteHandle, 0);
    EXPECT_EQ(platform::user::TimerCount(), 0u);
}

TEST(DisplayCycle, PaddedRowsNeverShow) {
    // Widths that are not a multiple of four: the frame rows are padded as
    // the bitmap's are, and the screen shows exactly the picture.
    for (int width : {13, 30, 641}) {
        SaverDriver saver(Screen(width, 7));
        ASSERT_NE(saver.Create(), 0);
        ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
        EXPECT_EQ(DisplayState.RowBytes % 4, 0u);
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < width; x++)
                ASSERT_EQ(saver.ScreenIndex(x, y), SaverDriver::FrameByte(x, y)) << width << ": " << x << "," << y;
    }
}

TEST(DisplayCycle, TheSystemCommandToStartIsSwallowed) {
    SaverDriver saver;
    ASSERT_NE(saver.Create(), 0);
    EXPECT_EQ(SendMessage(saver.window(), WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_TRUE(IsWindow(saver.window()));
    EXPECT_EQ(platform::user::PostedMessageCount(), 1u);  // only the first draw
}

// A close from elsewhere (a WM_CLOSE) is an attempt to end the saver, as a
// key is: the saver ends by the library's own close, which a protected
// saver sends only after its password. (The system command Close is
// swallowed: close_test.cpp.)
TEST(DisplayCycle, ACloseFromElsewhereEndsTheSaverAsAKeyDoes) {
    const struct {
        UINT message;
        WPARAM wParam;
    } closes[] = {{WM_CLOSE, 0}};
    for (const auto& close : closes) {
        SCOPED_TRACE(close.message);
        SaverDriver saver;
        ASSERT_NE(saver.Create(), 0);
        // The sent close must return with the window still alive; the window goes later, when the
        // queued messages are run.
        EXPECT_EQ(SendMessage(saver.window(), close.message, close.wParam, 0), 0);
        EXPECT_TRUE(IsWindow(saver.window())) << "the close closed the window itself";
        EXPECT_TRUE(saver.RunToEnd(50));
        EXPECT_FALSE(IsWindow(saver.window()));
        // The close sent directly above is not in this count, otherwise it would be two.
        EXPECT_EQ(saver.Count(WM_CLOSE), 1);  // the library's
    }
}

}  // namespace

namespace {

// The nearest of the sixteen standard colours, ties to the lower index.
platform::Rgb NearestStandard(platform::Rgb c) {
    // The start value lies above any possible distance, which is at most 3 * 255 * 255 = 195075,
    // so the first colour is always taken. The strict comparison below then keeps the earlier of
    // two equally near colours.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; i++) {
        const platform::Rgb& s = platform::StandardColours[i];
        int d = (s.red - c.red) * (s.red - c.red) + (s.green - c.green) * (s.green - c.green) +
                (s.blue - c.blue) * (s.blue - c.blue);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return platform::StandardColours[best];
}

// Follows a pixel from its frame byte through the palette block to the colour on the screen. On
// the 16-colour display the screen shows the standard colour nearest to the entry; on the other
// two it must show the entry exactly.
TEST(DisplayCycle, TheFirstPictureShowsTheSetsGradientOnEveryDisplayKind) {
    using platform::DisplayKind;
    for (DisplayKind kind : {DisplayKind::palette256, DisplayKind::colors16, DisplayKind::truecolor}) {
        SaverDriver saver(Screen(96, 64, kind));
        WriteControlIni(Settings("FixedPalette=1\nPaletteIndex=1\n"));  // BLUE, RED, GREEN
        ASSERT_NE(saver.Create(), 0);
        ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
        const PALETTEENTRY* entries = DisplayState.PaletteBlock->palPalEntry;
        EXPECT_EQ(DisplayState.PaletteSize, kind == DisplayKind::colors16 ? 16 : 256);
        std::set<int> values;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 96; x++) {
                int v = SaverDriver::FrameByte(x, y);
                values.insert(v);
                platform::Rgb built{entries[v].peRed, entries[v].peGreen, entries[v].peBlue};
                platform::Rgb expected = kind == DisplayKind::colors16 ? NearestStandard(built) : built;
                ASSERT_EQ(saver.ScreenColour(x, y), expected)
                    << platform::DisplayKindName(kind) << " at " << x << "," << y << " value " << v;
                // Values outside this band would belong to palette entries that the picture must
                // not use.
                ASSERT_GE(v, DisplayState.FirstUsable);
                ASSERT_LE(v, DisplayState.LastUsable);
            }
        // A picture of one flat colour would pass all the checks above, so the number of different
        // values shows that there really is a gradient. Sixteen entries leave room for far fewer
        // steps, hence the lower bound.
        EXPECT_GT(values.size(), kind == DisplayKind::colors16 ? 5u : 40u) << platform::DisplayKindName(kind);
    }
}

}  // namespace
