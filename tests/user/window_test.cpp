// Windows and classes: creation and its messages, failed creation,
// destruction, classes, text, procedures and geometry.
#include <algorithm>

#include "user/user_controls.h"
#include "user_fixture.h"

namespace {

using namespace user_test;

// The lambdas these cases store in `answer` capture locals by reference, so they are good only
// until the test body returns. TearDown drops them before the next case's SetUp resets the
// platform.
class Windows : public UserTest {};

TEST_F(Windows, CreationSendsTheRecordThenShowsActivatesAndTellsTheCursor) {
    int param = 7;
    CREATESTRUCT record{};
    answer = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        // The record is copied because lParam points to it only for the length of the message,
        // while the checks run after CreateWindowEx has returned.
        if (message == WM_CREATE) record = *reinterpret_cast<CREATESTRUCT*>(lParam);
        return std::nullopt;
    };
    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST, recorderClass, "title", WS_POPUP | WS_VISIBLE, 10, 20, 30, 40, 0, 0,
                               platform::ProgramInstance, &param);
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(record.lpCreateParams, &param);
    EXPECT_EQ(record.x, 10);
    EXPECT_EQ(record.y, 20);
    EXPECT_EQ(record.cx, 30);
    EXPECT_EQ(record.cy, 40);
    EXPECT_EQ(record.dwExStyle, static_cast<DWORD>(WS_EX_TOPMOST));
    EXPECT_EQ(record.style & WS_POPUP, WS_POPUP);
    // The whole list is compared, so one extra, lost or swapped message fails the test.
    // WM_ACTIVATEAPP belongs here because no window was active before this one.
    std::vector<UINT> expected = {WM_NCCREATE,   WM_CREATE,   WM_SIZE,     WM_MOVE,      WM_SHOWWINDOW, WM_ACTIVATEAPP,
                                  WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_SETCURSOR, WM_MOUSEMOVE};
    EXPECT_EQ(Messages(), expected);
    // The cursor starts at the screen's centre (32, 24): (22, 4) in the client.
    EXPECT_EQ(seen.back().lParam, MAKELPARAM(22, 4));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Windows, AWindowAwayFromTheCursorHearsNothingOfIt) {
    Popup(0, 0, 10, 10);
    // Both windows cover 0 to 10 each way and the cursor starts at (32, 24), outside them. Popup
    // has emptied the record, so what is counted below is what this second creation sent, to
    // either window.
    HWND hwnd = CreateWindow(recorderClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 1, nullptr);
    ASSERT_NE(hwnd, 0);
    std::vector<UINT> messages = Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), WM_MOUSEMOVE), 0);
}

TEST_F(Windows, AFailedCreationDestroysTheWindowAtOnce) {
    HWND created = 0;
    // CreateWindow will return 0, so the handle has to be caught here to ask about the window
    // later. The timer and the posted message are made before the refusal, to show that the
    // destruction takes them back as well.
    answer = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_CREATE) return std::nullopt;
        created = hwnd;
        SetTimer(hwnd, 1, 10, nullptr);
        PostMessage(hwnd, WM_USER, 0, 0);
        return -1;
    };
    EXPECT_EQ(CreateWindow(recorderClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, 0, 0, 1, nullptr), 0);
    // Nothing about size, showing or activation comes between WM_CREATE's -1 and WM_DESTROY: the
    // window goes before it is ever shown, although WS_VISIBLE was asked for.
    std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(Messages(), expected);
    EXPECT_FALSE(IsWindow(created));
    EXPECT_EQ(platform::user::TimerCount(), 0u);
    EXPECT_EQ(platform::user::PostedMessageCount(), 0u);
    EXPECT_EQ(GetActiveWindow(), 0);
    // No window of the class is left.
    EXPECT_TRUE(UnregisterClass(recorderClass, 1));
}

