// Buttons in a dialog: a check box clicked, the default push button's frame
// following the focus, a group box that lets clicks through to what it frames.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "user/dialog_fixture.h"

namespace {

using namespace dialog_test;

TEST_F(Dialogs, ClickingTogglesACheckBoxAndTheDefaultFrameFollowsTheFocus) {
    TestDialog dialog(TabStops());
    std::vector<UINT> checks;
    LRESULT okCode = 0, cancelCode = 0;
    onInit = [&](HWND dlg) {
        POINT box = Centre(dlg, 12);
        Click(box.x, box.y);
        Click(box.x, box.y);
        Click(box.x, box.y);
        Key(VK_TAB, '\t');
        Key(VK_TAB, '\t');  // onto Cancel: the heavy frame moves there
        Key(VK_ESCAPE, 0x1B);
    };
    onEnd = [&](HWND dlg) {
        checks.push_back(IsDlgButtonChecked(dlg, 12));
        okCode = SendDlgItemMessage(dlg, IDOK, WM_GETDLGCODE, 0, 0);
        cancelCode = SendDlgItemMessage(dlg, IDCANCEL, WM_GETDLGCODE, 0, 0);
    };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(checks, std::vector<UINT>{1});
    EXPECT_TRUE(cancelCode & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(okCode & DLGC_UNDEFPUSHBUTTON);
}

// A group box only frames its controls: a click on one of them reaches it,
// whether the box comes before or after it in the template.
TEST_F(Dialogs, ClicksPassThroughAGroupBoxToWhatItFrames) {
    TestDialog dialog({
        {"BUTTON", "Before", 20, child | BS_GROUPBOX, 4, 4, 70, 40},
        {"BUTTON", "&One", 21, child | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 16, 50, 12},
        {"BUTTON", "&Two", 22, child | WS_TABSTOP | BS_AUTOCHECKBOX, 80, 16, 50, 12},
        {"BUTTON", "After", 23, child | BS_GROUPBOX, 74, 4, 70, 40},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 60, 40, 14},
    });
    UINT one = 0, two = 0;
    onInit = [&](HWND dlg) {
        for (int id : {21, 22}) {
            POINT p = Centre(dlg, id);
            Click(p.x, p.y);
        }
        Key(VK_ESCAPE, 0x1B);
    };
    onEnd = [&](HWND dlg) {
        one = IsDlgButtonChecked(dlg, 21);
        two = IsDlgButtonChecked(dlg, 22);
    };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(two, 1u);
}

}  // namespace
