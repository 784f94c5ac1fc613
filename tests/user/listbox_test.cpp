// List boxes in a dialog: strings added, sorted and read back, the selection
// by messages, arrow keys and the mouse, and what the dialog is told of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "user/dialog_fixture.h"

namespace {

using namespace dialog_test;

// What the list box test's procedure heard: the selection at each
// LBN_SELCHANGE of list 50.
std::vector<int> listChanges;

BOOL CALLBACK ListDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == 50 && HIWORD(lParam) == LBN_SELCHANGE)
        listChanges.push_back(static_cast<int>(SendDlgItemMessage(dlg, 50, LB_GETCURSEL, 0, 0)));
    return RecordingDialog(dlg, message, wParam, lParam);
}

// A list box: strings added and read back, the selection set and asked for,
// then chosen with the arrow keys and the mouse, each change told to the
// dialog and none for a selection the program set itself; an empty list
// takes keys and clicks and chooses nothing.
TEST_F(Dialogs, ListBoxSelectionByMessagesKeysAndMouse) {
    constexpr int list = 50, sorted = 51, empty = 52;
    TestDialog dialog({
        {"LISTBOX", "", list, child | WS_BORDER | WS_TABSTOP | LBS_NOTIFY, 5, 5, 80, 60},
        {"LISTBOX", "", sorted, child | WS_BORDER | LBS_SORT, 90, 5, 50, 40},
        {"LISTBOX", "", empty, child | WS_BORDER | WS_TABSTOP | LBS_NOTIFY, 90, 50, 50, 20},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 75, 40, 14},
    });
    listChanges.clear();
    std::vector<LRESULT> answers;
    std::vector<std::string> order;
    LRESULT finalSelection = 0, emptySelection = 0;
    onInit = [&](HWND dlg) {
        auto send = [&](int id, UINT message, WPARAM wParam, const char* text = nullptr) {
            answers.push_back(SendDlgItemMessage(dlg, id, message, wParam, reinterpret_cast<LPARAM>(text)));
        };
        send(list, LB_GETCURSEL, 0);  // none yet
        for (const char* name : {"None", "Pepper", "Confetti", "Terrible"}) send(list, LB_ADDSTRING, 0, name);
        send(list, LB_SETCURSEL, 2);
        send(list, LB_GETCURSEL, 0);
        send(list, LB_SETCURSEL, 9);                        // beyond the end: refused
        send(list, LB_SETCURSEL, static_cast<WPARAM>(-1));  // no selection, and LB_ERR as on the original
        send(list, LB_GETCURSEL, 0);
        send(list, LB_GETCOUNT, 0);
        for (const char* name : {"pear", "Apple", "fig", "Banana"}) send(sorted, LB_ADDSTRING, 0, name);
        char text[16];
        for (int i = 0; i < 4; ++i) {
            SendDlgItemMessage(dlg, sorted, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            order.push_back(text);
        }
        SendDlgItemMessage(dlg, list, LB_SETCURSEL, 0, 0);
        RECT r;
        GetWindowRect(GetDlgItem(dlg, list), &r);
        const int line = 13;                              // the dialog font's line, an item's height
        Key(VK_DOWN);                                     // Pepper
        Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN);         // Confetti, Terrible, and no further
        Key(VK_UP);                                       // Confetti
        Key(VK_HOME);                                     // None
        Key(VK_END);                                      // Terrible
        Click(r.left + 10, r.top + 1 + line + line / 2);  // the second item: Pepper
        Click(r.left + 10, r.top + 1 + line + line / 2);  // the same again: no change
        RECT e;
        GetWindowRect(GetDlgItem(dlg, empty), &e);
        Click(e.left + 10, e.top + 5);
        Key(VK_DOWN), Key(VK_END), Key(VK_UP);
        Key(VK_RETURN, '\r');
    };
    onEnd = [&](HWND dlg) {
        finalSelection = SendDlgItemMessage(dlg, list, LB_GETCURSEL, 0, 0);
        emptySelection = SendDlgItemMessage(dlg, empty, LB_GETCURSEL, 0, 0);
    };
    EXPECT_EQ(DialogBox(1, "TEST", 0, ListDialog), IDOK);
    EXPECT_EQ(answers, (std::vector<LRESULT>{LB_ERR, 0, 1, 2, 3, 2, 2, LB_ERR, LB_ERR, LB_ERR, 4, 0, 0, 1, 1}));
    EXPECT_EQ(order, (std::vector<std::string>{"Apple", "Banana", "fig", "pear"}));
    EXPECT_EQ(listChanges, (std::vector<int>{1, 2, 3, 2, 0, 3, 1}));
    EXPECT_EQ(finalSelection, 1);
    EXPECT_EQ(emptySelection, LB_ERR);
}

}  // namespace
