// The saver's dialog 2003 as the resource compiler made it, shown by USER
// with a procedure of the test's own: every control is there, and Tab goes
// round them in the template's order.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "kernel/resources.h"
#include "resources/resource.h"
#include "user/dialog_fixture.h"

namespace {

// On a screen of 640 x 480, the smallest the saver knows.
class Dialog2003 : public dialog_test::Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        Start(user_test::ScreenOf(640, 480));
    }
};

// Dialog 2003 as the resource compiler made it, with a procedure that only
// looks at it.
std::vector<int> tabOrder;
std::vector<int> missing;

BOOL CALLBACK Look(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        for (int id : {IDC_SECONDS, IDC_INFINITE, IDC_GRANULARITY, IDC_RANDOM_GRANULARITY, IDC_EXCLUDE_ZERO,
                       IDC_NO_BLANK, IDC_RANDOM_PALETTE, IDC_PREDEF_PALETTE, IDC_PALETTE_INDEX, IDC_USE_OPTIONS,
                       IDC_FIXED_PALETTE, IDC_NO_EFFECT, IDC_MOVING_CLOUDS, IDC_PSYCHEDELIC, IDC_DELAY,
                       IDC_DELAY_SCROLL, IDC_PSYCHE_EXTRA, IDOK, IDCANCEL})
            if (!GetDlgItem(dlg, id)) missing.push_back(id);
        for (HWND at = GetNextDlgTabItem(dlg, 0, FALSE), first = at; at;) {
            tabOrder.push_back(GetDlgCtrlID(at));
            at = GetNextDlgTabItem(dlg, at, FALSE);
            if (at == first || tabOrder.size() > 40) break;
        }
        CheckDlgButton(dlg, IDC_INFINITE, 1);
        CheckRadioButton(dlg, IDC_NO_EFFECT, IDC_PSYCHEDELIC, IDC_NO_EFFECT);
        CheckRadioButton(dlg, IDC_USE_OPTIONS, IDC_FIXED_PALETTE, IDC_USE_OPTIONS);
        SetWindowText(dlg, "Selvane");
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dlg, wParam);
        return TRUE;
    }
    return FALSE;
}

TEST_F(Dialog2003, ShowsItsControlsInTemplateOrder) {
    platform::UseModuleResources(&ProgramResources);
    tabOrder.clear();
    missing.clear();
    // Tab round the dialog once and more, then Escape.
    for (int i = 0; i < 16; ++i) Key(VK_TAB, '\t');
    Key(VK_ESCAPE, 0x1B);
    struct Walker {
        static BOOL CALLBACK Proc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_COMMAND && HIWORD(lParam) == 0 && wParam != IDOK && wParam != IDCANCEL) return TRUE;
            return Look(dlg, message, wParam, lParam);
        }
    };
    EXPECT_EQ(DialogBox(1, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), 0, Walker::Proc), IDCANCEL);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(tabOrder,
              (std::vector<int>{IDC_SECONDS, IDC_INFINITE, IDC_GRANULARITY, IDC_RANDOM_GRANULARITY, IDC_EXCLUDE_ZERO,
                                IDC_NO_BLANK, IDC_RANDOM_PALETTE, IDC_PREDEF_PALETTE, IDC_PALETTE_INDEX,
                                IDC_USE_OPTIONS, IDC_NO_EFFECT, IDC_DELAY_SCROLL, IDC_PSYCHE_EXTRA, IDCANCEL, IDOK}));
    platform::UseModuleResources(nullptr);
}

}  // namespace
