/*
 * scrnsave.h -- the screen saver library.
 *
 * The library owns the process entry of a screen saver: it reads the command
 * line ("/s" runs the saver, "/c" configures it, "/a" changes its
 * password), makes sure only one copy
 * runs, registers the class "WindowsScreenSaverClass" for SCREENSAVERPROC and
 * creates the full-screen topmost window, and ends the saver on input.
 *
 * A saver supplies SCREENSAVERPROC, SCREENSAVERCONFIGUREDIALOG and
 * RegisterSaverDialogClasses, string 1007 (its section name), dialog 2003 and
 * the strings 1000 to 1009 that its settings code loads into the buffers
 * below.
 */
#ifndef SELVANE_SCRNSAVE_H
#define SELVANE_SCRNSAVE_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* String and dialog identifiers of a saver's resources. */
#define IDS_PASSWORD_FLAG_KEY 1000 /* "PWProtected" */
#define IDS_INI_FILE_NAME 1001     /* "control.ini" */
#define IDS_PASSWORD_SECTION 1002  /* "ScreenSaver" */
#define IDS_PASSWORD_KEY 1003      /* "Password" */
#define IDS_PASSWORD_MISMATCH 1004
#define IDS_PASSWORD_CAPTION 1005 /* "Change Password" */
#define IDS_PASSWORD_WRONG 1006
#define IDS_SECTION_NAME 1007 /* the saver's section in control.ini */
#define IDS_HELP_NO_MEMORY 1008
#define IDS_HELP_FILE 1009 /* "control.hlp" */
#define DLG_SCRNSAVECONFIGURE 2003

/* The library's own dialogs, which the saver's resources carry: the
 * password prompt and the change of password ("/a"). 2002 is reserved. */
#define DLG_ENTERPASSWORD 2000
#define DLG_CHANGEPASSWORD 2001
#define DLG_PASSWORD_RESERVED 2002
/* Their fields. */
#define IDC_PASSWORD 2100
#define IDC_OLD_PASSWORD 2101
#define IDC_NEW_PASSWORD 2102
#define IDC_RETYPE_PASSWORD 2103
#define IDC_OLD_PASSWORD_LABEL 2104

/* Capacities of the library's text buffers, terminator included. */
#define SECTION_NAME_SIZE 40
#define PASSWORD_FLAG_KEY_SIZE 22
#define INI_FILE_NAME_SIZE 13
#define PASSWORD_SECTION_SIZE 22
#define PASSWORD_KEY_SIZE 16
#define PASSWORD_MISMATCH_SIZE 255
#define PASSWORD_CAPTION_SIZE 30
#define PASSWORD_WRONG_SIZE 255
#define HELP_FILE_SIZE 13
#define HELP_NO_MEMORY_SIZE 255

extern HINSTANCE hMainInstance;
extern HWND hMainWindow;
extern char SectionName[SECTION_NAME_SIZE];
extern char PasswordFlagKey[PASSWORD_FLAG_KEY_SIZE];
extern char IniFileName[INI_FILE_NAME_SIZE];
extern char PasswordSection[PASSWORD_SECTION_SIZE];
extern char PasswordKey[PASSWORD_KEY_SIZE];
extern char PasswordMismatchText[PASSWORD_MISMATCH_SIZE];
extern char PasswordCaption[PASSWORD_CAPTION_SIZE];
extern char PasswordWrongText[PASSWORD_WRONG_SIZE];
extern char HelpFileName[HELP_FILE_SIZE];
extern char HelpNoMemoryText[HELP_NO_MEMORY_SIZE];

/* Supplied by the saver. */
LRESULT CALLBACK SCREENSAVERPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI RegisterSaverDialogClasses(HINSTANCE hInst);

/* The library's default handling of the saver window's messages. */
LRESULT WINAPI SaverDefaultProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

#endif /* SELVANE_SCRNSAVE_H */
