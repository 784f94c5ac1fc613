// Modal dialogs. The dialog manager (templates, controls, the modal loop)
// joins here; until it does, a dialog cannot be shown and DialogBox says so
// with -1, which callers already handle as "could not be shown".
#include <windows.h>

extern "C" {

int WINAPI DialogBox(HINSTANCE, LPCSTR, HWND, DLGPROC) { return -1; }

void WINAPI EndDialog(HWND, int) {}

}  // extern "C"
