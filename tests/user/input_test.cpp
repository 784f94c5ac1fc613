// Input from the backend as the original's messages.
#include <algorithm>

#include "user_fixture.h"

namespace {

using namespace user_test;
using platform::InputEvent;

// Queues input events on the headless backend, lets the message loop turn them into window
// messages, and checks which messages the window got, in what order and with what parameters. Most
// tests open one popup, queue their events and call DispatchAll, then read the fixture's record of
// seen messages; the others call GetMessage or PeekMessage themselves to look at a single step.
// Queued events reach a window only when messages are fetched, so a test can still clear the
// record or destroy the window after queueing. Several tests compare exact counts or lists, so one
// stray message fails them.
class Input : public UserTest {
protected:
    static InputEvent Event(InputEvent::Kind kind, int x = 0, int y = 0) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        return e;
    }
    // A character of 0 stands for a key that types nothing, such as F1.
    static InputEvent Key(InputEvent::Kind kind, uint16_t key, char character) {
        InputEvent e;
        e.kind = kind;
        e.key = key;
        e.character = character;
        return e;
    }
    // Both ends are included and the order of arrival is kept. The filter goes by message number
    // alone, so a range from WM_KEYFIRST to WM_MOUSELAST also takes in the numbers between the two
    // groups, such as WM_COMMAND and WM_TIMER.
    std::vector<Seen> Only(UINT first, UINT last) {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.message >= first && s.message <= last) out.push_back(s);
        return out;
    }
};

TEST_F(Input, MouseMessagesCarryClientPositionsAndTheButtonsHeld) {
    HWND hwnd = Popup(8, 4, 40, 30, WS_BORDER);
    using K = InputEvent::Kind;
    backend().queueInput(Event(K::mouseMove, 20, 10));
    backend().queueInput(Event(K::buttonDown, 20, 10));
    backend().queueInput(Event(K::mouseMove, 5, 40));  // outside: still the active window's
    backend().queueInput(Event(K::buttonUp, 5, 40));
    DispatchAll();
    std::vector<Seen> mouse = Only(WM_MOUSEFIRST, WM_MOUSELAST);
    // The loop below indexes the four expected entries by this count, so a wrong count has to stop
    // the test here.
    ASSERT_EQ(mouse.size(), 4u);
    struct Expected {
        UINT message;
        // The buttons held once the event has happened: the press already counts its own button,
        // the release no longer does.
        WPARAM keys;
        int x, y;
    };
    // The border is one pixel: the client begins at (9, 5).
    Expected expected[] = {{WM_MOUSEMOVE, 0, 11, 5},
                           {WM_LBUTTONDOWN, MK_LBUTTON, 11, 5},
                           {WM_MOUSEMOVE, MK_LBUTTON, -4, 35},
                           {WM_LBUTTONUP, 0, -4, 35}};
    for (size_t i = 0; i < mouse.size(); ++i) {
        EXPECT_EQ(mouse[i].hwnd, hwnd);
        EXPECT_EQ(mouse[i].message, expected[i].message) << i;
        EXPECT_EQ(mouse[i].wParam, expected[i].keys) << i;
        // Client positions are the screen's less (9, 5): (20, 10) gives (11, 5), and (5, 40) gives
        // (-4, 35). Each goes into 16 bits, so -4 travels as 0xFFFC and has to be read back as
        // signed.
        EXPECT_EQ(mouse[i].lParam, MAKELPARAM(expected[i].x, expected[i].y)) << i;
    }
}

TEST_F(Input, AScriptedMoveIsRelativeToTheCursorAndClamped) {
    platform::HeadlessOptions options = ScreenOf(64, 48);
    std::string error;
    // The script has to be in the options before Start, which takes them over.
    ASSERT_TRUE(platform::ParseEvents("0.1 move 5 -3\n0.2 move 100 100\n", "events", options.script, error));
    Start(std::move(options));
    // Without a border and at the screen's origin, so client and screen positions are the same.
    HWND hwnd = Popup(0, 0, 64, 48);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(msg.hwnd, hwnd);
    // The cursor starts in the middle of the 64 by 48 screen, at (32, 24); moving by 5 and -3
    // gives (37, 21).
    EXPECT_EQ(msg.lParam, MAKELPARAM(37, 21));
    // The wait for the first event takes the backend's clock to the script's 0.1 seconds.
    EXPECT_EQ(backend().elapsedMs(), 100);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    // (37, 21) moved by 100 each way would leave the screen, so the cursor stops at its last
    // pixel, (63, 47).
    EXPECT_EQ(msg.lParam, MAKELPARAM(63, 47));
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 63);
    EXPECT_EQ(pt.y, 47);
}

