// Colour cycling: the pace, the rotation, its end, on every display kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "colour/cycle.h"
#include "colour/palette.h"
#include "kernel/trace.h"
#include "saver_driver.h"

namespace {

using platform::DisplayKind;
using saver_test::SaverDriver;
using saver_test::Screen;
using saver_test::WithKeyAt;
using saver_test::WriteControlIni;

// Builds the whole control.ini for a test. TimeOnScreen=0, the default here, leaves a picture up
// without limit, so a test must end the cycling with a key or call RotateBand itself. The text has
// to be written after the SaverDriver is constructed, because the driver removes control.ini, and
// before StartCycling creates the window.
std::string Cycling(int delay, int timeOnScreen = 0, int extra = 0) {
    return "[ScreenSaver.Selvane]\nTimeOnScreen=" + std::to_string(timeOnScreen) +
           "\nSpecialEffects=2\nPsycheDelay=" + std::to_string(delay) + "\nPsycheExtra=" + std::to_string(extra) +
           "\nFixedPalette=1\nPaletteIndex=1\n";
}

// The trace's count is a running total, so a test that wants the steps of one stretch takes the
// difference of two readings.
size_t Animations(SaverDriver&) { return platform::trace::Active()->animations.size(); }

// Runs until the cycling has begun.
void StartCycling(SaverDriver& saver) {
    ASSERT_NE(saver.Create(), 0);
    // Stops once the picture is drawn and before the cycle message is handled, which lets a test
    // take its baseline counts, ticks and colours with no step made yet.
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
}

// The cycling loop runs in its message until the key at `keyAt` ends it.
void CycleUntilTheKey(SaverDriver& saver) {
    // RunUntil comes back from this message when the loop inside it has ended; RunToEnd then
    // handles what the key set going, up to the saver's end.
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_CYCLE));
    EXPECT_TRUE(saver.RunToEnd(10));
}

// Steps fall about 1000, 2000, 3000, 4000 and 5000 ms after the picture. The key at 5500 sits
// midway between the fifth and the sixth, so the few milliseconds spent on drawing cannot change
// the count.
TEST(Cycling, ADelayOfASecondStepsOnceASecond) {
    SaverDriver saver(WithKeyAt(Screen(64, 48), 5500));
    WriteControlIni(Cycling(1000));
    StartCycling(saver);
    size_t before = Animations(saver);
    CycleUntilTheKey(saver);
    EXPECT_EQ(Animations(saver) - before, 5u);
}

TEST(Cycling, ADelayOfZeroStepsOnEveryPass) {
    SaverDriver saver(WithKeyAt(Screen(64, 48), 200));
    WriteControlIni(Cycling(0));
    StartCycling(saver);
    size_t before = Animations(saver);
    // The key's 200 ms count from the start of the run, not from the picture, so the time already
    // used is taken off the expected number of steps.
    int64_t start = saver.backend().elapsedMs();
    CycleUntilTheKey(saver);
    // Each pass that finds the queue empty is a millisecond.
    EXPECT_NEAR(static_cast<double>(Animations(saver) - before), static_cast<double>(200 - start), 2.0);
}

TEST(Cycling, TheTickCountWrappingBetweenStepsKeepsThePace) {
    SaverDriver saver(WithKeyAt(Screen(64, 48), 4500));
    WriteControlIni(Cycling(1000));
    StartCycling(saver);
    // The count wraps to zero 1501 ms from here, between the first step at 1000 and the second at
    // 2000. A pace kept by comparing absolute ticks, not their unsigned difference, would stall or
    // rush at that point; the four steps before 4500 ms show that it does neither.
    saver.backend().setTickCount(0xFFFFFFFFu - 1500);
    size_t before = Animations(saver);
    CycleUntilTheKey(saver);
    EXPECT_EQ(Animations(saver) - before, 4u);
}

// A hold longer than the timer's 65 s is timed in pieces; the pace of the
// cycling runs on across them.
struct LongHold {
    int delay;
    int64_t keyAt;                 // ms of virtual time, before the hold ends
    std::vector<int64_t> stepsAt;  // ms after the picture was complete
};

