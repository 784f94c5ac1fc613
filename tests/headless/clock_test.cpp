// The virtual clock: still while the program computes, on to the next event
// or by the timeout when it waits, to the next 1/60 s on a refresh.
#include <gtest/gtest.h>

#include <windows.h>

#include "backend/headless/headless.h"

namespace {

using platform::Backend;
using platform::HeadlessBackend;
using platform::HeadlessOptions;
using platform::InputEvent;

// Runs a HeadlessBackend through waits, refreshes and input reads and checks where its virtual
// clock stands after each step. Script parses the event lines into options for a 40 by 30 screen,
// and the tests then adjust start time, tick start or run length before building the backend.
// Waiting moves the clock, while nextInput hands out what has come due by then. No real time is
// involved, so the expected milliseconds are exact. The last test checks the state of a screen
// nobody has drawn on.
HeadlessOptions Script(const char* events) {
    HeadlessOptions options;
    options.width = 40;
    options.height = 30;
    std::string error;
    EXPECT_TRUE(platform::ParseEvents(events, "events", options.script, error)) << error;
    return options;
}

TEST(VirtualClock, StandsStillUntilTheProgramWaits) {
    HeadlessOptions options = Script("");
    options.startTimeMs = 1700000000250;
    HeadlessBackend backend(options);
    InputEvent e;
    // Polling for input a thousand times costs no virtual time, so the tick count below is still
    // 0.
    for (int i = 0; i < 1000; ++i) backend.nextInput(e);
    EXPECT_EQ(backend.tickCount(), 0u);
    EXPECT_EQ(backend.wallClockMs(), 1700000000250);
    EXPECT_TRUE(backend.waitForInput(1));
    EXPECT_EQ(backend.tickCount(), 1u);
    EXPECT_TRUE(backend.waitForInput(250));
    EXPECT_EQ(backend.tickCount(), 251u);
    // The wall clock is the start time plus what was waited: 1700000000250 + 1 + 250.
    EXPECT_EQ(backend.wallClockMs(), 1700000000501);
    // Nothing is scripted: a wait without limit would never end.
    EXPECT_FALSE(backend.waitForInput(Backend::waitForever));
    EXPECT_EQ(backend.tickCount(), 251u);
}

TEST(VirtualClock, AWaitEndsAtTheNextScriptedInput) {
    HeadlessBackend backend(Script("0.5 move 1 1\n0.5 click\n2 key\n"));
    InputEvent e;
    // At time 0 nothing is due, so the poll comes back empty although the script has events.
    EXPECT_FALSE(backend.nextInput(e));
    EXPECT_TRUE(backend.waitForInput(10000));
    // The limit was 10000 ms, but the first input at 0.5 s ends the wait there.
    EXPECT_EQ(backend.elapsedMs(), 500);
    ASSERT_TRUE(backend.nextInput(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::mouseMove);
    // Moves are relative. The pointer starts in the middle of the screen at (20, 15), and the move
    // by 1 and 1 takes it to (21, 16).
    EXPECT_EQ(e.x, 21);
    EXPECT_EQ(e.y, 16);
    ASSERT_TRUE(backend.nextInput(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::buttonDown);
    // One click line yields two inputs, down and up, both due at the same time.
    ASSERT_TRUE(backend.nextInput(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::buttonUp);
    EXPECT_FALSE(backend.nextInput(e));
    // A shorter wait ends first; the wait without limit goes to the key.
    EXPECT_TRUE(backend.waitForInput(100));
    EXPECT_EQ(backend.elapsedMs(), 600);
    EXPECT_TRUE(backend.waitForInput(Backend::waitForever));
    EXPECT_EQ(backend.elapsedMs(), 2000);
    ASSERT_TRUE(backend.nextInput(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::keyDown);
    // A key line that names no key still gives one that types a character.
    EXPECT_NE(e.character, 0);
    ASSERT_TRUE(backend.nextInput(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::keyUp);
    EXPECT_FALSE(backend.waitForInput(Backend::waitForever));
}

TEST(VirtualClock, ARefreshComesAtTheNextSixtiethOfASecond) {
    HeadlessBackend backend(Script(""));
    platform::Screen& screen = backend.screen();
    screen.markChanged(platform::ScreenRect{0, 0, 4, 4});
    backend.waitForRefresh();
    // Refresh n falls at n * 1000 / 60 ms, rounded down: 16, 33, 50.
    EXPECT_EQ(backend.elapsedMs(), 16);  // 16.667 ms
    // The refresh also takes over the marked area, so the change flag is clear afterwards.
    EXPECT_FALSE(screen.anythingChanged());
    backend.waitForRefresh();
    EXPECT_EQ(backend.elapsedMs(), 33);
    backend.waitForRefresh();
    EXPECT_EQ(backend.elapsedMs(), 50);
    // Sixty refreshes make a second exactly, whatever came between.
    backend.waitForInput(7);
    // Three refreshes are done and the clock stands at 57 ms. The next comes at 66, and the
    // sixtieth at 60 * 1000 / 60 = 1000. Adding a rounded 16 ms each time would drift away from
    // that.
    for (int i = 0; i < 57; ++i) backend.waitForRefresh();
    EXPECT_EQ(backend.elapsedMs(), 1000);
    EXPECT_EQ(backend.refreshes(), 60u);
}

TEST(VirtualClock, TheTickCountWrapsFromWhereATestPutsIt) {
    HeadlessOptions options = Script("");
    options.tickStart = 0xFFFFFFF0u;
    HeadlessBackend backend(options);
    backend.waitForInput(32);
    // 0xFFFFFFF0 is 16 below the wrap at 2^32, so 32 ms later the count is 16.
    EXPECT_EQ(backend.tickCount(), 16u);
    backend.setTickCount(5);
    backend.waitForInput(1);
    EXPECT_EQ(backend.tickCount(), 6u);
    // Setting the tick count leaves the elapsed time alone: 32 + 1 ms were waited.
    EXPECT_EQ(backend.elapsedMs(), 33);
}

TEST(VirtualClock, TheRunEndsAsAKeyPressWouldAndNothingComesAfter) {
    HeadlessOptions options = Script("1 move 3 0\n5 key\n");
    options.runForMs = 2500;
    HeadlessBackend backend(options);
    EXPECT_TRUE(backend.waitForInput(Backend::waitForever));
    EXPECT_EQ(backend.elapsedMs(), 1000);
    InputEvent e;
    ASSERT_TRUE(backend.nextInput(e));
    EXPECT_FALSE(backend.ended());
    EXPECT_TRUE(backend.waitForInput(Backend::waitForever));
    EXPECT_EQ(backend.elapsedMs(), 2500);
    EXPECT_TRUE(backend.ended());
    // The end at 2.5 s is delivered as a key down and a key up, though the script has no key at
    // that time.
    ASSERT_TRUE(backend.nextInput(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::keyDown);
    ASSERT_TRUE(backend.nextInput(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::keyUp);
    // The key at 5 s lies beyond the end.
    EXPECT_FALSE(backend.waitForInput(Backend::waitForever));
}

TEST(HeadlessScreen, AnUntouchedScreenShowsTheBackdrop) {
    for (platform::DisplayKind kind :
         {platform::DisplayKind::palette256, platform::DisplayKind::colors16, platform::DisplayKind::truecolor}) {
        HeadlessOptions options;
        options.width = 3;
        options.height = 2;
        options.display = kind;
        HeadlessBackend backend(options);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(backend.screen().colourAt(x, y), (platform::Rgb{0, 128, 128}));
        EXPECT_FALSE(backend.screen().anythingChanged());
        // The pointer starts at half the size, rounded down: 3 / 2 = 1 and 2 / 2 = 1.
        int x = 0, y = 0;
        backend.cursorPosition(x, y);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 1);
    }
}

}  // namespace
