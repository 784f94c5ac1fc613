// Dialog 2003 as a user sees it: the saver's own template, at 96 DPI and at
// twice that, checked at pixels of its caption, its default button, a check
// box and a label. SELVANE_SHOTS=DIR writes each screen there as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include "resources/resource.h"
#include "backend/headless/png_capture.h"
#include "kernel/resources.h"
#include "user/state.h"
#include "user/user_fixture.h"

namespace {

using platform::InputEvent;
using platform::Rgb;

constexpr Rgb black{0, 0, 0}, white{255, 255, 255}, captionBlue{0, 0, 128};

BOOL CALLBACK Plain(HWND dlg, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetWindowText(dlg, "Selvane");
        return TRUE;
    }
    return FALSE;
}

RECT WindowRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

class DialogLook : public user_test::UserTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        platform::UseModuleResources(nullptr);
        UserTest::TearDown();
    }
    // The dialog shown and painted on a screen of that size and scale.
    HWND Show(int width, int height, int scale) {
        platform::HeadlessOptions options = user_test::ScreenOf(width, height);
        options.scale = scale;
        Start(options);
        platform::UseModuleResources(&ProgramResources);
        HWND dlg = CreateDialog(1, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), 0, Plain);
        EXPECT_NE(dlg, 0);
        DispatchAll();
        return dlg;
    }
    Rgb At(int x, int y) { return backend().screen().colourAt(x, y); }
    void Click(POINT p) {
        for (auto kind : {InputEvent::Kind::mouseMove, InputEvent::Kind::buttonDown, InputEvent::Kind::buttonUp}) {
            InputEvent e;
            e.kind = kind;
            e.x = p.x;
            e.y = p.y;
            backend().queueInput(e);
        }
        DispatchAll();
    }
    void Save(const std::string& name) {
        if (const char* dir = std::getenv("SELVANE_SHOTS")) {
            std::string error;
            EXPECT_TRUE(platform::WriteScreenPng(backend().screen(), std::string(dir) + "/" + name, error)) << error;
        }
    }

    // The sizes of the parts, as drawn on the screen.
    struct Parts {
        int caption = 0;   // the caption bar's height
        int checkBox = 0;  // a check box's side
    };

    // The pixels a user looks at, at either scale.
    Parts LooksRight(HWND dlg, int scale) {
        Parts parts;
        const RECT d = WindowRectOf(dlg);
        // The caption bar, active: right of the centred title, below the frame.
        const int x = d.right - 10 * scale;
        int y = d.top + 6 * scale;
        EXPECT_EQ(At(x, y), captionBlue);
        while (At(x, y - 1) == captionBlue) --y;
        while (At(x, y + parts.caption) == captionBlue) ++parts.caption;

        // OK, the default button, has the heavy frame: two black lines at
        // its side before the white of its face's edge; Cancel has one.
        // Each line is as thick as the scale.
        const RECT ok = WindowRectOf(GetDlgItem(dlg, IDOK)), cancel = WindowRectOf(GetDlgItem(dlg, IDCANCEL));
        const int okMiddle = (ok.top + ok.bottom) / 2, cancelMiddle = (cancel.top + cancel.bottom) / 2;
        for (int i = 0; i < scale; ++i) {
            EXPECT_EQ(At(ok.left + i, okMiddle), black);
            EXPECT_EQ(At(ok.left + scale + i, okMiddle), black);
            EXPECT_EQ(At(ok.left + 2 * scale + i, okMiddle), white);
            EXPECT_EQ(At(cancel.left + i, cancelMiddle), black);
            EXPECT_EQ(At(cancel.left + scale + i, cancelMiddle), white);
        }

        // Exclude 0: its box at the left, found by its black outline on the
        // middle row; clicked, a cross from corner to corner fills it.
        const HWND exclude = GetDlgItem(dlg, IDC_EXCLUDE_ZERO);
        const RECT box = WindowRectOf(exclude);
        const int row = (box.top + box.bottom) / 2;
        int left = box.left;
        while (left < box.right && At(left, row) != black) ++left;
        EXPECT_LT(left, box.right - 4);
        if (left >= box.right - 4) return parts;
        int top = row, bottom = row;
        while (At(left, top - 1) == black) --top;
        while (At(left, bottom + 1) == black) ++bottom;
        const int side = bottom - top + 1;
        parts.checkBox = side;
        EXPECT_GE(side, 10);
        EXPECT_LE(side, (box.bottom - box.top));
        const int cx = left + side / 2, cy = top + side / 2;
        EXPECT_EQ(At(cx, cy), white);
        Click(POINT{static_cast<int16_t>((box.left + box.right) / 2), static_cast<int16_t>(row)});
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_EXCLUDE_ZERO), 1u);
        EXPECT_EQ(At(cx, cy), black);
        EXPECT_EQ(At(left + 2, top + 2), black);  // the cross reaches the corners
        EXPECT_EQ(At(left + side - 3, top + 2), black);
        EXPECT_EQ(At(cx, top + 2), white);  // a cross, not a filled box

        // "Seconds on screen:": black text from the label's left, on white.
        const RECT label = WindowRectOf(GetDlgItem(dlg, IDC_SECONDS_LABEL));
        int ink = 0, firstInk = label.right;
        for (int y = label.top; y < label.bottom; ++y) {
            for (int x = label.left; x < label.right; ++x) {
                Rgb c = At(x, y);
                EXPECT_TRUE(c == black || c == white) << x << "," << y;  // no other colour in a label
                if (c == black) {
                    ++ink;
                    firstInk = std::min(firstInk, x);
                }
            }
        }
        EXPECT_GT(ink, 40 * scale * scale);
        EXPECT_LE(firstInk - label.left, 2 * scale);
        return parts;
    }
};

