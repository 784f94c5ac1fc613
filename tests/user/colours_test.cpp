// The colours a control paints with: each kind of control asks its parent
// with WM_CTLCOLOR, paints its background with the brush the parent returns
// and its text in the colour the parent set; without an answer it paints in
// the scheme's colours. A dialog asks its own procedure for its background,
// and a combo box passes its field's and list's questions to its parent.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <windows.h>
#include <windowsx.h>

#include "backend/screen.h"
#include "user/dialog_fixture.h"

namespace {

using platform::Rgb;

constexpr COLORREF yellow = RGB(255, 255, 0), red = RGB(255, 0, 0);
constexpr Rgb yellowSeen{255, 255, 0}, redSeen{255, 0, 0}, whiteSeen{255, 255, 255}, blackSeen{0, 0, 0},
    greySeen{192, 192, 192};

struct Asked {
    HWND parent, control;
    WORD kind;
};

// The questions heard, and what the parent does: answer with a yellow brush
// and red text, leave it to DefWindowProc, or return no brush at all.
enum class Parent { colours, leavesIt, returnsNothing };

class Colours : public user_test::UserTest {
protected:
    void SetUp() override {
        Start(user_test::ScreenOf(200, 120));
        brush_ = CreateSolidBrush(yellow);
        user_test::answer = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_CTLCOLOR) return std::nullopt;
            asked.push_back(Asked{hwnd, static_cast<HWND>(LOWORD(lParam)), HIWORD(lParam)});
            if (parent == Parent::leavesIt) return std::nullopt;
            if (parent == Parent::returnsNothing) return 0;
            SetTextColor(static_cast<HDC>(wParam), red);
            SetBkMode(static_cast<HDC>(wParam), TRANSPARENT);
            return brush_;
        };
    }
    void TearDown() override {
        UserTest::TearDown();
        DeleteObject(brush_);
    }

    // A control of `cls` at (10, 10) in a parent covering the screen,
    // painted; the questions before its painting are forgotten.
    HWND Control(const char* cls, const char* text, DWORD style, int width, int height) {
        HWND top = Popup(0, 0, 200, 120);
        asked.clear();
        HWND control = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, top, 0,
                                    platform::ProgramInstance, nullptr);
        EXPECT_NE(control, 0);
        UpdateWindow(control);
        return control;
    }
    Rgb At(int x, int y) { return backend().screen().colourAt(x, y); }
    // Whether a pixel of `colour` lies in the rectangle (screen pixels).
    bool Shows(Rgb colour, int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) == colour) return true;
        return false;
    }

    Parent parent = Parent::colours;
    std::vector<Asked> asked;

private:
    HBRUSH brush_ = 0;
};

// Each kind, 100 by 20 pixels at (10, 10), the pixel that shows its
// background (on the screen), and the scheme's colour there.
struct Kind {
    const char* cls;
    DWORD style;
    WORD kind;
    int x, y;
    Rgb scheme;
};

constexpr Kind kinds[] = {
    {"STATIC", SS_LEFT, CTLCOLOR_STATIC, 100, 20, whiteSeen},
    {"BUTTON", BS_CHECKBOX, CTLCOLOR_BTN, 100, 20, whiteSeen},
    {"BUTTON", BS_PUSHBUTTON, CTLCOLOR_BTN, 10, 10, whiteSeen},  // a cut corner
    {"EDIT", WS_BORDER, CTLCOLOR_EDIT, 60, 20, whiteSeen},
    {"LISTBOX", 0, CTLCOLOR_LISTBOX, 100, 20, whiteSeen},
    {"SCROLLBAR", SBS_HORZ, CTLCOLOR_SCROLLBAR, 80, 20, greySeen},  // the track beyond the thumb
};

TEST_F(Colours, EachControlAsksItsParentAndPaintsWithTheAnswer) {
    for (const Kind& k : kinds) {
        SCOPED_TRACE(testing::Message() << k.cls << " " << k.style);
        for (Parent p : {Parent::colours, Parent::leavesIt, Parent::returnsNothing}) {
            parent = p;
            HWND control = Control(k.cls, "", k.style, 100, 20);
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.back().parent, GetParent(control));
            EXPECT_EQ(asked.back().control, control);
            EXPECT_EQ(asked.back().kind, k.kind);
            EXPECT_EQ(At(k.x, k.y), p == Parent::colours ? yellowSeen : k.scheme);
            DestroyWindow(GetParent(control));
        }
    }
}

