// Message boxes as USER's dialogs: each style's buttons, its default (Enter),
// Escape, and scripted answers that click the button they name; and the
// saver's dialog 2003 shown with a procedure of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "../../saver/resources/resource.h"
#include "kernel/resources.h"
#include "user/user_fixture.h"

namespace {

using platform::InputEvent;

class Boxes : public user_test::UserTest {
protected:
    void SetUp() override { Start(user_test::ScreenOf(640, 480)); }
    void Key(uint16_t vk, char ch) {
        for (auto kind : {InputEvent::Kind::keyDown, InputEvent::Kind::keyUp}) {
            InputEvent e;
            e.kind = kind;
            e.key = vk;
            e.character = ch;
            backend().queueInput(e);
        }
    }
};

struct BoxCase {
    UINT style;
    int enter;   // what Enter (no answer left) chooses
    int escape;  // what Escape chooses; 0: Escape does nothing, then Enter
};

TEST_F(Boxes, EachStyleHasItsDefaultAndItsEscape) {
    const BoxCase cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, IDOK, IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION, IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONSTOP, IDIGNORE, 0},
        {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES, 0},
        {MB_YESNO | MB_DEFBUTTON3, IDYES, 0},  // no third button: the first
        {MB_RETRYCANCEL, IDRETRY, IDCANCEL},
        {0x000E, IDOK, IDOK},  // a type the original lacks: OK
    };
    testing::internal::CaptureStderr();
    for (const BoxCase& c : cases) {
        // No answer scripted: the box presses Enter itself.
        EXPECT_EQ(MessageBox(0, "text", "Caption", c.style), c.enter) << std::hex << c.style;
        // Escape first: it ends the box or, where nothing answers it, the
        // Enter that follows does.
        Key(VK_ESCAPE, 0x1B);
        EXPECT_EQ(MessageBox(0, "text", "Caption", c.style), c.escape ? c.escape : c.enter) << std::hex << c.style;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("message box: Caption: text\n"), std::string::npos);
    const auto& boxes = platform::trace::Active()->messageBoxes;
    ASSERT_EQ(boxes.size(), 2 * std::size(cases));
    EXPECT_EQ(boxes[0].answer, IDOK);
    EXPECT_EQ(GetActiveWindow(), 0);  // each box is gone
}

TEST_F(Boxes, ScriptedAnswersClickTheirButtonsInOrder) {
    for (int answer : {IDCANCEL, IDYES, IDNO, IDRETRY}) backend().addAnswer(answer);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(0, "two\nlines", "Caption", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(0, "not a button", "Caption", MB_OK), IDOK);  // YES does not fit: Enter
    EXPECT_EQ(MessageBox(0, "no", "Caption", MB_YESNOCANCEL | MB_DEFBUTTON3), IDNO);
    EXPECT_EQ(MessageBox(0, "retry", "Caption", MB_ABORTRETRYIGNORE), IDRETRY);
    EXPECT_EQ(MessageBox(0, "default", "Caption", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("message box: Caption: two\\nlines\n"), 0u) << err;
    EXPECT_NE(err.find("the answer YES is not a button"), std::string::npos) << err;
}

TEST_F(Boxes, ABoxWithAnOwnerDisablesItWhileItIsUp) {
    HWND owner = Popup(0, 0, 100, 100);
    std::vector<WPARAM> enables;
    user_test::answer = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (hwnd == owner && message == WM_ENABLE) enables.push_back(wParam);
        return std::nullopt;
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(owner, "owned", "Caption", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(enables, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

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

TEST_F(Boxes, Dialog2003ShowsItsControlsInTemplateOrder) {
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
    EXPECT_EQ(tabOrder, (std::vector<int>{IDC_SECONDS, IDC_INFINITE, IDC_GRANULARITY, IDC_RANDOM_GRANULARITY,
                                          IDC_EXCLUDE_ZERO, IDC_NO_BLANK, IDC_RANDOM_PALETTE, IDC_PREDEF_PALETTE,
                                          IDC_PALETTE_INDEX, IDC_USE_OPTIONS, IDC_NO_EFFECT, IDC_DELAY_SCROLL,
                                          IDC_PSYCHE_EXTRA, IDCANCEL, IDOK}));
    platform::UseModuleResources(nullptr);
}

}  // namespace
