// Pop-up menus, drawn as Windows 3.1 draws them: a white box with a black
// frame, one item a line, the item under the pointer or chosen by the keys
// on the highlight colour, a key that chooses an item at its right. A menu
// is tracked in a loop of its own until an item is chosen or the menu is
// left: the mouse (press and release on an item, or click it), Up and
// Down, Enter, an item's underlined letter, Escape or a click elsewhere.
// The system menu of a window is such a menu: Move and Close.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "user/controls.h"

namespace platform::user {

namespace {

constexpr const char* menuClassName = "#32768";
constexpr int itemHeight = 18;  // at scale 1
constexpr int sidePadding = 8;  // before an item's text and after its key
constexpr int keyGap = 24;      // between an item's text and its key
constexpr int separatorHeight = 8;
constexpr int leastWidth = 120;
// Two presses on the system-menu box this close in time are a double click.
constexpr uint32_t doubleClickMs = 500;

struct Item {
    std::string text;  // before a tab: the item; after it: its key
    UINT id = 0;
    UINT flags = 0;
    bool separator() const { return (flags & MF_SEPARATOR) != 0; }
    bool enabled() const { return !(flags & (MF_GRAYED | MF_DISABLED)) && !separator(); }
    std::string label() const { return text.substr(0, text.find('\t')); }
    std::string key() const {
        size_t tab = text.find('\t');
        return tab == std::string::npos ? std::string() : text.substr(tab + 1);
    }
};

struct Menu {
    std::vector<Item> items;
};

struct Menus {
    std::map<HMENU, Menu> menus;
    HMENU next = 1;
};

Menus& TheMenus() {
    static Menus menus;
    return menus;
}

Menu* MenuOf(HMENU handle) {
    auto it = TheMenus().menus.find(handle);
    return it == TheMenus().menus.end() ? nullptr : &it->second;
}

// The window that shows a menu while it is tracked.
struct MenuWindow : WindowData {
    const Menu* menu = nullptr;
    int hot = -1;  // the highlighted item, -1 none
};

int ItemTop(const Menu& menu, int index) {
    int top = 0;
    for (int i = 0; i < index; ++i) top += Scaled(menu.items[i].separator() ? separatorHeight : itemHeight);
    return top;
}

int ItemBottom(const Menu& menu, int index) {
    return ItemTop(menu, index) + Scaled(menu.items[index].separator() ? separatorHeight : itemHeight);
}

SIZE MenuSize(HWND measure, const Menu& menu) {
    int labels = 0, keys = 0;
    for (const Item& item : menu.items) {
        labels = std::max<int>(labels, TextSize(measure, item.label()).cx);
        keys = std::max<int>(keys, TextSize(measure, item.key()).cx);
    }
    const int width = std::max(Scaled(leastWidth),
                               labels + (keys ? Scaled(keyGap) + keys : 0) + 2 * Scaled(sidePadding));
    const int height = menu.items.empty() ? Scaled(itemHeight) : ItemTop(menu, static_cast<int>(menu.items.size()));
    // The frame, one line each side.
    return SIZE{static_cast<int16_t>(width + 2), static_cast<int16_t>(height + 2)};
}

void PaintMenu(HWND hwnd, const MenuWindow& data) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    Fill(dc, r, GetSysColor(COLOR_MENU));
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    const Menu& menu = *data.menu;
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        const Item& item = menu.items[i];
        const int top = ItemTop(menu, i), bottom = ItemBottom(menu, i);
        if (item.separator()) {
            const int middle = (top + bottom) / 2;
            Fill(dc, r.left, middle, r.right, middle + ScreenScale(), GetSysColor(COLOR_MENUTEXT));
            continue;
        }
        const bool hot = i == data.hot;
        if (hot) Fill(dc, r.left, top, r.right, bottom, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(!item.enabled() ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        RECT text{static_cast<int16_t>(r.left + Scaled(sidePadding)), static_cast<int16_t>(top),
                  static_cast<int16_t>(r.right - Scaled(sidePadding)), static_cast<int16_t>(bottom)};
        const std::string label = item.label(), key = item.key();
        DrawText(dc, label.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (!key.empty()) DrawText(dc, key.c_str(), -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (old) SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// The item at a point of the screen, -1 outside the menu or on a separator.
int ItemAt(HWND hwnd, const Menu& menu, int x, int y) {
    Window* w = WindowOf(hwnd);
    if (!w) return -1;
    const ScreenRect client = ClientOnScreen(*w);
    if (!client.contains(x, y)) return -1;
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i)
        if (y - client.top < ItemBottom(menu, i)) return menu.items[i].separator() ? -1 : i;
    return -1;
}

// The item whose underlined letter is `letter`, -1 none.
int ItemOfMnemonic(const Menu& menu, char letter) {
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        const std::string label = menu.items[i].label();
        size_t amp = label.find('&');
        if (amp != std::string::npos && amp + 1 < label.size() &&
            std::toupper(static_cast<unsigned char>(label[amp + 1])) ==
                std::toupper(static_cast<unsigned char>(letter)))
            return i;
    }
    return -1;
}

// The next item from `from` in the direction `step` that is no separator.
int NextItem(const Menu& menu, int from, int step) {
    const int count = static_cast<int>(menu.items.size());
    if (count == 0) return -1;
    int i = from;
    for (int tries = 0; tries < count; ++tries) {
        i = i < 0 ? (step > 0 ? 0 : count - 1) : (i + step + count) % count;
        if (!menu.items[i].separator()) return i;
    }
    return -1;
}

void SetHot(HWND hwnd, MenuWindow& data, int hot) {
    if (hot == data.hot) return;
    data.hot = hot;
    InvalidateRect(hwnd, nullptr, FALSE);
}

bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCRBUTTONUP) || message == WM_NCLBUTTONDBLCLK;
}

bool IsPress(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN;
}

bool IsRelease(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP || message == WM_NCLBUTTONUP ||
           message == WM_NCRBUTTONUP;
}

}  // namespace

bool IsKeyReleaseOrCharacter(UINT message) {
    return message == WM_KEYUP || message == WM_SYSKEYUP || message == WM_CHAR || message == WM_SYSCHAR;
}

LRESULT CALLBACK MenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MenuWindow* data = DataOf<MenuWindow>(hwnd);
    switch (message) {
    case WM_PAINT:
        if (data && data->menu) {
            PaintMenu(hwnd, *data);
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

UINT TrackMenu(HMENU handle, int x, int y, HWND owner, const MenuTracking& how) {
    const Menu* found = MenuOf(handle);
    if (!found || found->items.empty()) return 0;
    // The loop works on a copy: the menu may be changed or destroyed meanwhile.
    const Menu menu = *found;
    const SIZE size = MenuSize(owner, menu);
    // Within the screen, where it can be.
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    x = std::max(0, std::min(x, screenW - size.cx));
    y = std::max(0, std::min(y, screenH - size.cy));
    HWND shown = CreateWindowEx(WS_EX_TOPMOST, menuClassName, "", WS_POPUP | WS_BORDER, x, y, size.cx, size.cy, owner,
                                0, 0, nullptr);
    if (!shown) return 0;
    MenuWindow& data = MakeData<MenuWindow>(shown);
    data.menu = &menu;
    if (how.byKeyboard) data.hot = NextItem(menu, -1, 1);
    ShowWindow(shown, SW_SHOWNA);
    UpdateWindow(shown);

    const uint32_t opened = GetTickCount();
    // The press that opened the menu is still down: its release keeps it open.
    bool openingPress = !how.byKeyboard;
    UINT chosen = 0;
    MSG msg;
    for (bool tracking = true; tracking;) {
        MenuWindow* d = DataOf<MenuWindow>(shown);
        if (!d || !WindowOf(owner)) break;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The program quits: the menu goes, and the loop outside hears it too.
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        if (IsMouseMessage(msg.message)) {
            const int px = msg.pt.x, py = msg.pt.y;
            const int item = ItemAt(shown, menu, px, py);
            if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
                if (item >= 0) SetHot(shown, *d, item);
            } else if (IsPress(msg.message)) {
                openingPress = false;
                if (item >= 0) {
                    SetHot(shown, *d, item);
                } else if (how.systemBox.contains(px, py)) {
                    // The box again: soon after the press that opened the
                    // menu it is a double click, which closes the window;
                    // later it closes the menu.
                    if (!how.byKeyboard && GetTickCount() - opened <= doubleClickMs) chosen = SC_CLOSE;
                    tracking = false;
                } else {
                    tracking = false;
                }
            } else if (IsRelease(msg.message)) {
                if (item >= 0 && menu.items[item].enabled()) {
                    chosen = menu.items[item].id;
                    tracking = false;
                } else if (!openingPress && item < 0 && !how.systemBox.contains(px, py)) {
                    tracking = false;
                }
                openingPress = false;
            }
            continue;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            switch (msg.wParam) {
            case VK_UP: SetHot(shown, *d, NextItem(menu, d->hot, -1)); break;
            case VK_DOWN: SetHot(shown, *d, NextItem(menu, d->hot, 1)); break;
            case VK_RETURN:
                if (d->hot >= 0 && menu.items[d->hot].enabled()) chosen = menu.items[d->hot].id;
                if (d->hot < 0 || menu.items[d->hot].enabled()) tracking = false;
                break;
            case VK_ESCAPE:
            case VK_MENU: tracking = false; break;
            default:
                if (msg.wParam >= '0' && msg.wParam <= 'Z') {
                    const int item = ItemOfMnemonic(menu, static_cast<char>(msg.wParam));
                    if (item >= 0 && menu.items[item].enabled()) {
                        chosen = menu.items[item].id;
                        tracking = false;
                    } else {
                        MessageBeep(0);
                    }
                }
                break;
            }
            continue;
        }
        // The keys' releases and characters are the menu's; everything else
        // (painting, timers, the program's own messages) goes on.
        if (IsKeyReleaseOrCharacter(msg.message)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (WindowOf(shown)) DestroyWindow(shown);
    return chosen;
}

// The system menu of a window: Move, and Close with its key.
UINT TrackSystemMenu(HWND hwnd, bool byKeyboard) {
    Window* w = WindowOf(hwnd);
    if (!w || (w->style & WS_CHILD) || !(w->style & WS_SYSMENU)) return 0;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    MenuTracking how;
    how.byKeyboard = byKeyboard;
    how.systemBox = SystemBoxOnScreen(*w);
    const UINT chosen = TrackMenu(menu, how.systemBox.left, how.systemBox.bottom + Scaled(1), hwnd, how);
    DestroyMenu(menu);
    return chosen;
}

void ResetMenus() { TheMenus() = Menus{}; }

}  // namespace platform::user

using namespace platform::user;

extern "C" {

HMENU WINAPI CreatePopupMenu(void) {
    Menus& m = TheMenus();
    // Handles go round, past those in use.
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        HMENU handle = m.next++;
        if (m.next == 0) m.next = 1;
        if (handle != 0 && !m.menus.count(handle)) {
            m.menus[handle] = Menu{};
            return handle;
        }
    }
    return 0;
}

BOOL WINAPI AppendMenu(HMENU hMenu, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem) {
    Menu* menu = MenuOf(hMenu);
    if (!menu) return FALSE;
    Item item;
    item.flags = uFlags;
    item.id = uIDNewItem;
    if (!(uFlags & MF_SEPARATOR) && lpNewItem) item.text = lpNewItem;
    menu->items.push_back(item);
    return TRUE;
}

BOOL WINAPI DestroyMenu(HMENU hMenu) { return TheMenus().menus.erase(hMenu) ? TRUE : FALSE; }

}  // extern "C"