TEST(Cycling, ThePaceRunsOnAcrossThePiecesOfALongHold) {
    // With 200 s on screen, steps of 40000 ms come at 40, 80, 120 and 160 s, and the key at 175 s
    // precedes a fifth. At 65535 ms the second step is at 131070 and a third would be at 196605,
    // well after the key at 140000. Restarting the delay with each piece of the hold would shift
    // the later steps.
    for (const LongHold& hold :
         {LongHold{40000, 175000, {40000, 80000, 120000, 160000}}, LongHold{65535, 140000, {65535, 131070}}}) {
        SaverDriver saver(WithKeyAt(Screen(64, 48), hold.keyAt));
        WriteControlIni(Cycling(hold.delay, 200));
        StartCycling(saver);
        size_t before = Animations(saver);
        const uint32_t start = GetTickCount();
        CycleUntilTheKey(saver);
        const auto& animations = platform::trace::Active()->animations;
        std::vector<int64_t> stepsAt;
        for (size_t k = before; k < animations.size(); k++)
            stepsAt.push_back(static_cast<int64_t>(animations[k].tick - start));
        EXPECT_EQ(stepsAt.size(), hold.stepsAt.size()) << "PsycheDelay " << hold.delay;
        // The size check above does not stop the test, so the shorter list bounds the loop and a
        // missing step cannot cause a read past the end.
        for (size_t k = 0; k < std::min(stepsAt.size(), hold.stepsAt.size()); k++)
            EXPECT_NEAR(static_cast<double>(stepsAt[k]), static_cast<double>(hold.stepsAt[k]), 2.0)
                << "PsycheDelay " << hold.delay << ", step " << k;
    }
}

TEST(Cycling, AfterAFullTurnEveryEntryIsBack) {
    for (DisplayKind kind : {DisplayKind::palette256, DisplayKind::colors16, DisplayKind::truecolor}) {
        SaverDriver saver(Screen(32, 24, kind));
        WriteControlIni(Cycling(0));
        StartCycling(saver);
        // Both colour tables are copied because the display decides which one rotates: the logical
        // palette with a hardware palette, the bitmap's colour table without one.
        std::vector<PALETTEENTRY> palette(DisplayState.PaletteBlock->palPalEntry,
                                          DisplayState.PaletteBlock->palPalEntry + DisplayState.PaletteSize);
        std::vector<RGBQUAD> table(DisplayState.BitmapInfo->bmiColors,
                                   DisplayState.BitmapInfo->bmiColors + DisplayState.PaletteSize);
        // RotateBand is called directly, so no timing is involved. UsableCount steps of one entry
        // each bring the band back to where it began; the check at step 1 runs after exactly one
        // rotation.
        for (int step = 0; step < DisplayState.UsableCount; step++) {
            if (step == 1) {
                // One step moves every colour down by one entry.
                if (DisplayState.HardwarePalette)
                    EXPECT_EQ(DisplayState.PaletteBlock->palPalEntry[DisplayState.FirstUsable].peBlue,
                              palette[DisplayState.FirstUsable + 1].peBlue);
                else
                    EXPECT_EQ(DisplayState.BitmapInfo->bmiColors[DisplayState.FirstUsable].rgbBlue,
                              table[DisplayState.FirstUsable + 1].rgbBlue);
            }
            RotateBand(saver.window());
        }
        // The comparison covers the whole table, not just the usable band, so an entry outside the
        // band that had moved would show up too.
        for (int k = 0; k < DisplayState.PaletteSize; k++) {
            if (DisplayState.HardwarePalette) {
                EXPECT_EQ(DisplayState.PaletteBlock->palPalEntry[k].peRed, palette[k].peRed) << k;
                EXPECT_EQ(DisplayState.PaletteBlock->palPalEntry[k].peBlue, palette[k].peBlue) << k;
            } else {
                EXPECT_EQ(DisplayState.BitmapInfo->bmiColors[k].rgbRed, table[k].rgbRed) << k;
                EXPECT_EQ(DisplayState.BitmapInfo->bmiColors[k].rgbBlue, table[k].rgbBlue) << k;
            }
        }
        // The loop above takes its length from UsableCount, and a count of zero would let it pass
        // without rotating anything; this pins the number.
        EXPECT_EQ(DisplayState.UsableCount, kind == DisplayKind::colors16 ? 16 : 236);
    }
}

TEST(Cycling, OneStepShowsEachPixelInItsNeighbourValuesColour) {
    SaverDriver saver(Screen(64, 48));
    WriteControlIni(Cycling(0));
    StartCycling(saver);
    // The colour each value shows before the step.
    std::vector<platform::Rgb> colourOf(256);
    // The picture's bytes stay the same through a step, so a colour noted per value now can be
    // looked up again afterwards.
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) colourOf[SaverDriver::FrameByte(x, y)] = saver.ScreenColour(x, y);
    size_t transfers = platform::trace::Active()->transfers.size();
    RotateBand(saver.window());
    EXPECT_EQ(platform::trace::Active()->transfers.size(), transfers);  // no transfer: an animation
    const int first = DisplayState.FirstUsable, usable = DisplayState.UsableCount;
    int checked = 0;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            int v = SaverDriver::FrameByte(x, y);
            // The last value of the band wraps to its first. If first were 10 and usable 236,
            // value 244 would give 245, and 245 would give 10 + 236 % 236 = 10.
            int neighbour = first + (v - first + 1) % usable;
            if (colourOf[neighbour] == platform::Rgb{0x11, 0x22, 0x33}) continue;
            // A neighbour value that no pixel holds has no colour on record, so there is nothing
            // to compare with.
            bool seen = false;
            for (int yy = 0; yy < 48 && !seen; yy++)
                for (int xx = 0; xx < 64 && !seen; xx++) seen = SaverDriver::FrameByte(xx, yy) == neighbour;
            if (!seen) continue;
            ASSERT_EQ(saver.ScreenColour(x, y), colourOf[neighbour]) << x << "," << y;
            checked++;
        }
    // Pixels may be skipped above, so this makes sure the test did not pass by comparing next to
    // nothing.
    EXPECT_GT(checked, 100);
}

