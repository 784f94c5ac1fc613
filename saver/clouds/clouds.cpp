/*
 * clouds.cpp -- the cloud generator.
 *
 * Midpoint displacement on the frame at DisplayState.CurrentFrame. FillFrame
 * sets the four corners, the frame's edge midpoints and its centre, then
 * SubdivideQuadrant works each quarter depth first on RegionStack: every
 * rectangle gets its four edge midpoints (each only if still unset) and its
 * centre, and its quarters are pushed until they are too small to split.
 *
 * The generator is the saver's hot path, so it comes in two forms that give
 * the same picture to the last pixel. This file holds the general form, a
 * plain rendering of the steps with GetCloudValue and PutCloudValue, which
 * test every point against the frame and take every random number from
 * rand(). It serves the few points of FillFrame, any quadrant that reaches
 * outside the frame, and the times when the saver's tests feed the run time
 * fixed numbers. The fast form (clouds_fast.cpp) works every other quadrant.
 */
#include "clouds/clouds.h"

#include <crt.h>
#include <stdint.h>
#include <windows.h>

#include "clouds/forms.h"
#include "selvane.h"

CLOUDGENERATOR CloudGenerator = {
    0,     /* window */
    FALSE, /* progressive */
    0, 0,  /* regionWidth, regionHeight */
    0,     /* pumpStep */
    0,     /* scale */
    0,     /* shift */
    0,     /* displacement */
    TRUE   /* needsSeed: the first picture of the process seeds the random source */
};

REGIONSTACK RegionStack = { { 0 }, { 0 }, { 0 }, { 0 }, -1 };

/* The displacement shift by the number of usable colours: the fewer the
 * colours, the smaller the displacement of an edge of a given length. */
#define SHIFT_MANY_COLOURS 18   /* more than 16 */
#define SHIFT_SIXTEEN_COLOURS 22 /* 5 .. 16 */
#define SHIFT_FOUR_COLOURS 24   /* 3 or 4 */
#define SHIFT_TWO_COLOURS 25    /* 0 .. 2 */
/* A corner value is scaled down by the displacement shift less this. */
#define CORNER_SHIFT_OFFSET 11

/* ------------------------------------------------------------ pixel access */

/* Pixel (x, y) of the current frame, or 0 outside it (or without a frame). */
static BYTE _huge *CloudPixel(int16_t x, int16_t y)
{
    if (DisplayState.FrameBuffer == 0 || DisplayState.RowBytes < (DWORD)DisplayState.ScreenWidth)
        return 0;
    if (x < 0 || x >= DisplayState.ScreenWidth || y < 0 || y >= DisplayState.ScreenHeight)
        return 0;
    return DisplayState.FrameBuffer + DisplayState.CurrentFrame +
           (DWORD)(DisplayState.ScreenHeight - 1 - y) * DisplayState.RowBytes + (DWORD)x;
}

int16_t GetCloudValue(int16_t x, int16_t y)
{
    BYTE _huge *pixel = CloudPixel(x, y);

    if (pixel == 0)
        return 0;
    return (int16_t)(*pixel - DisplayState.FirstUsable);
}

void PutCloudValue(int16_t x, int16_t y, int16_t v)
{
    BYTE _huge *pixel = CloudPixel(x, y);

    if (pixel != 0)
        *pixel = (BYTE)(v + DisplayState.FirstUsable);
}

/* --------------------------------------------------------- the general form */

int16_t RandomCornerValue(void)
{
    WORD count = DisplayState.UsableCount;
    WORD r = (WORD)rand();
    WORD q;
    WORD p;
    WORD t;

    if (count == 0) /* never so on a running saver; guards the division */
        return 0;
    q = r / count;
    p = (WORD)(q * (count - 1)); /* never above 32767 */
    t = (WORD)(p >> (CloudGenerator.shift - CORNER_SHIFT_OFFSET));
    return (int16_t)((t + 1) % count);
}

/* The displacement of an edge midpoint: (r - RANDOM_MIDDLE) * scale * dist,
 * floored by the shift. The product keeps its low 32 bits, as the original
 * arithmetic did: wrapped or exact, a product that large clamps either way. */
static LONG Displacement(int r, DWORD dist)
{
    LONG product = (LONG)(r - RANDOM_MIDDLE) * CloudGenerator.scale;

    product = (LONG)((DWORD)product * dist);
    return product >> CloudGenerator.shift;
}

/* Clamps an edge midpoint's value into 1 .. count - 1; with one colour
 * everything is 0. */
static LONG ClampEdgeValue(LONG v)
{
    if (v < 1)
        v = 1;
    if (v >= (LONG)DisplayState.UsableCount)
        v = (LONG)DisplayState.UsableCount - 1;
    return v;
}

