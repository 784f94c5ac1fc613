// Timers: due by the tick count across its wrap, one message at a time, the
// next a full interval later, the limit of sixteen and refusal.
#include "user/user_controls.h"
#include "user_fixture.h"

namespace {

using namespace user_test;

class Timers : public UserTest {
protected:
    // Waits for the next timer message and says when it came.
    uint32_t NextTimerTick(HWND hwnd) {
        MSG msg;
        EXPECT_TRUE(GetMessage(&msg, hwnd, WM_TIMER, WM_TIMER));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
        return GetTickCount();
    }
};

TEST_F(Timers, FallDueAcrossTheTickCountsWrap) {
    HWND hwnd = Popup(0, 0, 8, 8);
    backend().setTickCount(0xFFFFFF00u);
    ASSERT_EQ(SetTimer(hwnd, 1, 1000, nullptr), 1);
    // 256 ms before the wrap, 744 after it.
    EXPECT_EQ(NextTimerTick(hwnd), 744u);
    EXPECT_EQ(NextTimerTick(hwnd), 1744u);
    EXPECT_EQ(backend().elapsedMs(), 2000);
}

TEST_F(Timers, OneMessageWaitsAtATimeAndTheNextComesAFullIntervalLater) {
    HWND hwnd = Popup(0, 0, 8, 8);
    SetTimer(hwnd, 1, 100, nullptr);
    backend().advance(350);  // three intervals pass while the program is busy
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(NextTimerTick(hwnd), 450u);
}

TEST_F(Timers, SettingAgainRestartsAndKillingTakesTheWaitingMessage) {
    HWND hwnd = Popup(0, 0, 8, 8);
    SetTimer(hwnd, 1, 100, nullptr);
    backend().advance(150);
    EXPECT_EQ(SetTimer(hwnd, 1, 300, nullptr), 1);
    EXPECT_EQ(platform::user::TimerCount(), 1u);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_TIMER, WM_TIMER, PM_NOREMOVE | PM_NOYIELD));
    EXPECT_EQ(NextTimerTick(hwnd), 450u);
    backend().advance(300);
    EXPECT_TRUE(KillTimer(hwnd, 1));
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD));
    EXPECT_FALSE(KillTimer(hwnd, 1));
}

TEST_F(Timers, SixteenAtMostAndATestCanMakeThemRefuse) {
    HWND hwnd = Popup(0, 0, 8, 8);
    for (UINT id = 1; id <= 15; ++id) EXPECT_EQ(SetTimer(hwnd, id, 100, nullptr), id);
    UINT own = SetTimer(0, 0, 100, nullptr);
    EXPECT_NE(own, 0u);
    EXPECT_EQ(SetTimer(hwnd, 16, 100, nullptr), 0u);
    EXPECT_EQ(SetTimer(hwnd, 3, 50, nullptr), 3u);  // setting one again takes no new room
    EXPECT_TRUE(KillTimer(0, own));
    EXPECT_EQ(SetTimer(hwnd, 16, 100, nullptr), 16u);
    EXPECT_EQ(SetTimer(0x4321, 1, 100, nullptr), 0u);

    platform::user::RefuseTimers(true);
    KillTimer(hwnd, 16);
    EXPECT_EQ(SetTimer(hwnd, 16, 100, nullptr), 0u);
    platform::user::RefuseTimers(false);
    EXPECT_EQ(SetTimer(hwnd, 16, 100, nullptr), 16u);
}

int callbacks = 0;
void CALLBACK CountCallback(HWND, UINT message, UINT id, DWORD) {
    if (message == WM_TIMER && id == 4) ++callbacks;
}

TEST_F(Timers, ACallbackTimerIsCalledByDispatch) {
    HWND hwnd = Popup(0, 0, 8, 8);
    callbacks = 0;
    SetTimer(hwnd, 4, 20, CountCallback);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    DispatchMessage(&msg);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(seen.empty());  // the window procedure never hears of it
    // A made-up timer message with a value in lParam calls nothing.
    msg.lParam = 0x1234;
    DispatchMessage(&msg);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(Timers, AWindowsTimersEndWithIt) {
    HWND hwnd = Popup(0, 0, 8, 8);
    SetTimer(hwnd, 1, 20, nullptr);
    SetTimer(hwnd, 2, 20, nullptr);
    DestroyWindow(hwnd);
    EXPECT_EQ(platform::user::TimerCount(), 0u);
}

}  // namespace