TEST_F(Input, AKeyThatTypesACharacterGivesItsCharacterBetweenDownAndUp) {
    HWND hwnd = Popup(0, 0, 8, 8);
    using K = InputEvent::Kind;
    backend().queueInput(Key(K::keyDown, 'A', 'a'));
    // The release carries the character too, yet only the press may give a WM_CHAR.
    backend().queueInput(Key(K::keyUp, 'A', 'a'));
    backend().queueInput(Key(K::keyDown, VK_F1, 0));
    backend().queueInput(Key(K::keyUp, VK_F1, 0));
    DispatchAll();
    std::vector<Seen> keys = Only(WM_KEYFIRST, WM_KEYLAST);
    // Three messages for 'A' (down, character, up) and two for F1.
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(keys[0].wParam, 'A');
    EXPECT_EQ(keys[0].lParam & 0xFFFF, 1);  // repeat count
    EXPECT_EQ(keys[1].message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(keys[1].wParam, 'a');
    EXPECT_EQ(keys[2].message, static_cast<UINT>(WM_KEYUP));
    // The top bit of lParam marks a key going up.
    EXPECT_NE(static_cast<DWORD>(keys[2].lParam) & 0x80000000u, 0u);
    EXPECT_EQ(keys[3].message, static_cast<UINT>(WM_KEYDOWN));  // F1 types nothing
    EXPECT_EQ(keys[4].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(keys[0].hwnd, hwnd);

    // A key a program makes up types what the key says.
    MSG made{hwnd, WM_KEYDOWN, VK_SPACE, 1, 0, {0, 0}};
    // This message never came through the backend, so no typed character goes with it.
    // TranslateMessage posts the WM_CHAR to the queue, where the peek below finds it.
    EXPECT_TRUE(TranslateMessage(&made));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(msg.wParam, ' ');
}

// A key whose character the code page cannot hold is a key like any other,
// but it types nothing, not even what its key would type alone.
TEST_F(Input, AnUntypableKeyIsAKeyThatTypesNothing) {
    Popup(0, 0, 8, 8);
    using K = InputEvent::Kind;
    InputEvent down = Key(K::keyDown, 'G', 0);
    // Set on the press alone, since that is the event a character would come from.
    down.untypable = true;
    backend().queueInput(down);
    backend().queueInput(Key(K::keyUp, 'G', 0));
    DispatchAll();
    std::vector<Seen> keys = Only(WM_KEYFIRST, WM_KEYLAST);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(keys[0].wParam, 'G');
    EXPECT_EQ(keys[1].message, static_cast<UINT>(WM_KEYUP));
}

TEST_F(Input, LosingAndRegainingTheFocusIsAnActivationChange) {
    HWND hwnd = Popup(0, 0, 8, 8);
    backend().queueInput(Event(InputEvent::Kind::focusLost));
    DispatchAll();
    // The whole list is compared, so nothing from the popup's creation may be left in the record.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
    EXPECT_EQ(seen[0].wParam, WA_INACTIVE);
    EXPECT_EQ(seen[1].wParam, FALSE);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
    // Empties the record so that the indexes below count from the return of the focus.
    seen.clear();
    backend().queueInput(Event(InputEvent::Kind::focusGained));
    DispatchAll();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(seen[0].wParam, TRUE);
    EXPECT_EQ(seen[1].wParam, TRUE);
    EXPECT_EQ(seen[2].wParam, WA_ACTIVE);
    EXPECT_EQ(GetActiveWindow(), hwnd);
}

// As with the original's close box: the system command Close, which the
// default handling turns into WM_CLOSE.
TEST_F(Input, ClosingTheWindowIsTheSystemCommandClose) {
    HWND hwnd = Popup(0, 0, 8, 8);
    // Posted messages are fetched before input, so this one has to arrive ahead of the close.
    PostMessage(hwnd, WM_USER, 0, 0);
    backend().queueInput(Event(InputEvent::Kind::closeRequested));
    DispatchAll();
    EXPECT_FALSE(IsWindow(hwnd));
    std::vector<Seen> messages = seen;
    // At least three, because the window's destruction may add messages of its own after WM_CLOSE.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(messages[1].message, static_cast<UINT>(WM_SYSCOMMAND));
    // The low four bits of a system command are for the system's own use and must be masked off
    // before comparing.
    EXPECT_EQ(messages[1].wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_EQ(messages[2].message, static_cast<UINT>(WM_CLOSE));
}

TEST_F(Input, ADisabledWindowTakesNoInput) {
    HWND hwnd = Popup(0, 0, 64, 48);
    EnableWindow(hwnd, FALSE);
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    backend().queueInput(Event(InputEvent::Kind::mouseMove, 3, 3));
    backend().queueInput(Key(InputEvent::Kind::keyDown, 'A', 'a'));
    // Drops what creating and disabling the window recorded. The two events are still waiting in
    // the backend, so none of the input is lost here.
    seen.clear();
    DispatchAll();
    EXPECT_TRUE(Only(WM_KEYFIRST, WM_MOUSELAST).empty());
}

TEST_F(Input, MouseMovesWaitingInARowBecomeOneAtTheLastPosition) {
    HWND hwnd = Popup(0, 0, 64, 48);
    using K = InputEvent::Kind;
    for (int x : {1, 2, 3}) backend().queueInput(Event(K::mouseMove, x, 5));
    backend().queueInput(Event(K::buttonDown, 3, 5));
    // With the button held the key state differs: a move of its own.
    for (int x : {4, 5}) backend().queueInput(Event(K::mouseMove, x, 6));
    // A key between two moves keeps them apart, so the move to (9, 9) cannot join the ones before
    // it.
    backend().queueInput(Key(K::keyDown, VK_F1, 0));
    backend().queueInput(Event(K::mouseMove, 9, 9));
    DispatchAll();
    std::vector<Seen> input = Only(WM_KEYFIRST, WM_MOUSELAST);
    // Six moves become three: (3, 5) before the press, (5, 6) with the button held, and (9, 9)
    // after the key. The press and the key make five.
    ASSERT_EQ(input.size(), 5u);
    EXPECT_EQ(input[0].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(input[0].lParam, MAKELPARAM(3, 5));
    EXPECT_EQ(input[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(input[2].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(input[2].lParam, MAKELPARAM(5, 6));
    EXPECT_EQ(input[3].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(input[4].lParam, MAKELPARAM(9, 9));
    EXPECT_EQ(input[4].hwnd, hwnd);
}

TEST_F(Input, AFloodOfInputNeverCrowdsOutTheProgramsOwnMessages) {
    HWND hwnd = Popup(0, 0, 8, 8);
    using K = InputEvent::Kind;
    // Far more keys at one moment than the input queue holds, and the user
    // closing the window behind them.
    constexpr int keys = 100000;
    for (int i = 0; i < keys; ++i) {
        backend().queueInput(Key(K::keyDown, VK_F1, 0));
        backend().queueInput(Key(K::keyUp, VK_F1, 0));
    }
    backend().queueInput(Event(K::closeRequested));
    MSG msg;
    // Looking without removing makes the queue take in waiting input, so the posts below meet a
    // queue that the flood has already reached.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    // The program's own posts still go in, and come before the input.
    for (UINT m = WM_USER; m < WM_USER + 100; ++m) EXPECT_TRUE(PostMessage(hwnd, m, 0, 0));
    // The posts come out in the order they went in, with no key in between.
    for (UINT m = WM_USER; m < WM_USER + 100; ++m) {
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
        EXPECT_EQ(msg.message, m);
    }
    seen.clear();
    // Handles the keys that were kept and then the close, which destroys the window.
    DispatchAll();
    std::vector<UINT> messages = Messages();
    ASSERT_FALSE(messages.empty());
    // What the queue could not hold is lost; the close is not.
    EXPECT_LT(Only(WM_KEYFIRST, WM_KEYLAST).size(), static_cast<size_t>(2 * keys));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_NE(std::find(messages.begin(), messages.end(), static_cast<UINT>(WM_CLOSE)), messages.end());
}

TEST_F(Input, InputForAWindowThatIsGoneIsDropped) {
    HWND hwnd = Popup(0, 0, 8, 8);
    backend().queueInput(Key(InputEvent::Kind::keyDown, VK_F1, 0));
    MSG msg;
    // The key is now known to be waiting as a message and stays there, so destroying the window
    // has something to drop.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD));
    DestroyWindow(hwnd);
    // No filter is given, so this also says that the destruction leaves no other message waiting.
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD));
}

}  // namespace
