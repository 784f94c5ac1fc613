// Scroll bar controls in a dialog: the codes sent for the arrows, the page
// areas, the keys, a dragged thumb and a held arrow's repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <windows.h>

#include "user/dialog_fixture.h"

namespace {

using namespace dialog_test;

std::vector<UINT> ScrollCodes() {
    std::vector<UINT> codes;
    for (const Heard& h : heard)
        if (h.message == WM_HSCROLL) codes.push_back(h.code);
    return codes;
}

TEST_F(Dialogs, ScrollBarCodesFromArrowsPagesAndKeys) {
    TestDialog dialog(ScrollAndCombo());
    onInit = [&](HWND dlg) {
        HWND bar = GetDlgItem(dlg, 30);
        SetScrollRange(bar, SB_CTL, 0, 999, FALSE);
        SetScrollPos(bar, SB_CTL, 500, FALSE);
        RECT r;
        GetWindowRect(bar, &r);
        int y = (r.top + r.bottom) / 2;
        Click(r.left + 2, y);    // the left arrow
        Click(r.right - 3, y);   // the right arrow
        Click(r.left + 25, y);   // left of the thumb
        Click(r.right - 25, y);  // right of it
        Key(VK_RIGHT);           // the bar has the focus now
        Key(VK_RETURN, '\r');
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(ScrollCodes(), (std::vector<UINT>{SB_LINELEFT, SB_ENDSCROLL, SB_LINERIGHT, SB_ENDSCROLL, SB_PAGELEFT,
                                                SB_ENDSCROLL, SB_PAGERIGHT, SB_ENDSCROLL, SB_LINERIGHT, SB_ENDSCROLL}));
    for (const Heard& h : heard) {
        if (h.message == WM_HSCROLL) {
            EXPECT_EQ(h.id, 30);
        }
    }
}

// What the held-arrow test's procedure does: presses the right arrow once
// the drag has ended, lets go after five repeats, ends after that.
platform::HeadlessBackend* holdBackend = nullptr;
POINT rightArrow{};

void Queue(InputEvent::Kind kind, POINT at) {
    InputEvent e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    holdBackend->queueInput(e);
}

BOOL CALLBACK HoldingDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL r = RecordingDialog(dlg, message, wParam, lParam);
    if (message != WM_HSCROLL) return r;
    auto count = [](UINT code) {
        return std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.code == code; });
    };
    if (wParam == SB_ENDSCROLL && count(SB_ENDSCROLL) == 1) {
        Queue(InputEvent::Kind::mouseMove, rightArrow);
        Queue(InputEvent::Kind::buttonDown, rightArrow);
    }
    if (wParam == SB_LINERIGHT && count(SB_LINERIGHT) == 5) Queue(InputEvent::Kind::buttonUp, rightArrow);
    if (wParam == SB_ENDSCROLL && count(SB_ENDSCROLL) == 2) EndDialog(dlg, IDOK);
    return r;
}

TEST_F(Dialogs, ScrollBarThumbDragAndHeldArrowRepeat) {
    TestDialog dialog(ScrollAndCombo());
    holdBackend = &backend();
    onInit = [&](HWND dlg) {
        HWND bar = GetDlgItem(dlg, 30);
        SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
        SetScrollPos(bar, SB_CTL, 0, FALSE);
        RECT r;
        GetWindowRect(bar, &r);
        int y = (r.top + r.bottom) / 2, thumb = r.left + (r.bottom - r.top) + 3;
        rightArrow = POINT{static_cast<int16_t>(r.right - 3), static_cast<int16_t>(y)};
        // The thumb dragged from its place to beyond the far end.
        Mouse(InputEvent::Kind::mouseMove, thumb, y);
        Mouse(InputEvent::Kind::buttonDown, thumb, y);
        Mouse(InputEvent::Kind::mouseMove, thumb + 30, y);
        Mouse(InputEvent::Kind::mouseMove, r.right + 40, y);
        Mouse(InputEvent::Kind::buttonUp, r.right + 40, y);
    };
    const int64_t start = backend().elapsedMs();
    ASSERT_EQ(DialogBox(1, "TEST", 0, HoldingDialog), IDOK);
    std::vector<UINT> codes = ScrollCodes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], static_cast<UINT>(SB_THUMBTRACK));
    std::vector<UINT> tail(codes.end() - 8, codes.end());
    EXPECT_EQ(tail, (std::vector<UINT>{SB_THUMBPOSITION, SB_ENDSCROLL, SB_LINERIGHT, SB_LINERIGHT, SB_LINERIGHT,
                                       SB_LINERIGHT, SB_LINERIGHT, SB_ENDSCROLL}));
    int lastTrack = -1, position = -1;
    for (const Heard& h : heard) {
        if (h.code == SB_THUMBTRACK) lastTrack = h.pos;
        if (h.code == SB_THUMBPOSITION) position = h.pos;
    }
    EXPECT_EQ(lastTrack, 100);
    EXPECT_EQ(position, 100);
    // The repeats waited for the first delay and then came faster.
    EXPECT_GE(backend().elapsedMs() - start, 400 + 3 * 50);
}

}  // namespace
