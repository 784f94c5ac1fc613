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
 *
 * The picture after the next is made during the scroll, a slice at the end
 * of each step, so that no step takes long: the frame it goes to is not on
 * the screen once the first step has moved the frame before it out of view
 * (the bottom row of the frame to be made is the top row of the one before),
 * and its top row, the bottom row of the picture just made, is final. The
 * random numbers are drawn in the order of the pictures as before, since
 * nothing else draws any while the clouds move.
 */
#include <string.h>
#include <windows.h>

#include "clouds/clouds.h"
#include "display/display.h"
#include "selvane.h"

#define SCROLL_ROWS 8
#define LAST_FRAME 2
/* A picture made during a scroll is done by this share of its steps. */
#define SLICE_SHARE 2
/* A picture of more pixels than this that was not made during a scroll
 * before it (the first one the clouds scroll to) is made a slice of about
 * this many pixels a message (a slice that finishes a quarter of the frame
 * goes on into the next: up to twice as many), so that no step keeps the
 * display waiting for long: on a wall of monitors a whole picture takes
 * two refreshes. */
#define STEP_PIXELS 2000000L

/* The frame whose picture is being made ahead, NO_FRAME before the first
 * step of a scroll, NOT_AHEAD when the picture cannot be made in slices. */
#define NO_FRAME (-1)
#define NOT_AHEAD (-2)
static int16_t FrameAhead = NO_FRAME;
static LONG SliceBudget;
/* WM_SAVER_SCROLLNEXT makes its picture over several messages. */
static BOOL MakingNext;

static int16_t FrameAfter(int16_t index)
{
    return (int16_t)(index == 0 ? LAST_FRAME : index - 1);
}

/* Clears every row of frame `index` but its top row, which for frame 2 is
 * made a copy of frame 0's bottom row: the next picture continues the one
 * before it. */
static void PrepareFrame(int16_t index)
{
    DWORD rowBytes = DisplayState.RowBytes;
    DWORD start = DisplayState.FrameStart[index];
    DWORD topRow = start + (DWORD)(DisplayState.ScreenHeight - 1) * rowBytes;

    if (topRow > start)
        ClearFrames(start, topRow - 1);
    if (index == LAST_FRAME)
        memmove(DisplayState.FrameBuffer + topRow, DisplayState.FrameBuffer + DisplayState.FrameStart[0], rowBytes);
}

/* The end of a scroll step: a slice of the picture after the one on its
 * way in. The generator works on the frame at CurrentFrame, which is the
 * picture on its way in for everyone else. */
static void MakeAhead(HWND hWnd)
{
    DWORD shown = DisplayState.CurrentFrame;
    int16_t next = FrameAfter(DisplayState.FrameIndex);

    if (FrameAhead >= 0 && !SlicedPictureBegun())
        FrameAhead = NOT_AHEAD; /* given up by a picture drawn meanwhile */
    if (FrameAhead == NOT_AHEAD || (FrameAhead >= 0 && !SlicedPictureUnderWay()))
        return;
    DisplayState.CurrentFrame = DisplayState.FrameStart[next];
    if (FrameAhead == NO_FRAME) {
        LONG steps = (DisplayState.ScreenHeight - 1) / SCROLL_ROWS / SLICE_SHARE;

        PrepareFrame(next);
        FrameAhead = BeginSlicedPicture(hWnd) ? next : NOT_AHEAD;
        SliceBudget = (LONG)DisplayState.ScreenWidth * DisplayState.ScreenHeight / (steps > 0 ? steps : 1);
        if (SliceBudget == 0)
            SliceBudget = 1;
    } else {
        ContinueSlicedPicture(SliceBudget);
    }
    DisplayState.CurrentFrame = shown;
}

/* A large picture made a slice a message: FALSE while it is not finished,
 * and the next slice is posted. */
static BOOL MakeNextSlice(HWND hWnd)
{
    if (ContinueSlicedPicture(STEP_PIXELS))
        return TRUE;
    PostMessage(hWnd, WM_SAVER_SCROLLNEXT, 0, 0);
    return FALSE;
}

/* WM_SAVER_SCROLLNEXT: the next picture, continuing the one on the screen. */
void ScrollNext(HWND hWnd)
{
    if (MakingNext && SlicedPictureBegun()) {
        /* The next slice, after the messages that came meanwhile. */
        PumpMessages();
        if (DisplayState.StopFlag || !MakeNextSlice(hWnd))
            return;
    } else {
        DisplayState.FrameIndex = FrameAfter(DisplayState.FrameIndex);

        /* For frame 2 this is FrameStart[3]: the rows of frame 2 that come
         * into view during the wrap lie below it, and nothing at or above
         * it is read. */
        DisplayState.ScrollPos = DisplayState.FrameStart[DisplayState.FrameIndex + 1];
        DisplayState.CurrentFrame = DisplayState.FrameStart[DisplayState.FrameIndex];

        if (FrameAhead == DisplayState.FrameIndex && SlicedPictureBegun()) {
            /* Made during the scroll before; what is left of it, now. */
            ContinueSlicedPicture(0);
        } else {
            PrepareFrame(DisplayState.FrameIndex);
            FrameAhead = NO_FRAME;
            MakingNext =
                (LONG)DisplayState.ScreenWidth * DisplayState.ScreenHeight > STEP_PIXELS && BeginSlicedPicture(hWnd);
            if (MakingNext && !MakeNextSlice(hWnd))
                return;
            /* Continue mode keeps the top row and fills the rest,
             * invalidating nothing: the screen changes only as the scroll
             * moves. */
            if (!MakingNext)
                DrawCloudPicture(hWnd, 0, 0, (int16_t)(DisplayState.ScreenWidth - 1),
                                 (int16_t)(DisplayState.ScreenHeight - 1), 0);
        }
    }
    MakingNext = FALSE;
    FrameAhead = NO_FRAME;
    ForgetSlicedPicture();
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
    MakeAhead(hWnd);

    if (DisplayState.ScrollPos == DisplayState.CurrentFrame)
        PostMessage(hWnd, WM_SAVER_SCROLLNEXT, 0, 0);
    else
        PostMessage(hWnd, WM_SAVER_SCROLLSTEP, 0, 0);
}
