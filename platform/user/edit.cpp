// The EDIT class, single-line: the text with a caret and a selection,
// typed into, moved through with the arrow keys, Home and End (Shift
// extends the selection), Backspace and Delete, selected with the mouse;
// a limit to its length, and a beep for a character past it or one that the
// code page cannot hold; read-only and disabled fields; password fields
// (ES_PASSWORD), which show an asterisk for each character and wipe what
// they held. Every change the user makes, and every new text, tells the
// parent EN_CHANGE.
#include <string.h>  // explicit_bzero

#include <algorithm>

#include "user/controls.h"

namespace platform::user {

namespace {

constexpr size_t defaultLimit = 30000;
constexpr int margin = 2;  // between the border and the text, at scale 1

struct EditData : WindowData {
    size_t caret = 0, anchor = 0;  // the selection runs between them
    size_t limit = defaultLimit;
    size_t firstShown = 0;  // the first character in view
    bool focus = false;
    bool selecting = false;
};

EditData* Data(HWND hwnd) { return DataOf<EditData>(hwnd); }

std::string& TextOf(HWND hwnd) { return WindowOf(hwnd)->text; }

bool ReadOnly(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return !w || (w->style & ES_READONLY);
}

bool Masked(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w && (w->style & ES_PASSWORD);
}

// What the field shows of its text from `from` to `to`.
std::string ShownPart(HWND hwnd, size_t from, size_t to) {
    const std::string& text = TextOf(hwnd);
    from = std::min(from, text.size());
    to = std::min(to, text.size());
    if (to <= from) return {};
    return Masked(hwnd) ? std::string(to - from, '*') : text.substr(from, to - from);
}

// A password's characters leave no copy behind in memory.
void Wipe(std::string& text) {
    explicit_bzero(text.data(), text.capacity());
    text.clear();
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// The combo box an edit field belongs to, 0 for a field of its own.
HWND ComboOf(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    Window* parent = w ? WindowOf(w->parent) : nullptr;
    return parent && parent->cls && parent->cls->name == comboBoxClassName ? parent->hwnd : 0;
}

RECT TextArea(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    Window* w = WindowOf(hwnd);
    int inset = Scaled(margin) + ((w && (w->style & WS_BORDER)) ? Scaled(1) : 0);
    r.left = static_cast<int16_t>(r.left + inset);
    r.right = static_cast<int16_t>(std::max<int>(r.left, r.right - inset));
    return r;
}

int WidthOf(HWND hwnd, size_t from, size_t to) {
    if (to <= from) return 0;
    return TextSize(hwnd, ShownPart(hwnd, from, to)).cx;
}

// The caret stays in view: the text scrolls when it would leave the field.
void KeepCaretShown(HWND hwnd, EditData& e) {
    RECT area = TextArea(hwnd);
    int width = area.right - area.left;
    if (e.caret < e.firstShown) e.firstShown = e.caret;
    while (e.firstShown < e.caret && WidthOf(hwnd, e.firstShown, e.caret) > width) ++e.firstShown;
}

void Changed(HWND hwnd, EditData& e) {
    KeepCaretShown(hwnd, e);
    Redraw(hwnd);
    Notify(hwnd, EN_CHANGE);
}

void Select(HWND hwnd, EditData& e, size_t anchor, size_t caret) {
    const size_t n = TextOf(hwnd).size();
    e.anchor = std::min(anchor, n);
    e.caret = std::min(caret, n);
    KeepCaretShown(hwnd, e);
    Redraw(hwnd);
}

// Replaces the selection with `text` as far as the limit allows; false when
// nothing changed.
bool ReplaceSelection(HWND hwnd, EditData& e, const std::string& text) {
    std::string& s = TextOf(hwnd);
    size_t from = std::min(e.caret, e.anchor), to = std::max(e.caret, e.anchor);
    size_t room = e.limit > s.size() - (to - from) ? e.limit - (s.size() - (to - from)) : 0;
    std::string put = text.substr(0, room);
    if (put.size() < text.size()) MessageBeep(0);
    if (from == to && put.empty()) return false;
    const size_t grown = s.size() - (to - from) + put.size();
    if (Masked(hwnd) && grown > s.capacity()) {
        // Grown by hand, so that the old buffer is wiped before it is freed.
        std::string larger;
        larger.reserve(std::max(grown, 2 * s.capacity()));
        larger = s;
        Wipe(s);
        s.swap(larger);
    }
    s.replace(from, to - from, put);
    e.caret = e.anchor = from + put.size();
    return true;
}

size_t PositionAt(HWND hwnd, const EditData& e, int x) {
    RECT area = TextArea(hwnd);
    const size_t n = TextOf(hwnd).size();
    int at = x - area.left;
    if (at <= 0) return e.firstShown;
    for (size_t i = e.firstShown; i < n; ++i) {
        int left = WidthOf(hwnd, e.firstShown, i), right = WidthOf(hwnd, e.firstShown, i + 1);
        if (at < (left + right + 1) / 2) return i;
    }
    return n;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH back = dc ? AskColours(dc, hwnd, CTLCOLOR_EDIT) : 0;
    Window* w = WindowOf(hwnd);
    EditData* e = Data(hwnd);
    if (dc && w && e) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillWith(dc, r, back);
        if (w->style & WS_BORDER) Outline(dc, r, GetSysColor(COLOR_WINDOWFRAME), Scaled(1));
        RECT area = TextArea(hwnd);
        const bool grey = (w->style & WS_DISABLED) != 0;
        const std::string shown = ShownPart(hwnd, e->firstShown, w->text.size());
        area.top = static_cast<int16_t>(r.top + (w->style & WS_BORDER ? Scaled(1) : 0));
        Label(dc, hwnd, shown, area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, grey);
        const size_t from = std::max(std::min(e->caret, e->anchor), e->firstShown);
        const size_t to = std::max(e->caret, e->anchor);
        const int line = std::min<int>(LineHeight(hwnd), r.bottom - r.top);
        const int top = (r.top + r.bottom - line) / 2;
        if (e->focus && to > from) {
            // The selection, inverted.
            RECT sel{static_cast<int16_t>(area.left + WidthOf(hwnd, e->firstShown, from)), static_cast<int16_t>(top),
                     static_cast<int16_t>(area.left + WidthOf(hwnd, e->firstShown, to)),
                     static_cast<int16_t>(top + line)};
            sel.right = std::min(sel.right, area.right);
            InvertRect(dc, &sel);
        }
        if (e->focus && e->caret >= e->firstShown) {
            int x = area.left + WidthOf(hwnd, e->firstShown, e->caret);
            Fill(dc, x, top, x + Scaled(1), top + line, GetSysColor(COLOR_WINDOWTEXT));
        }
    }
    EndPaint(hwnd, &ps);
}

void KeyDown(HWND hwnd, EditData& e, WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const size_t n = TextOf(hwnd).size();
    size_t caret = e.caret;
    switch (key) {
    case VK_LEFT: caret = caret > 0 ? caret - 1 : 0; break;
    case VK_RIGHT: caret = std::min(caret + 1, n); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = n; break;
    case VK_DELETE:
        if (ReadOnly(hwnd)) return;
        if (e.caret == e.anchor) {
            if (e.caret >= n) return;
            e.anchor = e.caret + 1;
        }
        if (ReplaceSelection(hwnd, e, "")) Changed(hwnd, e);
        return;
    default: return;
    }
    // Without Shift a selection collapses to the side the key moves to.
    if (!shift && e.caret != e.anchor && (key == VK_LEFT || key == VK_RIGHT))
        caret = key == VK_LEFT ? std::min(e.caret, e.anchor) : std::max(e.caret, e.anchor);
    Select(hwnd, e, shift ? e.anchor : caret, caret);
}

void Character(HWND hwnd, EditData& e, char c) {
    if (ReadOnly(hwnd)) return;
    if (c == '\b') {
        if (e.caret == e.anchor) {
            if (e.caret == 0) return;
            e.anchor = e.caret - 1;
        }
        if (ReplaceSelection(hwnd, e, "")) Changed(hwnd, e);
        return;
    }
    if (static_cast<unsigned char>(c) < ' ') return;
    if (ReplaceSelection(hwnd, e, std::string(1, c))) Changed(hwnd, e);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) MakeData<EditData>(hwnd);
    EditData* e = Data(hwnd);
    if (!e) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // An open drop-down list takes Enter and Escape.
        if (HWND combo = ComboOf(hwnd); combo && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETFOCUS:
        e->focus = true;
        Redraw(hwnd);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focus = false;
        e->selecting = false;
        Redraw(hwnd);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_NCDESTROY:
        if (Masked(hwnd)) Wipe(TextOf(hwnd));
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETTEXT: {
        if (Masked(hwnd)) Wipe(TextOf(hwnd));
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        if (!(e = Data(hwnd))) return r;
        std::string& text = TextOf(hwnd);
        if (text.size() > e->limit) text.resize(e->limit);
        e->caret = e->anchor = e->firstShown = 0;
        Changed(hwnd, *e);
        return r;
    }
    case WM_CHAR: Character(hwnd, *e, static_cast<char>(wParam)); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Within a combo box the box takes the keys of its list.
        if (HWND combo = ComboOf(hwnd)) {
            bool listKey = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_RETURN ||
                           wParam == VK_ESCAPE;
            if (listKey) return SendMessage(combo, message, wParam, lParam);
        }
        if (message == WM_KEYDOWN) {
            // A character the field cannot hold is refused aloud, as one past
            // its limit is.
            if (static_cast<DWORD>(lParam) & untypableKeyBit) {
                if (!ReadOnly(hwnd)) MessageBeep(0);
                return 0;
            }
            KeyDown(hwnd, *e, wParam);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        if (!(e = Data(hwnd)) || GetFocus() != hwnd) return 0;
        size_t at = PositionAt(hwnd, *e, static_cast<int16_t>(LOWORD(lParam)));
        Select(hwnd, *e, (wParam & MK_SHIFT) ? e->anchor : at, at);
        e->selecting = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->selecting && GetCapture() == hwnd)
            Select(hwnd, *e, e->anchor, PositionAt(hwnd, *e, static_cast<int16_t>(LOWORD(lParam))));
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) ReleaseCapture();
        e->selecting = false;
        return 0;
    case EM_GETSEL: return MAKELRESULT(std::min(e->caret, e->anchor), std::max(e->caret, e->anchor));
    case EM_SETSEL: {
        // As on the original: the start in the low word, the end in the high
        // word; an end of -1 (0xFFFF) means the end of the text.
        size_t n = TextOf(hwnd).size();
        size_t from = std::min<size_t>(LOWORD(lParam), n);
        size_t to = HIWORD(lParam) == 0xFFFF ? n : std::min<size_t>(HIWORD(lParam), n);
        Select(hwnd, *e, from, to);
        return 0;
    }
    case EM_REPLACESEL:
        if (ReplaceSelection(hwnd, *e, lParam ? reinterpret_cast<LPCSTR>(lParam) : "")) Changed(hwnd, *e);
        return 0;
    case EM_LIMITTEXT: e->limit = wParam ? wParam : defaultLimit; return 0;
    case EM_SETREADONLY: {
        Window* w = WindowOf(hwnd);
        if (wParam)
            w->style |= ES_READONLY;
        else
            w->style &= ~static_cast<DWORD>(ES_READONLY);
        return TRUE;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::user
