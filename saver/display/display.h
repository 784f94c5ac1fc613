/*
 * display.h -- the saver window and its display cycle.
 *
 * The saver drives itself by posting private messages to its own window, one
 * step of the display cycle per message. DisplayState holds everything the
 * window owns from WM_CREATE to WM_DESTROY: the frame memory, the bitmap
 * header with its colour table and the logical palette block.
 */
#ifndef SELVANE_DISPLAY_H
#define SELVANE_DISPLAY_H

#include <windows.h>

/* Private messages of the display cycle, always with wParam 0, lParam 0. */
#define WM_SAVER_DRAW 0x1D00
#define WM_SAVER_MAKEPALETTE 0x1D01
#define WM_SAVER_PICKCOLOURS 0x1D02
#define WM_SAVER_SCROLLNEXT 0x1D03
#define WM_SAVER_SCROLLSTEP 0x1D04
#define WM_SAVER_CYCLE 0x1D05
#define WM_SAVER_CLEAR 0x1D07

#define PICTURE_TIMER 200

/* Warning strings of the saver's string table. */
#define IDS_NO_PALETTE_MEMORY 2818
#define IDS_CREATEPALETTE_FAILED 2819
#define IDS_NO_DEVICE_PALETTE 2820
#define IDS_NO_MOVING_CLOUDS_MEMORY 2821
#define IDS_NOT_ENOUGH_MEMORY 2822
#define IDS_NO_BITMAP_MEMORY 2823

#define WARNING_TEXT_SIZE 500
#define BITMAPINFO_SIZE 1064  /* the 40-byte header and 256 four-byte colours */

typedef struct tagDISPLAYSTATE {
    HINSTANCE instance;
    int16_t ScreenWidth;   /* W */
    int16_t ScreenHeight;  /* H */
    RECT ClearRect;

    int16_t PaletteSize;   /* N */
    int16_t FirstUsable;   /* F */
    int16_t LastUsable;
    uint16_t UsableCount;  /* U */
    BYTE Intensities[3];   /* red, green, blue */
    BYTE HardwarePalette;

    HLOCAL PaletteBlockHandle;
    LOGPALETTE *PaletteBlock;
    HPALETTE PaletteHandle;

    HGLOBAL FrameBufferHandle;
    BYTE _huge *FrameBuffer;
    /* A frame row in memory: W bytes padded to a multiple of 4, the row length
     * of a device-independent bitmap, so that no transfer reads past a frame. */
    DWORD RowBytes;
    DWORD FrameStart[4];   /* FrameStart[k] = k * (H - 1) * RowBytes */
    int16_t FrameIndex;
    DWORD CurrentFrame;

    HGLOBAL BitmapInfoHandle;
    BITMAPINFO *BitmapInfo;

    UINT TimerArmed;
    /* Seconds of the hold still to come beyond the timer now armed: the timer
     * takes at most 65 seconds at a time. */
    DWORD HoldLeft;
    BOOL StopFlag;
    BOOL SkipPaint;

    /* The moving clouds */
    DWORD ScrollPos;
    int16_t RowsLeft;
} DISPLAYSTATE;

extern DISPLAYSTATE DisplayState;

/* The pump of long steps: dispatches waiting messages, but leaves WM_CLOSE,
 * WM_TIMER and the quit message first in the queue and raises StopFlag. */
void PumpMessages(void);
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
