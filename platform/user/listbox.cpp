// The LISTBOX class: a list of texts with one selected, chosen with the
// mouse or the arrow keys (LBN_SELCHANGE to the parent with LBS_NOTIFY).
// The drop-down list of a combo box is one too, which its box drives.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "user/controls.h"

namespace platform::user {

namespace {

// State of one list box, created on WM_NCCREATE and fetched again for each message. `selected` is
// -1 for none or an index into `items`, so inserting and deleting must shift it; `top` is the
// index of the first row drawn.
struct ListData : WindowData {
    std::vector<std::string> items;
    int selected = -1;
    int top = 0;
    bool focus = false;
};

int ItemHeight(HWND hwnd) { return LineHeight(hwnd); }

// Counts whole rows only: a client height of 50 with rows of 16 gives 3. The floor of 1 keeps the
// arithmetic in KeepShown valid when the window is shorter than a row.
int VisibleCount(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, r.bottom / ItemHeight(hwnd));
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Scrolls just far enough to show the selection: with 4 rows shown, top 0 and selection 6, top
// becomes 3, so rows 3 to 6 appear. The last clamp pulls top back so that no blank rows follow the
// end of a list long enough to fill the window.
void KeepShown(HWND hwnd, ListData& l) {
    if (l.selected < 0) return;
    int shown = VisibleCount(hwnd);
    if (l.selected < l.top) l.top = l.selected;
    if (l.selected >= l.top + shown) l.top = l.selected - shown + 1;
    l.top = std::clamp(l.top, 0, std::max(0, static_cast<int>(l.items.size()) - shown));
}

// Clamping lets the arrow keys pass an index one step outside: Up on row 0 asks for -1, gets 0 and
// stops as unchanged, without a notification. The notification goes last, when the new selection
// can already be read by whoever handles it.
void Choose(HWND hwnd, ListData& l, int index, bool notify) {
    if (l.items.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(l.items.size()) - 1);
    if (index == l.selected) return;
    l.selected = index;
    KeepShown(hwnd, l);
    Redraw(hwnd);
    Window* w = WindowOf(hwnd);
    if (notify && w && (w->style & LBS_NOTIFY)) Notify(hwnd, LBN_SELCHANGE);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH back = dc ? AskColours(dc, hwnd, CTLCOLOR_LISTBOX) : 0;
    // Read after AskColours, which may have set it, and before the loop changes it, so unselected
    // rows get it back.
    const COLORREF text = GetTextColor(dc);
    ListData* l = DataOf<ListData>(hwnd);
    Window* w = WindowOf(hwnd);
    if (dc && l && w) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillWith(dc, r, back);
        // The border is the window's frame, so the items fill the client area.
        const int h = ItemHeight(hwnd), inset = 0;
        HGDIOBJ old = SelectObject(dc, w->font ? w->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
        SetBkMode(dc, TRANSPARENT);
        // A last row that fits only partly is still drawn, though VisibleCount leaves it out.
        for (int i = l->top, y = inset; i < static_cast<int>(l->items.size()) && y < r.bottom; ++i, y += h) {
            RECT item{static_cast<int16_t>(inset), static_cast<int16_t>(y), static_cast<int16_t>(r.right - inset),
                      static_cast<int16_t>(y + h)};
            bool selected = i == l->selected;
            if (selected) Fill(dc, item, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
            RECT text = item;
            text.left = static_cast<int16_t>(text.left + 2);
            DrawText(dc, l->items[static_cast<size_t>(i)].c_str(), -1, &text,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (selected && l->focus) DrawFocusRect(dc, &item);
        }
        if (old) SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
}

LRESULT Insert(HWND hwnd, ListData& l, int at, LPCSTR text, bool sorted) {
    std::string item = text ? text : "";
    if (sorted) {
        // Needs the items already in order, ignoring case. An equal text goes after those present:
        // "APPLE" added to "apple", "Pear" lands at 1.
        auto pos = std::upper_bound(l.items.begin(), l.items.end(), item,
                                    [](const std::string& a, const std::string& b) {
                                        return strcasecmp(a.c_str(), b.c_str()) < 0;
                                    });
        at = static_cast<int>(pos - l.items.begin());
    }
    if (at < 0 || at > static_cast<int>(l.items.size())) at = static_cast<int>(l.items.size());
    // Keeps every index within the signed 16 bits that ListBoxProc reads from wParam.
    if (l.items.size() >= 0x7FFF) return LB_ERRSPACE;
    l.items.insert(l.items.begin() + at, item);
    // The same text stays selected when a row is put at or before it; -1 is never shifted, as `at`
    // is at least 0 here.
    if (l.selected >= at) ++l.selected;
    Redraw(hwnd);
    return at;
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) MakeData<ListData>(hwnd);
    ListData* l = DataOf<ListData>(hwnd);
    if (!l) return DefWindowProc(hwnd, message, wParam, lParam);
    const int count = static_cast<int>(l->items.size());
    // The signed cast turns a wParam of 0xFFFF into -1, which means the end for LB_INSERTSTRING
    // and no selection for LB_SETCURSEL.
    const int index = static_cast<int16_t>(wParam);
    Window* w = WindowOf(hwnd);
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: Paint(hwnd); return 0;
    // Claims the erase as done, since Paint fills the whole client area itself; this avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        l->focus = message == WM_SETFOCUS;
        Redraw(hwnd);
        return 0;
    case WM_LBUTTONDOWN: {
        if (w->style & WS_CHILD) SetFocus(hwnd);
        // SetFocus sends messages that can run other code, so the data is looked up again before
        // use.
        if (!(l = DataOf<ListData>(hwnd))) return 0;
        int y = static_cast<int16_t>(HIWORD(lParam));
        // With top 3 and rows of 16, a click at y 35 picks 3 + 2 = 5; below the last item, Choose
        // clamps to the last.
        Choose(hwnd, *l, l->top + y / ItemHeight(hwnd), true);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: Choose(hwnd, *l, l->selected - 1, true); return 0;
        case VK_DOWN: Choose(hwnd, *l, l->selected + 1, true); return 0;
        case VK_HOME: Choose(hwnd, *l, 0, true); return 0;
        case VK_END: Choose(hwnd, *l, count - 1, true); return 0;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
        }
    case LB_ADDSTRING: return Insert(hwnd, *l, -1, reinterpret_cast<LPCSTR>(lParam), (w->style & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(hwnd, *l, index, reinterpret_cast<LPCSTR>(lParam), false);
    case LB_DELETESTRING:
        if (index < 0 || index >= count) return LB_ERR;
        l->items.erase(l->items.begin() + index);
        if (l->selected == index)
            l->selected = -1;
        else if (l->selected > index)
            --l->selected;
        Redraw(hwnd);
        // `count` was taken before the erase, so this is the number of items left.
        return count - 1;
    case LB_RESETCONTENT:
        l->items.clear();
        l->selected = -1;
        l->top = 0;
        Redraw(hwnd);
        return 0;
    case LB_SETCURSEL:
        if (index < 0 || index >= count) {
            l->selected = -1;
            Redraw(hwnd);
            // The original answers LB_ERR to -1 too, though it clears the selection.
            return LB_ERR;
        }
        // Set directly rather than through Choose, so a selection made by message sends no
        // LBN_SELCHANGE.
        l->selected = index;
        KeepShown(hwnd, *l);
        Redraw(hwnd);
        return index;
    case LB_GETCURSEL: return l->selected;
    case LB_GETCOUNT: return count;
    case LB_GETTEXTLEN:
        return index >= 0 && index < count ? static_cast<LRESULT>(l->items[static_cast<size_t>(index)].size()) : LB_ERR;
    case LB_GETTEXT: {
        if (index < 0 || index >= count || !lParam) return LB_ERR;
        const std::string& item = l->items[static_cast<size_t>(index)];
        // The buffer must hold the LB_GETTEXTLEN result plus one for the terminating zero; the
        // returned length excludes it.
        std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
        return static_cast<LRESULT>(item.size());
    }
    case LB_GETTOPINDEX: return l->top;
    case LB_SETTOPINDEX:
        // Unlike KeepShown, this lets even the last item be the top row; an empty list gives 0.
        l->top = std::clamp(index, 0, std::max(0, count - 1));
        Redraw(hwnd);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::user