TEST_F(Windows, DestructionTakesTheChildrenAndEndsEveryHandle) {
    HWND parent = Popup(0, 0, 64, 48);
    HWND first = CreateWindow(recorderClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, 0, 1, nullptr);
    HWND second = CreateWindow(recorderClass, "", WS_CHILD | WS_VISIBLE, 10, 0, 10, 10, parent, 0, 1, nullptr);
    HWND grandchild = CreateWindow(recorderClass, "", WS_CHILD, 0, 0, 5, 5, first, 0, 1, nullptr);
    ASSERT_TRUE(first && second && grandchild);
    // The message waits for a child and the timer belongs to a grandchild, so the zero counts at
    // the end hold only if the clean-up reaches every level, not just the window passed to
    // DestroyWindow.
    PostMessage(first, WM_USER, 0, 0);
    SetTimer(grandchild, 5, 100, nullptr);
    seen.clear();
    // A second call from inside the destruction changes nothing.
    answer = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY) {
            // The nested call reports success but must not start the destruction over. The counts
            // of exactly one WM_DESTROY and one WM_NCDESTROY per window, below, would catch that.
            EXPECT_TRUE(DestroyWindow(hwnd));
        }
        return std::nullopt;
    };
    EXPECT_TRUE(DestroyWindow(parent));
    for (HWND h : {parent, first, second, grandchild}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                                [&](const Seen& s) { return s.hwnd == h && s.message == WM_DESTROY; }),
                  1);
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                                [&](const Seen& s) { return s.hwnd == h && s.message == WM_NCDESTROY; }),
                  1);
    }
    // Each window hears WM_DESTROY before its children go, and WM_NCDESTROY
    // after: the parent's is the very last message.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().hwnd, parent);
    EXPECT_EQ(seen.back().message, WM_NCDESTROY);
    // Gives a position in `seen`, so a smaller iterator means an earlier message. The comparisons
    // are valid only while nothing is added to `seen` between the two lookups.
    auto destroyOf = [&](HWND h) {
        return std::find_if(seen.begin(), seen.end(),
                            [&](const Seen& s) { return s.hwnd == h && s.message == WM_DESTROY; });
    };
    EXPECT_LT(destroyOf(parent), destroyOf(first));
    EXPECT_LT(destroyOf(first), destroyOf(grandchild));
    EXPECT_EQ(platform::user::TimerCount(), 0u);
    EXPECT_EQ(platform::user::PostedMessageCount(), 0u);
    // Once the destruction is over the handle is unknown and the call fails, unlike the nested
    // call during WM_DESTROY, which returned TRUE.
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 0);
}

TEST_F(Windows, CloseDestroysFromInsideTheWindowsOwnProcedure) {
    HWND hwnd = Popup(0, 0, 64, 48);
    answer = [&](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY) PostQuitMessage(0);
        // The procedure goes on with its handle after DefWindowProc destroyed
        // the window: every call on it fails quietly.
        if (message == WM_CLOSE) {
            // This call destroys the window before it returns, so WM_DESTROY and WM_NCDESTROY pass
            // through this same lambda, nested, while WM_CLOSE is still being answered.
            LRESULT r = DefWindowProc(h, message, 0, 0);
            EXPECT_FALSE(IsWindow(h));
            InvalidateRect(h, nullptr, TRUE);
            EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
            return r;
        }
        return std::nullopt;
    };
    // WM_SYSCOMMAND goes to DefWindowProc, which sends WM_CLOSE in turn. All of it is sent, not
    // posted, so the window is gone when SendMessage returns and no message loop is needed.
    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    // With no other window to take over, the program itself goes inactive, hence WM_ACTIVATEAPP.
    // Activation and focus are given up before WM_DESTROY.
    std::vector<UINT> expected = {WM_SYSCOMMAND, WM_CLOSE,   WM_ACTIVATE, WM_ACTIVATEAPP,
                                  WM_KILLFOCUS,  WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(seen[2].wParam, WA_INACTIVE);
    EXPECT_EQ(seen[3].wParam, FALSE);
    MSG msg;
    // GetMessage returns FALSE for WM_QUIT but still fills in the message. The quit was posted
    // from WM_DESTROY and outlives the window.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(Windows, ActivationMovesBetweenTopLevelWindows) {
    HWND first = Popup(0, 0, 10, 10);
    // Made without Popup, which would empty the record and lose what the first window hears. At x
    // 20 to 30 and y 0 to 10 it also stays clear of the cursor, so no mouse messages mix in.
    HWND second = CreateWindow(recorderClass, "", WS_POPUP | WS_VISIBLE, 20, 0, 10, 10, 0, 0, 1, nullptr);
    std::vector<UINT> toFirst = {WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS};
    EXPECT_EQ(Messages(first), toFirst);
    EXPECT_EQ(seen.front().wParam, WA_INACTIVE);
    // The program stays active, so nobody hears of the program's activation.
    std::vector<UINT> all = Messages();
    EXPECT_EQ(std::count(all.begin(), all.end(), WM_ACTIVATEAPP), 0);
    EXPECT_EQ(GetActiveWindow(), second);
    seen.clear();
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
    std::vector<UINT> again = {WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS};
    EXPECT_EQ(Messages(first), again);
}

TEST_F(Windows, ClassesAreRegisteredOnceAndLeaveOnlyWhenUnused) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "recorder";  // names ignore case
    EXPECT_EQ(RegisterClass(&wc), 0);
    // Each refusal has a single cause: here the procedure is valid and the name missing, next the
    // name is new and the procedure missing.
    wc.lpszClassName = nullptr;
    EXPECT_EQ(RegisterClass(&wc), 0);
    wc.lpszClassName = "Other";
    wc.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(nullptr), 0);

    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(1, "RECORDER", &info));
    EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
    // The name comes back as it was registered, not in the spelling asked for.
    EXPECT_STREQ(info.lpszClassName, "Recorder");
    EXPECT_FALSE(GetClassInfo(1, "Nowhere", &info));
    EXPECT_EQ(CreateWindow("Nowhere", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 1, nullptr), 0);

    HWND hwnd = Popup(0, 0, 1, 1);
    // A class stays while a window of it exists. The failed call leaves it registered, so it can
    // go once the window is destroyed, and only once.
    EXPECT_FALSE(UnregisterClass(recorderClass, 1));
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClass(recorderClass, 1));
    EXPECT_FALSE(UnregisterClass(recorderClass, 1));
}