TEST_F(DialogLook, AtItsTemplatePlaceWithItsControlsDrawn) {
    // 800 x 600: the dialog is taller than 480 rows.
    HWND dlg = Show(800, 600, 1);
    const RECT d = WindowRectOf(dlg);
    const Parts one = LooksRight(dlg, 1);
    EXPECT_EQ(one.caption, 18);
    EXPECT_EQ(one.checkBox, 12);
    Save("dialog2003.png");
    DestroyWindow(dlg);

    // Twice as large at scale 2, on a screen twice as large.
    dlg = Show(1600, 1200, 2);
    const RECT d2 = WindowRectOf(dlg);
    const double wide = double(d2.right - d2.left) / (d.right - d.left),
                 high = double(d2.bottom - d2.top) / (d.bottom - d.top);
    EXPECT_NEAR(wide, 2.0, 0.2);
    EXPECT_NEAR(high, 2.0, 0.2);
    EXPECT_NEAR(double(d2.left) / d.left, 2.0, 0.2);
    EXPECT_NEAR(double(d2.top) / d.top, 2.0, 0.2);
    // The frame's parts are twice as large too, and the metrics say so.
    const Parts two = LooksRight(dlg, 2);
    EXPECT_EQ(two.caption, 2 * one.caption);
    EXPECT_EQ(two.checkBox, 2 * one.checkBox);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 40);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 34);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 8);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 64);
    Save("dialog2003-scale2.png");
    DestroyWindow(dlg);
}

