/*
 * selvane.h -- what the saver's modules share: the records that live as
 * long as the process or the window, the private messages of the display
 * cycle, and the operations that one module offers the others.
 *
 * The modules (display/, colour/, settings/) include this header and their
 * own; never each other's. Each module's own header declares the rest of
 * its functions, for its own files and for the tests.
 */
#ifndef SELVANE_H
#define SELVANE_H

#include <stdint.h>
#include <windows.h>

/* ------------------------------------------------------ private messages */

/* The steps of the display cycle, always with wParam 0 and lParam 0. */
#define WM_SAVER_DRAW 0x1D00
#define WM_SAVER_MAKEPALETTE 0x1D01
#define WM_SAVER_PICKCOLOURS 0x1D02
#define WM_SAVER_SCROLLNEXT 0x1D03
#define WM_SAVER_SCROLLSTEP 0x1D04
#define WM_SAVER_CYCLE 0x1D05
#define WM_SAVER_CLEAR 0x1D07

/* ------------------------------------------------- the saver window's state */

/* Everything the window owns from WM_CREATE to WM_DESTROY: the frame
 * memory, the bitmap header with its colour table and the logical palette
 * block (display/display.cpp). */
typedef struct tagDISPLAYSTATE {
    HINSTANCE instance;
    int16_t ScreenWidth;  /* W */
    int16_t ScreenHeight; /* H */
    RECT ClearRect;

    int16_t PaletteSize; /* N */
    int16_t FirstUsable; /* F */
    int16_t LastUsable;
    uint16_t UsableCount; /* U */
    BYTE Intensities[3];  /* red, green, blue */
    BYTE HardwarePalette;

    HLOCAL PaletteBlockHandle;
    LOGPALETTE *PaletteBlock;
    HPALETTE PaletteHandle;

    HGLOBAL FrameBufferHandle;
    BYTE _huge *FrameBuffer;
    /* A frame row in memory: W bytes padded to a multiple of 4, the row length
     * of a device-independent bitmap, so that no transfer reads past a frame. */
    DWORD RowBytes;
    DWORD FrameStart[4]; /* FrameStart[k] = k * (H - 1) * RowBytes */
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

/* ------------------------------------------------------------ the options */

/* Every option of the saver, one copy per process (settings/settings.cpp). */
typedef struct tagSAVERSETTINGS {
    WORD TimeOnScreen; /* seconds a picture stays; 0 for ever */
    WORD Granularity;  /* of the picture being drawn */
    WORD PaletteIndex; /* element of PaletteSets in use, 0 to 7 */
    BYTE RandomPalette;
    BYTE PredefPalette;
    BYTE FixedPalette;
    BYTE RandomGranularity;
    BYTE MovingClouds;
    BYTE Psychedelic;
    WORD PsycheDelay;    /* least milliseconds between two cycling steps */
    int16_t PsycheExtra; /* 0 none, 1 Pepper, 2 Confetti, 3 Terrible */
    int16_t NoBlank;
    int16_t ExcludeZero;
    BYTE PWProtected;
} SAVERSETTINGS;

extern SAVERSETTINGS SaverSettings;

#define PSYCHE_EXTRA_NONE 0
#define PSYCHE_EXTRA_PEPPER 1
#define PSYCHE_EXTRA_CONFETTI 2
#define PSYCHE_EXTRA_TERRIBLE 3

/* ------------------------------------------------------- the palette sets */

/* A colour stop is a colour reference whose red, green and blue bytes are
 * units, 0 or 1; the picture's intensities turn them into colours when the
 * palette is built (colour/colours.cpp). */
typedef DWORD COLOURSTOP;

#define MAX_STOPS 8
#define PALETTE_SET_COUNT 8
#define PREDEFINED_SET_COUNT 7 /* sets 1 to 7, which control.ini stores */

typedef struct tagPALETTESET {
    int16_t count; /* stops in use, 1 to 8 (0: set 8 before its first use) */
    COLOURSTOP stops[MAX_STOPS];
} PALETTESET;

extern PALETTESET PaletteSets[PALETTE_SET_COUNT];

/* ------------------------------------- what the modules offer each other */

/* display/display.cpp. The pump of long steps: dispatches waiting messages,
 * but leaves WM_CLOSE, WM_TIMER and the quit message first in the queue and
 * raises StopFlag. */
void PumpMessages(void);

/* clouds/clouds.cpp: the cloud generator, on the frame at
 * DisplayState.CurrentFrame (clouds/clouds.h says more). */
void DrawCloudPicture(HWND hWnd, int16_t left, int16_t top, int16_t right, int16_t bottom, BOOL progressive);

/* colour/palette.cpp: the palette sized to the display, the colours chosen
 * for each picture, and the bitmap's colour table. */
#define FULL_INTENSITY 255
int16_t QueryPaletteSize(HWND hWnd);
BYTE QueryHardwarePalette(HWND hWnd);
/* F, LastUsable and U from N. */
void SetUsableBand(int16_t paletteSize);
/* WM_SAVER_PICKCOLOURS: granularity, set and intensities of the next picture. */
void PickColours(void);
/* WM_SAVER_MAKEPALETTE: the platform palette rebuilt; FALSE when it can't be made. */
BOOL MakePalette(void);
void SetUpColourTable(void);
void CopyColoursToTable(void);

/* colour/cycle.cpp. A new picture's cycling is about to begin: its first
 * step comes PsycheDelay milliseconds after its loop starts. */
void StartCyclePace(void);
/* WM_SAVER_CYCLE: rotates the band every PsycheDelay milliseconds until the
 * stop flag is raised. The pace goes on from the last step, also when the
 * loop starts again for the next piece of a long hold. */
void CycleColours(HWND hWnd);

/* colour/colours.cpp: the text form of a palette set. */
/* Replaces the set by the colours the text names; leaves it alone when the text holds no word. */
void ParsePaletteText(LPCSTR text, PALETTESET *set);
/* Writes the set's eight names joined by single spaces into text (size bytes). */
void FormatPaletteText(const PALETTESET *set, LPSTR text, int size);

/* settings/settings.cpp. Fills the library's text buffers from the string
 * table, reads the settings, and writes the whole section on the first run. */
void LoadSettings(void);

#endif /* SELVANE_H */