void DisplaceMidpoint(int16_t xa, int16_t ya, int16_t xm, int16_t ym, int16_t xb, int16_t yb)
{
    int dx = xa - xb;
    int dy = ya - yb;
    DWORD dist = (DWORD)((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
    int16_t average;

    CloudGenerator.displacement = Displacement(rand(), dist);
    average = (int16_t)((GetCloudValue(xa, ya) + GetCloudValue(xb, yb) + 1) >> 1);
    PutCloudValue(xm, ym, (int16_t)ClampEdgeValue(CloudGenerator.displacement + average));
}

/* The centre of a rectangle: the average of its four corners, neither
 * displaced nor clamped. */
static int16_t CentreValue(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    return (int16_t)((GetCloudValue(x0, y0) + GetCloudValue(x1, y0) + GetCloudValue(x1, y1) +
                      GetCloudValue(x0, y1) + 2) >> 2);
}

static void PushRegion(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    int16_t top = ++RegionStack.top;

    RegionStack.x0[top] = x0;
    RegionStack.y0[top] = y0;
    RegionStack.x1[top] = x1;
    RegionStack.y1[top] = y1;
}

/* A quarter needs splitting while it is at least two pixels apart across or
 * down; smaller ones have all their points already. */
static BOOL WorthSplitting(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    return (int16_t)(x1 - x0) >= 2 || (int16_t)(y1 - y0) >= 2;
}

static void PushQuarters(int16_t x0, int16_t y0, int16_t mx, int16_t my, int16_t x1, int16_t y1)
{
    /* Pushed bottom right first, so that they are worked top left, top
     * right, bottom left, bottom right. */
    if (WorthSplitting(mx, my, x1, y1))
        PushRegion(mx, my, x1, y1);
    if (WorthSplitting(x0, my, mx, y1))
        PushRegion(x0, my, mx, y1);
    if (WorthSplitting(mx, y0, x1, my))
        PushRegion(mx, y0, x1, my);
    if (WorthSplitting(x0, y0, mx, my))
        PushRegion(x0, y0, mx, my);
}

BOOL PumpPoint(int16_t x0, int16_t y0, int16_t mx, int16_t my)
{
    PumpMessages();
    if (DisplayState.StopFlag) {
        RegionStack.top = -1;
        return FALSE;
    }
    if (CloudGenerator.progressive)
        InvalidateInclusive(x0, y0, mx, my);
    return TRUE;
}

static void SubdivideGeneral(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    RegionStack.top = -1;
    PushRegion(x0, y0, x1, y1);
    while (RegionStack.top >= 0) {
        int16_t top = RegionStack.top--;
        int16_t mx;
        int16_t my;

        x0 = RegionStack.x0[top];
        y0 = RegionStack.y0[top];
        x1 = RegionStack.x1[top];
        y1 = RegionStack.y1[top];
        mx = (int16_t)(x0 + x1) >> 1;
        my = (int16_t)(y0 + y1) >> 1;

        if (GetCloudValue(mx, y0) == 0)
            DisplaceMidpoint(x0, y0, mx, y0, x1, y0);
        if (GetCloudValue(x1, my) == 0)
            DisplaceMidpoint(x1, y0, x1, my, x1, y1);
        if (GetCloudValue(mx, y1) == 0)
            DisplaceMidpoint(x0, y1, mx, y1, x1, y1);
        if (GetCloudValue(x0, my) == 0)
            DisplaceMidpoint(x0, y0, x0, my, x0, y1);
        if (GetCloudValue(mx, my) == 0)
            PutCloudValue(mx, my, CentreValue(x0, y0, x1, y1));

        PushQuarters(x0, y0, mx, my, x1, y1);
        if ((int16_t)(mx - x0) == CloudGenerator.pumpStep && !PumpPoint(x0, y0, mx, my))
            return;
    }
}

/* ------------------------------------------------------- the generator's steps */

void SubdivideQuadrant(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    if (FastFormFits(x0, y0, x1, y1))
        SubdivideInFrame(x0, y0, x1, y1);
    else
        SubdivideGeneral(x0, y0, x1, y1);
}

void InvalidateInclusive(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    RECT rect;

    rect.left = x0;
    rect.top = y0;
    rect.right = (int16_t)(x1 + 1);
    rect.bottom = (int16_t)(y1 + 1);
    InvalidateRect(CloudGenerator.window, &rect, FALSE);
}

static WORD DisplacementShift(WORD count)
{
    if (count > 16)
        return SHIFT_MANY_COLOURS;
    if (count >= 5)
        return SHIFT_SIXTEEN_COLOURS;
    if (count >= 3)
        return SHIFT_FOUR_COLOURS;
    return SHIFT_TWO_COLOURS;
}

BOOL FrameFits(void)
{
    DWORD end;

    if (DisplayState.FrameBuffer == 0 || DisplayState.ScreenWidth <= 0 || DisplayState.ScreenHeight <= 0)
        return FALSE;
    if (DisplayState.RowBytes < (DWORD)DisplayState.ScreenWidth)
        return FALSE;
    if (DisplayState.FrameBufferHandle == 0) /* memory the caller holds itself */
        return TRUE;
    end = DisplayState.CurrentFrame + (DWORD)(DisplayState.ScreenHeight - 1) * DisplayState.RowBytes +
          (DWORD)DisplayState.ScreenWidth;
    return end >= DisplayState.CurrentFrame && end <= GlobalSize(DisplayState.FrameBufferHandle);
}

void FramePoints(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t *mxOut, int16_t *myOut)
{
    int16_t mx;
    int16_t my;

    if (CloudGenerator.needsSeed) {
        struct _timeb now;

        CloudGenerator.needsSeed = FALSE;
        _ftime(&now);
        srand((unsigned)(now.time & 0xFFFF));
    }
    CloudGenerator.pumpStep = (int16_t)(CloudGenerator.regionWidth / 8);
    CloudGenerator.scale = (int16_t)(WORD)(SaverSettings.Granularity * 8u);
    CloudGenerator.shift = DisplacementShift(DisplayState.UsableCount);
    PrepareFastForm(left, top, right, bottom);

    if (CloudGenerator.progressive) {
        PutCloudValue(left, top, RandomCornerValue());
        PutCloudValue(right, top, RandomCornerValue());
    }
    PutCloudValue(right, bottom, RandomCornerValue());
    PutCloudValue(left, bottom, RandomCornerValue());

    mx = (int16_t)(left + right) >> 1;
    my = (int16_t)(top + bottom) >> 1;
    /* In continue mode the top row, and so its midpoint, carries over. */
    if (GetCloudValue(mx, top) == 0)
        DisplaceMidpoint(left, top, mx, top, right, top);
    DisplaceMidpoint(right, top, right, my, right, bottom);
    DisplaceMidpoint(left, bottom, mx, bottom, right, bottom);
    DisplaceMidpoint(left, top, left, my, left, bottom);
    PutCloudValue(mx, my, CentreValue(left, top, right, bottom));
    *mxOut = mx;
    *myOut = my;
}

void FillFrame(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    int16_t mx;
    int16_t my;

    FramePoints(left, top, right, bottom, &mx, &my);

    /* FillFrame never looks at StopFlag: after a stop each quadrant still
     * begins and ends at its own first pump point. */
    SubdivideQuadrant(left, top, mx, my);
    if (CloudGenerator.progressive)
        InvalidateInclusive(left, top, mx, my);
    SubdivideQuadrant(mx, top, right, my);
    if (CloudGenerator.progressive)
        InvalidateInclusive(mx, top, right, my);
    SubdivideQuadrant(left, my, mx, bottom);
    if (CloudGenerator.progressive)
        InvalidateInclusive(left, my, mx, bottom);
    SubdivideQuadrant(mx, my, right, bottom);
    if (CloudGenerator.progressive)
        InvalidateInclusive(mx, my, right, bottom);
}

/* Coordinates whose sums fit 16 bits, so that midpoints lie between. */
static BOOL RegionFits(int16_t low, int16_t high)
{
    return -MAX_CLOUD_SIDE <= low && low <= high && high < MAX_CLOUD_SIDE;
}

BOOL StartPicture(HWND hWnd, int16_t left, int16_t top, int16_t right, int16_t bottom, BOOL progressive)
{
    if (!FrameFits() || !RegionFits(left, right) || !RegionFits(top, bottom))
        return FALSE;

    CloudGenerator.window = hWnd;
    CloudGenerator.progressive = progressive;
    CloudGenerator.regionWidth = (int16_t)(right - left + 1);
    CloudGenerator.regionHeight = (int16_t)(bottom - top + 1);
    return TRUE;
}

void DrawCloudPicture(HWND hWnd, int16_t left, int16_t top, int16_t right, int16_t bottom, BOOL progressive)
{
    /* A picture begun in slices is given up: this one draws in its place. */
    ForgetSlicedPicture();
    if (!StartPicture(hWnd, left, top, right, bottom, progressive))
        return;
    FillFrame(left, top, right, bottom);
    /* The last quadrant waits for this pump to be painted. */
    if (progressive)
        PumpMessages();
}
