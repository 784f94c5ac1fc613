// The message queue: order, removal, the place of paint, timer and quit
// messages, filters, and how an empty queue waits.
#include "user_fixture.h"

namespace {

using namespace user_test;

// Time is read from backend().elapsedMs(), so waits can be checked to the exact millisecond.
class Queue : public UserTest {};

TEST_F(Queue, PostedMessagesComeInOrderAndPeekingLeavesThemWaiting) {
    HWND hwnd = Popup(0, 0, 8, 8);
    // wParam carries each message's distance from WM_USER (0, 1, 2), so a swapped or repeated
    // message shows in two fields.
    for (UINT m = WM_USER; m < WM_USER + 3; ++m) PostMessage(hwnd, m, m - WM_USER, 0);
    MSG msg;
    for (int look = 0; look < 2; ++look) {
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    }
    for (UINT m = WM_USER; m < WM_USER + 3; ++m) {
        ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
        EXPECT_EQ(msg.message, m);
        EXPECT_EQ(msg.hwnd, hwnd);
        EXPECT_EQ(msg.wParam, m - WM_USER);
    }
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
    // Sent messages never wait in the queue.
    answer = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 9) return 99;
        return std::nullopt;
    };
    // The 99 comes straight from the answer handler above: the send returns the procedure's result
    // without a message loop running.
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 9, 0, 0), 99);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD));
}

TEST_F(Queue, PostedMessagesComeFirstThenInputThenPaintThenTimers) {
    HWND hwnd = Popup(0, 0, 8, 8);
    SetTimer(hwnd, 1, 10, nullptr);
    // The 10 ms timer is overdue before anything is read, so coming last below is due to its rank,
    // not to lateness.
    backend().advance(20);
    InvalidateRect(hwnd, nullptr, FALSE);
    platform::InputEvent key;
    key.kind = platform::InputEvent::Kind::keyDown;
    key.key = VK_F1;
    backend().queueInput(key);
    // Called with no MSG, only for its effect on the input. The key is then older than both posts
    // and must still come out after them.
    PeekMessage(nullptr, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD);  // the key is taken in before the posts
    PostMessage(hwnd, WM_USER, 0, 0);
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    MSG msg;
    // A due timer does not pass a paint, a paint does not pass input, and
    // none of them passes a posted message, however long they have waited.
    std::vector<UINT> order;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
        UINT peeked = msg.message;
        ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
        EXPECT_EQ(msg.message, peeked);
        order.push_back(msg.message);
        // Without this the window would stay invalid, and WM_PAINT would come again in place of
        // the timer message.
        DispatchMessage(&msg);  // the paint validates through DefWindowProc
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(msg.wParam, 1);
    // Two periods of 10 ms fit into the 20 ms advanced, yet only one WM_TIMER comes.
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD));
}

TEST_F(Queue, TheQuitMessageKeepsItsPlaceInTheQueue) {
    HWND hwnd = Popup(0, 0, 8, 8);
    // The pending paint must not slip in between the posts or ahead of the quit message.
    InvalidateRect(hwnd, nullptr, FALSE);
    PostMessage(hwnd, WM_USER, 0, 0);
    PostQuitMessage(3);
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    // Peeked without removing, the quit message stays first.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3);
    // The quit message ends one GetMessage call only. Once taken, the post made after it can still
    // be read.
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
}

TEST_F(Queue, FiltersPickTheFirstMatchingMessage) {
    HWND a = Popup(0, 0, 8, 8);
    HWND b = Popup(8, 0, 8, 8);
    PostMessage(a, WM_USER, 0, 0);
    PostMessage(b, WM_USER + 1, 0, 0);
    PostMessage(a, WM_USER + 2, 0, 0);
    InvalidateRect(a, nullptr, FALSE);
    struct Case {
        HWND window;
        UINT first, last;
        UINT expected;  // 0: nothing
    };
    // Window 0 takes messages for any window, and the range 0 to 0 any message. Nothing is
    // removed, so every case meets the same queue.
    for (const Case& c :
         {Case{0, 0, 0, WM_USER}, Case{b, 0, 0, WM_USER + 1}, Case{a, WM_USER + 2, WM_USER + 9, WM_USER + 2},
          Case{0, WM_PAINT, WM_PAINT, WM_PAINT}, Case{b, WM_PAINT, WM_PAINT, 0}, Case{0, WM_TIMER, WM_TIMER, 0}}) {
        MSG msg{};
        BOOL found = PeekMessage(&msg, c.window, c.first, c.last, PM_NOREMOVE | PM_NOYIELD);
        EXPECT_EQ(found ? msg.message : 0u, c.expected) << c.window << " " << c.first << "-" << c.last;
    }
    // The quit message ends a loop whatever it filters for.
    PostQuitMessage(0);
    MSG msg;
    // Two passes remove a's WM_USER and WM_USER + 2; the third gets WM_QUIT, though it is outside
    // the range. A plain FALSE would end the loop too, so the check below tells the two apart.
    while (PeekMessage(&msg, a, WM_USER, WM_USER + 2, PM_REMOVE | PM_NOYIELD) && msg.message != WM_QUIT) {
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // The filter passed over b's message without dropping it.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
}

TEST_F(Queue, AnEmptyPeekYieldsAMillisecond) {
    MSG msg;
    int64_t before = backend().elapsedMs();
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(backend().elapsedMs(), before + 1);
    // PM_NOYIELD answers at once, so the clock stays where the first peek left it.
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(backend().elapsedMs(), before + 1);
    // A message waiting: no yield.
    PostMessage(0, WM_USER, 0, 0);
    EXPECT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(backend().elapsedMs(), before + 1);
}

TEST_F(Queue, GetMessageWaitsExactlyUntilTheNextTimer) {
    HWND hwnd = Popup(0, 0, 8, 8);
    SetTimer(hwnd, 7, 250, nullptr);
    SetTimer(hwnd, 8, 400, nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 7);
    EXPECT_EQ(backend().elapsedMs(), 250);
    EXPECT_EQ(GetMessageTime(), GetTickCount());
    // The second wait is 150 ms, from 250 to 400. Timer 7 is not due again until 500, so timer 8
    // comes next.
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 8);
    EXPECT_EQ(backend().elapsedMs(), 400);
}

TEST_F(Queue, GetMessageEndsTheProgramWhenNothingCanEverCome) {
    Popup(0, 0, 8, 8);
    MSG msg;
    // With no post, input or timer to wait for, GetMessage makes up a WM_QUIT with exit code 0
    // instead of blocking, and the clock does not move.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0);
    EXPECT_EQ(backend().elapsedMs(), 0);
}

TEST_F(Queue, AFullQueueRefusesPostsButNotTheQuitMessage) {
    HWND hwnd = Popup(0, 0, 8, 8);
    int posted = 0;
    while (PostMessage(hwnd, WM_USER, 0, 0) && posted < 1000000) ++posted;
    // The loop's cap keeps it finite: a queue that never refused would stop at exactly 1000000 and
    // fail here.
    EXPECT_LT(posted, 1000000);
    PostQuitMessage(5);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
    }
    // An emptied queue would also end the loop, but with code 0, so the 5 proves that the quit
    // message got into the full queue.
    EXPECT_EQ(msg.wParam, 5);
    // The queue has been drained by now, so this refusal is due to the window handle and not to a
    // lack of room.
    EXPECT_FALSE(PostMessage(0x4321, WM_USER, 0, 0));
}

}  // namespace
