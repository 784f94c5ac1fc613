/*
 * cycle.cpp -- "Psychedelic colors": the finished picture's colours flow.
 *
 * On a display with a hardware palette the rotation is played through a
 * palette animation, which recolours the screen without touching the bitmap;
 * on other displays the colour table is rotated and the frame painted again.
 *
 * The pace belongs to the picture, not to one run of the loop: a hold longer
 * than the timer's longest interval is timed in pieces, and each piece's
 * timer message ends the loop, which the next piece starts again. The time
 * of the last step is kept here so that the steps go on at their pace.
 */
#include "colour/cycle.h"

#include <string.h>
#include <windows.h>

#include "selvane.h"

/* The tick count at the last step, or at the start of the picture's first
 * loop before its first step; PaceStarts until that first loop has begun. */
static DWORD LastStep;
static BOOL PaceStarts = TRUE;

void RotateBand(HWND hWnd)
{
    int first = DisplayState.FirstUsable;
    int moved = DisplayState.UsableCount - 1;

    if (DisplayState.HardwarePalette) {
        PALETTEENTRY *entries = DisplayState.PaletteBlock->palPalEntry;
        PALETTEENTRY kept = entries[first];
        memmove(&entries[first], &entries[first + 1], (size_t)moved * sizeof(PALETTEENTRY));
        entries[DisplayState.LastUsable] = kept;
        AnimatePalette(DisplayState.PaletteHandle, (UINT)first, DisplayState.UsableCount, &entries[first]);
    } else {
        RGBQUAD *table = DisplayState.BitmapInfo->bmiColors;
        RGBQUAD kept = table[first];
        memmove(&table[first], &table[first + 1], (size_t)moved * sizeof(RGBQUAD));
        table[DisplayState.LastUsable] = kept;
        /* The paint that this brings is dispatched by the next pump. */
        InvalidateRect(hWnd, 0, FALSE);
    }
}

void StartCyclePace(void)
{
    PaceStarts = TRUE;
}

void CycleColours(HWND hWnd)
{
    if (PaceStarts) {
        LastStep = GetTickCount();
        PaceStarts = FALSE;
    }
    for (;;) {
        PumpMessages();
        if (DisplayState.StopFlag)
            break;
        /* An unsigned difference stays right when the tick count wraps. */
        if ((DWORD)(GetTickCount() - LastStep) < SaverSettings.PsycheDelay)
            continue;
        LastStep = GetTickCount();
        RotateBand(hWnd);
    }
}
