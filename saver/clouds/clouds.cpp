/*
 * clouds.cpp -- the cloud generator's entry, DrawCloudPicture, and its
 * general form.
 *
 * Midpoint displacement on the frame at DisplayState.CurrentFrame. FillFrame
 * sets the four corners, the frame's edge midpoints and its centre, then
 * SubdivideQuadrant works each quarter depth first on RegionStack: every
 * rectangle gets its four edge midpoints (each only if still unset) and its
 * centre, and its quarters are pushed until they are too small to split.
 *
 * The generator is the saver's hot path, so it comes in forms that give the
 * same picture to the last pixel (forms.h lists them). The general form
 * here is a plain rendering of the steps with the points of points.cpp. It
 * serves any quadrant that reaches outside the frame, and the times when
 * the saver's tests feed the run time fixed numbers; the fast form
 * (fast.cpp) works every other quadrant.
 */
#include "clouds/clouds.h"

#include <stdint.h>
#include <windows.h>

#include "clouds/forms.h"
#include "selvane.h"

/* ------------------------------------------------------ the general form */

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

static void SubdivideGeneral(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    StackRegion(x0, y0, x1, y1);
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

/* ------------------------------------------------------------ the entry */

void SubdivideQuadrant(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    if (FastFormFits(x0, y0, x1, y1))
        SubdivideInFrame(x0, y0, x1, y1);
    else
        SubdivideGeneral(x0, y0, x1, y1);
}

/* A quadrant of the frame, shown once it is finished in progressive mode. */
static void FillQuadrant(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    SubdivideQuadrant(x0, y0, x1, y1);
    if (CloudGenerator.progressive)
        InvalidateInclusive(x0, y0, x1, y1);
}

void FillFrame(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    int16_t mx;
    int16_t my;

    SetUpPicture();
    PrepareFastForm(left, top, right, bottom);
    FramePoints(left, top, right, bottom, &mx, &my);

    /* FillFrame never looks at StopFlag: after a stop each quadrant still
     * begins and ends at its own first pump point. */
    FillQuadrant(left, top, mx, my);
    FillQuadrant(mx, top, right, my);
    FillQuadrant(left, my, mx, bottom);
    FillQuadrant(mx, my, right, bottom);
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
