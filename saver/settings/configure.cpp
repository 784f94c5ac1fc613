/*
 * configure.cpp -- the configuration dialog (dialog 2003).
 *
 * The dialog's controls are not wired yet: until they are, the screen saver
 * library tells the user that the settings cannot be changed here.
 */
#include <windows.h>
/* after windows.h, which it builds on */
#include <scrnsave.h>

BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)hDlg;
    (void)msg;
    (void)wParam;
    (void)lParam;
    return FALSE;
}

BOOL WINAPI RegisterSaverDialogClasses(HINSTANCE hInst)
{
    (void)hInst;
    return TRUE;
}
