// Drop-down combo boxes in a dialog: the selection by keyboard, open and
// closed, and by the mouse.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "user/dialog_fixture.h"

namespace {

using namespace dialog_test;

TEST_F(Dialogs, ComboSelectionByKeyboardAndMouse) {
    TestDialog dialog(ScrollAndCombo());
    std::vector<int> selections;
    char text[32] = "";
    onInit = [&](HWND dlg) {
        for (const char* name : {"None", "Pepper", "Confetti", "Terrible"})
            SendDlgItemMessage(dlg, 31, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendDlgItemMessage(dlg, 31, CB_SETCURSEL, 0, 0);
        Key(VK_TAB, '\t');                       // from the scroll bar to the box
        Key(VK_DOWN, 0, platform::modifierAlt);  // opens
        Key(VK_DOWN);                            // Pepper
        Key(VK_DOWN);                            // Confetti
        Key(VK_ESCAPE, 0x1B);                    // closes, back to None
        Key(VK_DOWN);                            // closed: Pepper at once
        Key(VK_RETURN, '\r');
    };
    onEnd = [&](HWND dlg) {
        selections.push_back(static_cast<int>(SendDlgItemMessage(dlg, 31, CB_GETCURSEL, 0, 0)));
        GetDlgItemText(dlg, 31, text, sizeof text);
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(selections, std::vector<int>{1});
    EXPECT_STREQ(text, "Pepper");
    int changes = 0;
    for (const Heard& h : heard)
        if (h.id == 31 && h.code == CBN_SELCHANGE) ++changes;
    EXPECT_EQ(changes, 4);  // Pepper, Confetti, None again, Pepper

    // The mouse: the button opens the list, a click on an item takes it.
    heard.clear();
    selections.clear();
    onInit = [&](HWND dlg) {
        for (const char* name : {"None", "Pepper", "Confetti", "Terrible"})
            SendDlgItemMessage(dlg, 31, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        RECT r;
        GetWindowRect(GetDlgItem(dlg, 31), &r);
        Click(r.right - 4, (r.top + r.bottom) / 2);
        int itemHeight = 13;
        Click(r.left + 10, r.bottom + 2 * itemHeight + itemHeight / 2);  // the third item
        Key(VK_RETURN, '\r');
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(selections, std::vector<int>{2});
}

}  // namespace
