/*
 * points.cpp -- what every form of the cloud generator is built on: the
 * generator's record and its stack, the points one at a time (a pixel's
 * value, a corner, an edge midpoint, a centre), the pump point, and the
 * start of a picture with the points of its frame.
 *
 * The points here are the plain rendering of the steps: GetCloudValue and
 * PutCloudValue test every point against the frame, and every random number
 * comes from rand(). The general form (clouds.cpp) works with nothing else;
 * the fast form (fast.cpp) works on the frame's bytes itself and gives the
 * same values.
 */
#include "clouds/clouds.h"

#include <crt.h>
#include <stdint.h>
#include <windows.h>

#include "clouds/forms.h"
#include "selvane.h"

CLOUDGENERATOR CloudGenerator = {
    0,        /* window */
    FALSE,    /* progressive */
    0,     0, /* regionWidth, regionHeight */
    0,        /* pumpStep */
    0,        /* scale */
    0,        /* shift */
    0,        /* displacement */
    TRUE      /* needsSeed: the first picture of the process seeds the random source */
};

REGIONSTACK RegionStack = {{0}, {0}, {0}, {0}, -1};

/* The displacement shift by the number of usable colours: the fewer the
 * colours, the smaller the displacement of an edge of a given length. */
#define SHIFT_MANY_COLOURS 18    /* more than 16 */
#define SHIFT_SIXTEEN_COLOURS 22 /* 5 .. 16 */
#define SHIFT_FOUR_COLOURS 24    /* 3 or 4 */
#define SHIFT_TWO_COLOURS 25     /* 0 .. 2 */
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

/* -------------------------------------------------------------- the points */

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

int16_t CentreValue(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    return (
        int16_t)((GetCloudValue(x0, y0) + GetCloudValue(x1, y0) + GetCloudValue(x1, y1) + GetCloudValue(x0, y1) + 2) >>
                 2);
}

/* ------------------------------------------------- the stack, the pump point */

void StackRegion(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    RegionStack.top = 0;
    RegionStack.x0[0] = x0;
    RegionStack.y0[0] = y0;
    RegionStack.x1[0] = x1;
    RegionStack.y1[0] = y1;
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

/* ------------------------------------------------------ the start of a picture */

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

void SetUpPicture(void)
{
    if (CloudGenerator.needsSeed) {
        struct _timeb now;

        CloudGenerator.needsSeed = FALSE;
        _ftime(&now);
        srand((unsigned)(now.time & 0xFFFF));
    }
    CloudGenerator.pumpStep = (int16_t)(CloudGenerator.regionWidth / 8);
    CloudGenerator.scale = (int16_t)(WORD)(SaverSettings.Granularity * 8u);
    CloudGenerator.shift = DisplacementShift(DisplayState.UsableCount);
}

void FramePoints(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t *mxOut, int16_t *myOut)
{
    int16_t mx;
    int16_t my;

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