// The text of every label, check box and radio button of the template is
// whole inside its control, at either scale: wrapped as the control wraps
// it, it is no taller than the control, and a line of its own no wider.
TEST_F(DialogLook, EveryLabelFitsItsControl) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        HWND dlg = Show(800 * scale, 600 * scale, scale);
        int looked = 0;
        for (HWND c : platform::user::WindowOf(dlg)->children) {
            const platform::user::Window& w = *platform::user::WindowOf(c);
            const std::string kind = w.cls ? w.cls->name : "";
            const DWORD type = w.style & 0x0F;
            const bool box = kind == "BUTTON" && type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON;
            if (w.text.empty() || !(kind == "STATIC" || (box && type != BS_GROUPBOX))) continue;
            RECT area;
            GetClientRect(c, &area);
            if (box) area.right = static_cast<int16_t>(area.right - (12 + 4) * scale);  // the box and its gap
            HDC dc = GetDC(c);
            SelectObject(dc, w.font);
            RECT need = area;
            DrawText(dc, w.text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK);
            ReleaseDC(c, dc);
            EXPECT_LE(need.bottom - need.top, area.bottom - area.top) << "\"" << w.text << "\" wraps";
            EXPECT_LE(need.right - need.left, area.right - area.left) << "\"" << w.text << "\" runs over";
            ++looked;
        }
        EXPECT_GT(looked, 15);
        DestroyWindow(dlg);
    }
}

// The dotted focus rectangle of a check box or radio button frames its
// label, clear of the text's first and last columns: the pixels that the
// focus changes lie all around the label's ink.
TEST_F(DialogLook, TheFocusRectangleFramesTheLabel) {
    for (int scale : {1, 2}) {
        HWND dlg = Show(800 * scale, 600 * scale, scale);
        for (int id : {IDC_RANDOM_PALETTE, IDC_INFINITE, IDC_NO_EFFECT}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", control " + std::to_string(id));
            const HWND control = GetDlgItem(dlg, id);
            const RECT r = WindowRectOf(control);
            auto shot = [&] {
                std::vector<Rgb> pixels;
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) pixels.push_back(At(x, y));
                return pixels;
            };
            SetFocus(GetDlgItem(dlg, IDOK));
            DispatchAll();
            const std::vector<Rgb> without = shot();
            SetFocus(control);
            DispatchAll();
            const std::vector<Rgb> with = shot();
            const int width = r.right - r.left, height = r.bottom - r.top;
            // The label's ink (black without the focus, outside the box) and
            // what the focus changed, as two bounding boxes.
            RECT ink{32767, 32767, -1, -1}, focus = ink;
            auto extend = [](RECT& box, int x, int y) {
                box.left = static_cast<int16_t>(std::min<int>(box.left, x));
                box.top = static_cast<int16_t>(std::min<int>(box.top, y));
                box.right = static_cast<int16_t>(std::max<int>(box.right, x));
                box.bottom = static_cast<int16_t>(std::max<int>(box.bottom, y));
            };
            const bool leftText = (GetWindowLong(control, GWL_STYLE) & BS_LEFTTEXT) != 0;
            const int boxSide = 13 * scale;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const size_t i = static_cast<size_t>(y) * width + x;
                    const bool inBox = leftText ? x >= width - boxSide : x < boxSide;
                    if (!inBox && without[i] == black) extend(ink, x, y);
                    if (with[i] != without[i]) extend(focus, x, y);
                }
            }
            ASSERT_GE(ink.right, 0);
            ASSERT_GE(focus.right, 0);
            EXPECT_LT(focus.left, ink.left);
            EXPECT_GT(focus.right, ink.right);
            EXPECT_LT(focus.top, ink.top);
            EXPECT_GT(focus.bottom, ink.bottom);
        }
        DestroyWindow(dlg);
    }
}

// A dialog that does not fit keeps its template's place, as on the
// original: on 640 x 480 dialog 2003 runs off the bottom.
TEST_F(DialogLook, ADialogTallerThanTheScreenKeepsItsPlace) {
    HWND dlg = Show(640, 480, 1);
    const RECT d = WindowRectOf(dlg);
    EXPECT_EQ(d.top, 32 * 13 / 8);  // 32 dialog units down, 13 pixels the font's height
    EXPECT_GT(d.bottom, 480);
    EXPECT_EQ(At(d.right - 10, d.top + 6), captionBlue);
    DestroyWindow(dlg);
}

}  // namespace
