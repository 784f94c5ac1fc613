/*
 * display.h -- the saver window and its display cycle.
 *
 * The saver drives itself by posting private messages to its own window, one
 * step of the display cycle per message. DisplayState (selvane.h) holds
 * everything the window owns from WM_CREATE to WM_DESTROY.
 */
#ifndef SELVANE_DISPLAY_H
#define SELVANE_DISPLAY_H

#include <stdint.h>
#include <windows.h>

#include "selvane.h"

#define PICTURE_TIMER 200

#define WARNING_TEXT_SIZE 500
#define BITMAPINFO_SIZE 1064 /* the 40-byte header and 256 four-byte colours */

/* A beep and a modal box with the exclamation icon, captioned SectionName. */
void ShowWarning(LPCSTR text);
/* ShowWarning with a text of the string table. */
void ShowWarningString(UINT id);
/* Sets every byte of the frame memory from `from` to `to`, both included, to F. */
void ClearFrames(DWORD from, DWORD to);

/* Shows n scan lines of the frame memory from byte offset `offset` in the
 * screen rows y to y + n - 1; the scan line at the offset lands in row y + n - 1. */
void TransferRows(HDC hdc, DWORD offset, int16_t y, int16_t n);

/* The moving clouds' two steps (scroll.cpp). */
void ScrollNext(HWND hWnd);
void ScrollStep(HWND hWnd);

/* Back to the state at process start (the saver's tests run many saver
 * lives in one process). */
void ResetDisplayState(void);

#endif /* SELVANE_DISPLAY_H */