TEST_F(Colours, TextTakesTheColourTheParentSets) {
    struct Case {
        const char* cls;
        DWORD style;
        bool blackFrame;  // black whatever the text's colour
    } cases[] = {{"STATIC", SS_LEFT, false},
                 {"BUTTON", BS_AUTOCHECKBOX, true},
                 {"BUTTON", BS_GROUPBOX, true},
                 {"EDIT", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        for (Parent p : {Parent::colours, Parent::leavesIt}) {
            parent = p;
            HWND control = Control(c.cls, "WWW", c.style, 80, 20);
            EXPECT_EQ(Shows(redSeen, 10, 10, 90, 30), p == Parent::colours);
            EXPECT_EQ(Shows(blackSeen, 10, 10, 90, 30), p != Parent::colours || c.blackFrame);
            DestroyWindow(GetParent(control));
        }
    }
    // A push button's label keeps the button text colour on its face.
    HWND button = Control("BUTTON", "WWW", BS_PUSHBUTTON, 80, 20);
    EXPECT_FALSE(Shows(redSeen, 10, 10, 90, 30));
    DestroyWindow(GetParent(button));
}

TEST_F(Colours, AComboBoxPassesItsPartsQuestionsToItsParent) {
    HWND combo = Control("COMBOBOX", "", CBS_DROPDOWN, 80, 60);
    std::vector<WORD> kindsAsked;
    for (const Asked& a : asked) {
        EXPECT_EQ(a.parent, GetParent(combo));
        kindsAsked.push_back(a.kind);
    }
    EXPECT_NE(std::find(kindsAsked.begin(), kindsAsked.end(), CTLCOLOR_EDIT), kindsAsked.end());
    // The field, inside its border, on the parent's brush.
    EXPECT_EQ(At(14, 16), yellowSeen);
}

// The box is painted before the user answers it, at the next refresh.
TEST_F(Colours, AMessageBoxAsksItsOwner) {
    HWND owner = Popup(0, 0, 200, 120);
    asked.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(owner, "Text", "Caption", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(asked.empty());
    for (const Asked& a : asked) {
        EXPECT_EQ(a.parent, owner);
        EXPECT_EQ(a.kind, CTLCOLOR_MSGBOX);
    }
}

}  // namespace

namespace dialog_test {
namespace {

// A dialog procedure as a program writes it, with the portable crackers:
// its own background teal and its labels' text red on white.
HBRUSH dialogBrush = 0;

BOOL CALLBACK ColouringDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case GET_WM_CTLCOLOR_MSG(CTLCOLOR_STATIC):
        switch (GET_WM_CTLCOLOR_TYPE(wParam, lParam, message)) {
        case CTLCOLOR_STATIC:
            SetTextColor(GET_WM_CTLCOLOR_HDC(wParam, lParam, message), red);
            return static_cast<BOOL>(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        case CTLCOLOR_DLG: return static_cast<BOOL>(dialogBrush);
        }
        return FALSE;
    case WM_COMMAND: EndDialog(dlg, wParam); return TRUE;
    }
    (void)dlg;
    return FALSE;
}

TEST_F(Dialogs, ADialogProcedureColoursItsBackgroundAndItsLabels) {
    TestDialog dialog({{"STATIC", "WWWW", 10, child | SS_LEFT, 5, 5, 60, 10}});
    dialogBrush = CreateSolidBrush(RGB(0, 128, 128));
    HWND dlg = CreateDialog(1, "TEST", 0, ColouringDialog);
    ASSERT_NE(dlg, 0);
    UpdateWindow(dlg);
    DispatchAll();
    RECT label;
    GetWindowRect(GetDlgItem(dlg, 10), &label);
    const auto& screen = backend().screen();
    // Inside the frame, below the label and right of it.
    EXPECT_EQ(screen.colourAt(label.right + 4, label.bottom + 4), (Rgb{0, 128, 128}));
    bool red = false;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) red = red || screen.colourAt(x, y) == Rgb{255, 0, 0};
    EXPECT_TRUE(red);
    // The label's background is the brush given for it.
    EXPECT_EQ(screen.colourAt(label.right - 1, label.bottom - 1), (Rgb{255, 255, 255}));
    DestroyWindow(dlg);
    DeleteObject(dialogBrush);
}

}  // namespace
}  // namespace dialog_test
