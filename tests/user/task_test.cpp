// The end of a task: the windows a program leaves are destroyed as it ends.
#include <algorithm>

#include "user/user_controls.h"
#include "user_fixture.h"

namespace {

using namespace user_test;

class TaskEnd : public UserTest {
protected:
    HWND Make(DWORD style, HWND parent) {
        HWND hwnd = CreateWindow(recorderClass, "", style, 0, 0, 20, 20, parent, 0, platform::ProgramInstance, nullptr);
        EXPECT_NE(hwnd, 0);
        return hwnd;
    }
    // Where the message stands among all those seen; -1 when it never came.
    static int Place(HWND hwnd, UINT message) {
        auto it = std::find_if(seen.begin(), seen.end(),
                               [&](const Seen& s) { return s.hwnd == hwnd && s.message == message; });
        return it == seen.end() ? -1 : static_cast<int>(it - seen.begin());
    }
};

TEST_F(TaskEnd, EveryWindowLeftIsDestroyedChildrenAndOwnedWindowsFirst) {
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0);
    HWND child = Make(WS_CHILD | WS_VISIBLE, main);
    HWND grandchild = Make(WS_CHILD, child);
    HWND owned = Make(WS_POPUP | WS_VISIBLE, main);  // a popup's parent is its owner
    HWND hidden = Make(WS_POPUP, 0);
    SetTimer(grandchild, 1, 100, nullptr);
    seen.clear();

    platform::user::EndTask();

    for (HWND h : {main, child, grandchild, owned, hidden}) {
        SCOPED_TRACE(h);
        EXPECT_FALSE(IsWindow(h));
        int destroy = Place(h, WM_DESTROY), ncDestroy = Place(h, WM_NCDESTROY);
        EXPECT_GE(destroy, 0);
        EXPECT_GT(ncDestroy, destroy);
    }
    // WM_DESTROY reaches a parent before its children, WM_NCDESTROY after.
    EXPECT_LT(Place(main, WM_DESTROY), Place(child, WM_DESTROY));
    EXPECT_LT(Place(child, WM_NCDESTROY), Place(main, WM_NCDESTROY));
    EXPECT_LT(Place(grandchild, WM_NCDESTROY), Place(child, WM_NCDESTROY));
    EXPECT_LT(Place(owned, WM_NCDESTROY), Place(main, WM_DESTROY));
    EXPECT_EQ(platform::user::TimerCount(), 0u);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_TRUE(UnregisterClass(recorderClass, platform::ProgramInstance));
}

TEST_F(TaskEnd, AWindowMadeWhileOthersGoIsDestroyedToo) {
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0);
    HWND made = 0;
    answer = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY && hwnd == main) made = Make(WS_POPUP, 0);
        return std::nullopt;
    };
    platform::user::EndTask();
    EXPECT_FALSE(IsWindow(main));
    ASSERT_NE(made, 0);
    EXPECT_FALSE(IsWindow(made));
    EXPECT_GE(Place(made, WM_NCDESTROY), 0);
    // Nothing is left to end.
    seen.clear();
    platform::user::EndTask();
    EXPECT_TRUE(seen.empty());
}

}  // namespace