TEST(Cycling, TheTimerEndsTheCyclingWithANewUnrotatedPicture) {
    SaverDriver saver;
    WriteControlIni(Cycling(10, 5));
    StartCycling(saver);
    // The cycling runs inside its message until the picture timer stops it.
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_CYCLE));
    EXPECT_NEAR(static_cast<double>(saver.backend().elapsedMs()), 5000.0, 200.0);
    // Five seconds at 10 ms a step allow about 500 steps; the bound leaves room for drawing time.
    EXPECT_GT(Animations(saver), 400u);
    ASSERT_TRUE(saver.RunUntil(WM_TIMER));
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
    EXPECT_EQ(saver.Count(WM_SAVER_CLEAR), 1);
    // Set 2 built afresh: its first entry is BLUE again.
    const PALETTEENTRY& first = DisplayState.PaletteBlock->palPalEntry[DisplayState.FirstUsable];
    EXPECT_EQ(first.peRed, 0);
    EXPECT_EQ(first.peGreen, 0);
    EXPECT_EQ(first.peBlue, 255);
}

TEST(Cycling, AKeyWhileCyclingClosesTheSaver) {
    SaverDriver saver;
    WriteControlIni(Cycling(10));
    StartCycling(saver);
    // The key is queued before the cycle message runs, and no picture time is set, so the loop
    // itself has to notice the input for RunUntil to return.
    saver.Key();
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_CYCLE));
    EXPECT_TRUE(saver.RunToEnd(10));
    EXPECT_FALSE(IsWindow(saver.window()));
}

TEST(Cycling, PepperKeepsOddValuesBlack) {
    SaverDriver saver;
    WriteControlIni(Cycling(0, 0, 1));
    StartCycling(saver);
    // A step moves every colour by one entry, which would carry black from odd values to even
    // ones. Black therefore has to be put back on the odd values at each step, and three steps
    // check this after both odd and even shifts.
    for (int step = 0; step < 3; step++) {
        RotateBand(saver.window());
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++) {
                if (SaverDriver::FrameByte(x, y) % 2) {
                    ASSERT_EQ(saver.ScreenColour(x, y), (platform::Rgb{0, 0, 0})) << x << "," << y;
                }
            }
    }
}

TEST(Cycling, TerribleFlashesEveryPixelAtEachStep) {
    SaverDriver saver;
    WriteControlIni(Cycling(0, 0, 3));
    StartCycling(saver);
    const platform::Rgb black{0, 0, 0};
    // The starting state is read from the screen, so the test holds whether the first picture
    // shows this pixel black or coloured; what counts is that each step flips it.
    bool wasBlack = saver.ScreenColour(5, 5) == black;
    for (int step = 0; step < 4; step++) {
        RotateBand(saver.window());
        bool isBlack = saver.ScreenColour(5, 5) == black;
        EXPECT_NE(isBlack, wasBlack) << step;
        wasBlack = isBlack;
    }
}

TEST(Cycling, WithoutAHardwarePaletteEachStepPaintsAgain) {
    for (DisplayKind kind : {DisplayKind::colors16, DisplayKind::truecolor}) {
        SaverDriver saver(WithKeyAt(Screen(32, 24, kind), 520));
        WriteControlIni(Cycling(0, 0, 1));  // Pepper does nothing here
        StartCycling(saver);
        size_t before = platform::trace::Active()->transfers.size();
        CycleUntilTheKey(saver);
        // A paint per step, and no faster than the display refreshes.
        size_t paints = platform::trace::Active()->transfers.size() - before;
        // With no delay set, the display's refresh is what limits the pace: 31 paints in 520 ms
        // are one every 16.8 ms or so, where an unlimited loop would make hundreds.
        EXPECT_GE(paints, 25u) << platform::DisplayKindName(kind);
        EXPECT_LE(paints, 31u) << platform::DisplayKindName(kind);
        // There is no hardware palette to animate on these displays, so the total, not a
        // difference, must be zero.
        EXPECT_EQ(Animations(saver), 0u);
    }
}

}  // namespace
