/*
 * scroll.cpp -- the moving clouds: the screen scrolls upwards without end,
 * 8 rows a step, through a strip of pictures that continue each other.
 *
 * The three frames of the frame memory form a ring, generated 2, 1, 0, 2, ...
 * Frame k - 1 ends where frame k begins, sharing one row, so every H
 * consecutive rows between them are one view of the strip and a step only
 * moves an offset. Frame 2 lies above frame 0 in memory: to continue frame 0
 * its top row becomes a copy of frame 0's bottom row, and while the strip
 * passes from frame 0 to frame 2 the screen is put together from two pieces.
 */
#include <string.h>
#include <windows.h>

#include "display/clouds.h"
#include "display/display.h"
#include "selvane.h"

#define SCROLL_ROWS 8
#define LAST_FRAME 2

/* WM_SAVER_SCROLLNEXT: the next picture, continuing the one on the screen. */
void ScrollNext(HWND hWnd)
{
    DWORD rowBytes = DisplayState.RowBytes;
    DWORD topRow;

    DisplayState.FrameIndex--;
    if (DisplayState.FrameIndex < 0)
        DisplayState.FrameIndex = LAST_FRAME;

    /* For frame 2 this is FrameStart[3]: the rows of frame 2 that come into
     * view during the wrap lie below it, and nothing at or above it is read. */
    DisplayState.ScrollPos = DisplayState.FrameStart[DisplayState.FrameIndex + 1];
    DisplayState.CurrentFrame = DisplayState.FrameStart[DisplayState.FrameIndex];

    topRow = DisplayState.CurrentFrame + (DWORD)(DisplayState.ScreenHeight - 1) * rowBytes;
    if (topRow > DisplayState.CurrentFrame)
        ClearFrames(DisplayState.CurrentFrame, topRow - 1);
    if (DisplayState.FrameIndex == LAST_FRAME)
        memmove(DisplayState.FrameBuffer + topRow, DisplayState.FrameBuffer + DisplayState.FrameStart[0], rowBytes);

    /* Continue mode keeps the top row and fills the rest, invalidating
     * nothing: the screen changes only as the scroll moves. */
    DrawCloudPicture(hWnd, 0, 0, (int16_t)(DisplayState.ScreenWidth - 1), (int16_t)(DisplayState.ScreenHeight - 1),
                     0);
    if (DisplayState.StopFlag)
        return;

    DisplayState.RowsLeft = DisplayState.ScreenHeight;
    PostMessage(hWnd, WM_SAVER_SCROLLSTEP, 0, 0);
}

/* WM_SAVER_SCROLLSTEP: the screen one step further down the strip. */
void ScrollStep(HWND hWnd)
{
    DWORD rowBytes = DisplayState.RowBytes;
    DWORD rowsToGo;
    int16_t moved;
    HDC hdc;

    PumpMessages();
    if (DisplayState.StopFlag)
        return;

    rowsToGo = (DisplayState.ScrollPos - DisplayState.CurrentFrame) / rowBytes;
    moved = (int16_t)(rowsToGo < SCROLL_ROWS ? rowsToGo : SCROLL_ROWS);
    DisplayState.ScrollPos -= (DWORD)moved * rowBytes;

    hdc = GetDC(hWnd);
    SelectPalette(hdc, DisplayState.PaletteHandle, FALSE);
    RealizePalette(hdc);

    if (DisplayState.FrameIndex != LAST_FRAME) {
        TransferRows(hdc, DisplayState.ScrollPos, 0, DisplayState.ScreenHeight);
    } else {
        /* The wrap: the bottom rows of frame 0 at the top of the screen, the
         * rows of frame 2 that have come into view below them. */
        DisplayState.RowsLeft = (int16_t)(DisplayState.RowsLeft - moved);
        TransferRows(hdc, DisplayState.FrameStart[0], 0, DisplayState.RowsLeft);
        TransferRows(hdc, DisplayState.ScrollPos, DisplayState.RowsLeft,
                     (int16_t)(DisplayState.ScreenHeight - DisplayState.RowsLeft));
    }
    ReleaseDC(hWnd, hdc);

    if (DisplayState.ScrollPos == DisplayState.CurrentFrame)
        PostMessage(hWnd, WM_SAVER_SCROLLNEXT, 0, 0);
    else
        PostMessage(hWnd, WM_SAVER_SCROLLSTEP, 0, 0);
}
