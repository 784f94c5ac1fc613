// What the dialog manager, the controls and the message boxes share: the
// classes of the controls, their drawing in the colours their parent gives
// them, and the notifications they send their parent.
#pragma once

#include <memory>
#include <string>

#include <windows.h>

#include "kernel/resources.h"
#include "user/state.h"

namespace platform::user {

// The class names, as templates and programs give them.
constexpr const char* dialogClassName = "#32770";
constexpr const char* buttonClassName = "BUTTON";
constexpr const char* staticClassName = "STATIC";
constexpr const char* editClassName = "EDIT";
constexpr const char* listBoxClassName = "LISTBOX";
constexpr const char* comboBoxClassName = "COMBOBOX";
constexpr const char* comboListClassName = "ComboLBox";
constexpr const char* scrollBarClassName = "SCROLLBAR";

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The frame's part of DefWindowProc (nonclient.cpp): true when it took the
// message, with its result.
bool DefFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A pop-up menu tracked until it is left (menu.cpp): the id of the item
// chosen, 0 for none. Opened by the keyboard, its first item is
// highlighted; a second press on the window's system-menu box soon after
// the first is a double click, which chooses SC_CLOSE.
struct MenuTracking {
    bool byKeyboard = false;
    ScreenRect systemBox;  // on the screen; empty when the menu is no system menu
};
UINT TrackMenu(HMENU menu, int x, int y, HWND owner, const MenuTracking& how);
// The system menu of a top-level window with one, below its box.
UINT TrackSystemMenu(HWND hwnd, bool byKeyboard);
void ResetMenus();
// The system-menu box of a window on the screen, empty when it has none (nonclient.cpp).
ScreenRect SystemBoxOnScreen(const Window& w);
// SC_MOVE, as Windows 3.1 moves a window: a dotted outline of it, inverted
// on the screen, follows the arrow keys and the mouse; Enter (by the keys:
// a press; by the mouse: the button's release) moves the window there once,
// Escape drops the outline and leaves it where it was. `byMouse`: a drag of
// the caption from the screen point (x, y).
void TrackMove(HWND hwnd, bool byMouse, int x, int y);
// What follows a key press, which a loop of its own that takes the presses
// (a menu, a move by the keys) swallows with them.
bool IsKeyReleaseOrCharacter(UINT message);

// The scroll bar control's own messages, behind SetScrollPos and its kin.
constexpr UINT sbmSetPos = 0x7F00;  // wParam: the position; lParam: redraw
constexpr UINT sbmGetPos = 0x7F01;
constexpr UINT sbmSetRange = 0x7F02;  // lParam: MAKELONG(min, max); wParam: redraw
// A button clicked as the user would click it (the dialog manager's
// mnemonics and arrow keys).
constexpr UINT bmClick = 0x7F10;

// The data of a window, as its control keeps it (null for another kind).
template <typename Data>
Data* DataOf(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w ? dynamic_cast<Data*>(w->data.get()) : nullptr;
}
template <typename Data>
Data& MakeData(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    auto data = std::make_unique<Data>();
    Data& out = *data;
    w->data = std::move(data);
    return out;
}

// WM_COMMAND to the control's parent: id in wParam, MAKELPARAM(control, code).
void Notify(HWND control, UINT code);
int ControlId(HWND control);

// Drawing in a control's context. Colours are COLORREFs; rectangles right
// and bottom exclusive.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
void Fill(HDC dc, const RECT& r, COLORREF colour);
// A frame `width` pixels thick inside r.
void Outline(HDC dc, const RECT& r, COLORREF colour, int width = 1);
// A raised edge: `light` along the top and left, `dark` along the bottom
// and right, `width` pixels deep.
void Edge(HDC dc, const RECT& r, COLORREF light, COLORREF dark, int width);
// Text in the window's font, in the context's text colour and background
// mode (as its parent's answer to WM_CTLCOLOR left them), or greyed when
// `grey`. Returns the height drawn.
int Label(HDC dc, HWND hwnd, const std::string& text, RECT r, UINT format, bool grey);
// The extent of text in a window's font (cx 0 when GDI cannot measure).
SIZE TextSize(HWND hwnd, const std::string& text);
// The height of a line in the window's font.
int LineHeight(HWND hwnd);
// Fills a control's client area with `brush`.
void EraseControl(HDC dc, HWND hwnd, HBRUSH brush);

// The colours a control paints with (colours.cpp). AskColours sends
// WM_CTLCOLOR with the context and the CTLCOLOR_* kind to the control's
// parent (a dialog's own background, CTLCOLOR_DLG, asks the dialog) and
// returns the brush of the background; the parent may set the context's
// text and background colours. Without an answer: the scheme's, which
// DefaultControlColours gives (DefWindowProc's answer). Neither brush is
// ever deleted by the control.
HBRUSH AskColours(HDC dc, HWND control, int kind);
HBRUSH DefaultControlColours(HDC dc, int kind);
// Fills r with brush (nothing when r is empty).
void FillWith(HDC dc, const RECT& r, HBRUSH brush);

// The character after the '&' of a label, upper-cased; 0 for none.
char Mnemonic(const std::string& text);

// Message boxes (message_box.cpp) and the dialog manager (dialog.cpp).
int RunModalDialog(HWND dialog, HWND owner, int resultWhenQuit);
// Creates a dialog from a template; the position is in dialog units from the
// owner's client area (the screen without an owner).
HWND CreateDialogFrom(const DialogTemplate& tmpl, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param);

}  // namespace platform::user