TEST_F(Windows, TextIsCutToTheBufferAndAlwaysEnded) {
    HWND hwnd = Popup(0, 0, 1, 1);
    SetWindowText(hwnd, "Selvane");
    char buffer[8];
    // The filler shows where writing stops. With a size of 4, three letters and the ending zero
    // take indexes 0 to 3, and index 4 must keep its 'x'. A size of 8 holds the seven letters and
    // the zero exactly.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(GetWindowText(hwnd, buffer, 4), 3);
    EXPECT_STREQ(buffer, "Sel");
    EXPECT_EQ(buffer[4], 'x');
    EXPECT_EQ(GetWindowText(hwnd, buffer, 8), 7);
    EXPECT_STREQ(buffer, "Selvane");
    EXPECT_EQ(GetWindowText(hwnd, buffer, 0), 0);
    EXPECT_EQ(GetWindowText(hwnd, nullptr, 8), 0);
    SetWindowText(hwnd, nullptr);
    EXPECT_EQ(GetWindowText(hwnd, buffer, 8), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(GetWindowText(0x1234, buffer, 8), 0);
    EXPECT_STREQ(buffer, "");
}

// Unlike RecordingProc it leaves `seen` alone, and DefWindowProc answers WM_USER with 0, so 42
// together with an empty record proves that this procedure ran.
LRESULT CALLBACK OtherProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) return 42;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Windows, AProcedureTravelsAsALongAndCallsThrough) {
    WNDCLASS wc{};
    wc.lpfnWndProc = OtherProc;
    wc.lpszClassName = "Other";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND other = CreateWindow("Other", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 1, nullptr);
    HWND mine = Popup(0, 0, 1, 1);
    // A LONG can be narrower than a pointer, so treat the value as a token to hand back to
    // SetWindowLong or CallWindowProc, never as an address to call directly.
    LONG otherProc = GetWindowLong(other, GWL_WNDPROC);
    LONG previous = SetWindowLong(mine, GWL_WNDPROC, otherProc);
    EXPECT_EQ(SendMessage(mine, WM_USER, 0, 0), 42);
    EXPECT_TRUE(seen.empty());
    // The previous procedure is still reachable through its value.
    EXPECT_EQ(CallWindowProc(reinterpret_cast<WNDPROC>(static_cast<intptr_t>(previous)), mine, WM_USER + 1, 0, 0), 0);
    // The 0 returned above proves little, since OtherProc would return it too for this message.
    // The entry in `seen` is what shows that RecordingProc was reached.
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_USER + 1});
    // A value that names no procedure changes nothing.
    EXPECT_EQ(SetWindowLong(mine, GWL_WNDPROC, 0x1234), 0);
    EXPECT_EQ(SendMessage(mine, WM_USER, 0, 0), 42);
}

TEST_F(Windows, GeometryFollowsTheStyleAndTheParent) {
    HWND frame = CreateWindow(recorderClass, "", WS_OVERLAPPED | WS_CAPTION, 5, 6, 40, 30, 0, 0, 1, nullptr);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{5, 6, 45, 36}));
    GetClientRect(frame, &r);
    // The frame takes 1 pixel at the left, right and bottom and 20 at the top: 40 - 2 = 38 wide,
    // 30 - 21 = 9 high.
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 38, 9}));
    HWND child = CreateWindow(recorderClass, "", WS_CHILD, 2, 3, 4, 5, frame, 0, 1, nullptr);
    GetWindowRect(child, &r);
    // A child's position counts from the parent's client corner, here (5 + 1, 6 + 20) = (6, 26) on
    // the screen. Adding (2, 3) gives (8, 29), and the size 4 x 5 ends it at (12, 34).
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{8, 29, 12, 34}));
    EXPECT_EQ(GetParent(child), frame);
    seen.clear();
    // Both the place, from (2, 3), and the width, from 4, change, so both messages are due,
    // WM_SIZE first. The child has no border, so its client size is the full 6 x 5.
    MoveWindow(child, 0, 0, 6, 5, FALSE);
    EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    EXPECT_EQ(seen[0].lParam, MAKELPARAM(6, 5));
}

TEST_F(Windows, HandlesAreNotSoonUsedAgain) {
    HWND first = Popup(0, 0, 1, 1);
    DestroyWindow(first);
    HWND second = Popup(0, 0, 1, 1);
    // The second window has the same class, place and size as the first, so only the way handles
    // are given out can tell them apart. A handle kept too long must not come to mean a newer
    // window.
    EXPECT_NE(first, second);
    EXPECT_FALSE(IsWindow(first));
}

}  // namespace
