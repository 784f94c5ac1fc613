// The COMBOBOX class, drop-down kind: an edit field, a button beside it and
// a list that drops down below. The list opens on the button, on Alt+Down
// or F4, and closes on a click (taking the item clicked, or nothing
// outside the list), on Enter (keeping the selection) or Escape (going
// back to the one it opened with). Up and Down choose the neighbouring
// item, open or closed. Each choice the user makes tells the parent
// CBN_SELCHANGE; CB_SETCURSEL chooses silently.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "user/controls.h"

namespace platform::user {

namespace {

// The edit field's child id, by which WM_COMMAND knows its notifications.
constexpr int editId = 1001;

// The items and the selection are not kept here but in the list, which exists, hidden, while the
// box is closed too.
struct ComboData : WindowData {
    HWND edit = 0, list = 0;
    int droppedHeight = 0;  // the whole height with the list open, as created
    bool dropped = false;
    // On while the box itself writes the edit field, so that its EN_CHANGE is not passed on as the
    // user's typing.
    bool settingText = false;
    // The item Escape goes back to; -1 if nothing was selected.
    int selectedAtOpen = -1;
};

int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

int ClosedHeight(HWND hwnd) { return LineHeight(hwnd) + 8; }

RECT ButtonRect(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    // A box narrower than the button gives all its width to it.
    r.left = static_cast<int16_t>(std::max<int>(0, r.right - ButtonWidth()));
    return r;
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

int Selected(const ComboData& c) { return static_cast<int>(SendMessage(c.list, LB_GETCURSEL, 0, 0)); }

// The text of item `index` of the list, empty when there is none.
std::string ItemText(const ComboData& c, int index) {
    std::string text;
    if (index < 0) return text;
    int length = static_cast<int>(SendMessage(c.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
    if (length >= 0) {
        text.assign(static_cast<size_t>(length) + 1, '\0');
        SendMessage(c.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
    }
    return text;
}

void ShowSelected(HWND hwnd, ComboData& c) {
    const std::string text = ItemText(c, Selected(c));
    c.settingText = true;
    SetWindowText(c.edit, text.c_str());
    if (ComboData* again = DataOf<ComboData>(hwnd)) {
        again->settingText = false;
        SendMessage(again->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    }
}

// The user typed in the edit field: the item that the text names (in any
// case) is the selection, and text that names none leaves none selected,
// so that what the box answers is what it shows.
void FollowTypedText(ComboData& c) {
    const int length = static_cast<int>(SendMessage(c.edit, WM_GETTEXTLENGTH, 0, 0));
    std::string typed(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    GetWindowText(c.edit, typed.data(), static_cast<int>(typed.size()));
    typed.resize(std::strlen(typed.c_str()));
    const int count = static_cast<int>(SendMessage(c.list, LB_GETCOUNT, 0, 0));
    int named = -1;
    for (int i = 0; i < count && named < 0; ++i)
        if (strcasecmp(ItemText(c, i).c_str(), typed.c_str()) == 0) named = i;
    if (named != Selected(c)) SendMessage(c.list, LB_SETCURSEL, static_cast<WPARAM>(named), 0);
}

// The user chooses item `index`.
void Choose(HWND hwnd, ComboData& c, int index) {
    int count = static_cast<int>(SendMessage(c.list, LB_GETCOUNT, 0, 0));
    if (count <= 0) return;
    // Callers may pass an index beyond either end. Down on the last of 5 items asks for 5, gets 4,
    // finds it already selected and tells the parent nothing. Up without a selection asks for -2
    // and gets the first item.
    index = std::clamp(index, 0, count - 1);
    if (index == Selected(c)) return;
    SendMessage(c.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowSelected(hwnd, c);
    // Comes last, because the parent's handler may destroy the box, after which `c` must not be
    // touched.
    Notify(hwnd, CBN_SELCHANGE);
}

void Layout(HWND hwnd, ComboData& c) {
    RECT r;
    GetClientRect(hwnd, &r);
    // The edit field gets what the button and a small gap leave: at scale 1, a client width of 120
    // and a button of 16 make it 102 wide.
    MoveWindow(c.edit, 0, 0, std::max(0, r.right - ButtonWidth() - Scaled(2)), r.bottom, TRUE);
}

void Open(HWND hwnd, ComboData& c) {
    if (c.dropped) return;
    // Sent before anything is measured or selected, so the parent can still fill the list. It may
    // also destroy the box, hence the new lookup.
    Notify(hwnd, CBN_DROPDOWN);
    ComboData* again = DataOf<ComboData>(hwnd);
    if (!again) return;
    RECT screen;
    GetWindowRect(hwnd, &screen);
    // The list gets the created height less that of the closed box, 76 for 100 and 24, but at
    // least one line and its border.
    int height = std::max(LineHeight(hwnd) + 2, again->droppedHeight - (screen.bottom - screen.top));
    MoveWindow(again->list, screen.left, screen.bottom, screen.right - screen.left, height, FALSE);
    again->dropped = true;
    again->selectedAtOpen = Selected(*again);
    // Shown without being activated, so the focus stays in the edit field.
    ShowWindow(again->list, SW_SHOWNA);
    // With the capture, clicks on the list or elsewhere come to the box too, and ItemAt sorts them
    // out.
    SetCapture(hwnd);
    Redraw(hwnd);
}

void Close(HWND hwnd, ComboData& c, bool keep) {
    if (!c.dropped) return;
    // Cleared first, so that a Close reached through the messages sent below returns at once.
    c.dropped = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    ShowWindow(c.list, SW_HIDE);
    Redraw(hwnd);
    // Going back is a choice like any other, with its CBN_SELCHANGE, and happens only if the
    // selection has moved. With nothing selected at opening, the present selection stays.
    if (!keep && c.selectedAtOpen >= 0 && c.selectedAtOpen != Selected(c)) Choose(hwnd, c, c.selectedAtOpen);
}

// Where a point of the box's client area lies in the list: the item, -1
// outside the list.
int ItemAt(HWND hwnd, const ComboData& c, int x, int y) {
    RECT box, list;
    GetWindowRect(hwnd, &box);
    GetWindowRect(c.list, &list);
    int sx = box.left + x, sy = box.top + y;
    if (sx < list.left || sx >= list.right || sy < list.top || sy >= list.bottom) return -1;
    int top = static_cast<int>(SendMessage(c.list, LB_GETTOPINDEX, 0, 0));
    return top + (sy - list.top - 1) / LineHeight(hwnd);
}

bool InButton(HWND hwnd, int x, int y) {
    RECT b = ButtonRect(hwnd);
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH back = dc ? AskColours(dc, hwnd, CTLCOLOR_EDIT) : 0;
    ComboData* c = DataOf<ComboData>(hwnd);
    if (dc && c) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillWith(dc, r, back);
        RECT b = ButtonRect(hwnd);
        // Each line, and each pixel of the arrow, as large as the screen's scale.
        const int s = ScreenScale();
        Fill(dc, b, GetSysColor(COLOR_WINDOWFRAME));
        RECT inner{static_cast<int16_t>(b.left + s), static_cast<int16_t>(b.top + s), static_cast<int16_t>(b.right - s),
                   static_cast<int16_t>(b.bottom - s)};
        Fill(dc, inner, GetSysColor(COLOR_BTNFACE));
        if (!c->dropped) Edge(dc, inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), s);
        // The arrow pointing down with its bar beneath, as the original's.
        Window* w = WindowOf(hwnd);
        COLORREF ink = GetSysColor(w && (w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2 - 2 * s;
        int shift = c->dropped ? s : 0;
        auto cells = [&](int x0, int y0, int x1, int y1) {
            Fill(dc, cx + x0 * s + shift, cy + y0 * s + shift, cx + x1 * s + shift, cy + y1 * s + shift, ink);
        };
        for (int i = 0; i < 4; ++i) cells(-3 + i, i, 4 - i, i + 1);
        cells(-3, 5, 4, 6);
    }
    EndPaint(hwnd, &ps);
}

LRESULT ListMessage(ComboData& c, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(c.list, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) MakeData<ComboData>(hwnd);
    ComboData* c = DataOf<ComboData>(hwnd);
    if (!c) return DefWindowProc(hwnd, message, wParam, lParam);
    const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        c->droppedHeight = cs ? cs->cy : 0;
        Window* w = WindowOf(hwnd);
        c->edit = CreateWindowEx(0, editClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0, 0,
                                 hwnd, static_cast<HMENU>(editId), w->instance, nullptr);
        if (!(c = DataOf<ComboData>(hwnd))) return -1;
        c->list = CreateWindowEx(WS_EX_TOPMOST, comboListClassName, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, hwnd, 0,
                                 w->instance, nullptr);
        if (!(c = DataOf<ComboData>(hwnd)) || !c->edit || !c->list) return -1;
        return 0;
    }
    case WM_SIZE: Layout(hwnd, *c); return 0;
    case WM_CTLCOLOR: {
        // The field and the list ask for their colours here; the combo
        // box's parent answers for them.
        Window* w = WindowOf(hwnd);
        return w && w->parent ? SendMessage(w->parent, message, wParam, lParam)
                              : DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_SETFONT: {
        DefWindowProc(hwnd, message, wParam, lParam);
        SendMessage(c->edit, WM_SETFONT, wParam, lParam);
        SendMessage(c->list, WM_SETFONT, wParam, lParam);
        // Closed, the box is as high as its edit field.
        RECT r;
        GetClientRect(hwnd, &r);
        Window* w = WindowOf(hwnd);
        MoveWindow(hwnd, w->rect.left, w->rect.top, r.right, ClosedHeight(hwnd), LOWORD(lParam));
        return 0;
    }
    case WM_DESTROY:
        if (c->list) DestroyWindow(c->list);
        if ((c = DataOf<ComboData>(hwnd))) c->list = 0;
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
        EnableWindow(c->edit, wParam);
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS: SetFocus(c->edit); return 0;
    case WM_KILLFOCUS: return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return SendMessage(c->edit, message, wParam, lParam);
    case CB_SETEDITSEL: return SendMessage(c->edit, EM_SETSEL, 0, lParam);
    case CB_GETEDITSEL: return SendMessage(c->edit, EM_GETSEL, 0, 0);
    case CB_LIMITTEXT: return SendMessage(c->edit, EM_LIMITTEXT, wParam, 0);
    case WM_COMMAND:
        // The edit field's changes are the box's.
        if (static_cast<int16_t>(wParam) == editId && HIWORD(lParam) == EN_CHANGE && !c->settingText) {
            FollowTypedText(*c);
            Notify(hwnd, CBN_EDITCHANGE);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (c->dropped) {
            int item = ItemAt(hwnd, *c, x, y);
            if (item >= 0) {
                Choose(hwnd, *c, item);
            } else {
                Close(hwnd, *c, true);
            }
            return 0;
        }
        if (InButton(hwnd, x, y)) {
            SetFocus(c->edit);
            if ((c = DataOf<ComboData>(hwnd))) Open(hwnd, *c);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (c->dropped && (wParam & MK_LBUTTON)) {
            int item = ItemAt(hwnd, *c, x, y);
            if (item >= 0) SendMessage(c->list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (c->dropped) {
            int item = ItemAt(hwnd, *c, x, y);
            if (item >= 0) {
                // The list showed the item under the button; now it is chosen.
                SendMessage(c->list, LB_SETCURSEL, static_cast<WPARAM>(c->selectedAtOpen), 0);
                c->selectedAtOpen = -1;
                Choose(hwnd, *c, item);
                if ((c = DataOf<ComboData>(hwnd))) Close(hwnd, *c, true);
            }
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        bool alt = message == WM_SYSKEYDOWN;
        if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
            if (c->dropped)
                Close(hwnd, *c, true);
            else
                Open(hwnd, *c);
            return 0;
        }
        if (alt) return DefWindowProc(hwnd, message, wParam, lParam);
        switch (wParam) {
        case VK_UP: Choose(hwnd, *c, Selected(*c) - 1); return 0;
        case VK_DOWN: Choose(hwnd, *c, Selected(*c) < 0 ? 0 : Selected(*c) + 1); return 0;
        case VK_RETURN: Close(hwnd, *c, true); return 0;
        case VK_ESCAPE: Close(hwnd, *c, false); return 0;
        default: return 0;
        }
    }
    case CB_ADDSTRING: return ListMessage(*c, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return ListMessage(*c, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return ListMessage(*c, LB_DELETESTRING, wParam, 0);
    case CB_GETCOUNT: return ListMessage(*c, LB_GETCOUNT, 0, 0);
    case CB_GETLBTEXT: return ListMessage(*c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ListMessage(*c, LB_GETTEXTLEN, wParam, 0);
    case CB_RESETCONTENT:
        ListMessage(*c, LB_RESETCONTENT, 0, 0);
        ShowSelected(hwnd, *c);
        return 0;
    case CB_GETCURSEL: return Selected(*c);
    case CB_SETCURSEL: {
        LRESULT r = ListMessage(*c, LB_SETCURSEL, wParam, 0);
        if ((c = DataOf<ComboData>(hwnd))) ShowSelected(hwnd, *c);
        return r;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            Open(hwnd, *c);
        else
            Close(hwnd, *c, true);
        return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped ? TRUE : FALSE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::user
