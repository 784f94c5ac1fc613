/*
 * sliced.cpp -- the cloud generator's sliced form: a continue-mode picture
 * of the whole frame made in slices, for the moving clouds to make the
 * next picture during the scroll before it (clouds.h says how it is
 * called). A slice is the fast form's stack walk, stopped once it has
 * worked a budget of pixels and taken up again where it stopped, without
 * pump points: the caller pumps between the slices. The picture and its
 * random numbers are those of DrawCloudPicture.
 */
#include "clouds/clouds.h"

#include <stdint.h>
#include <windows.h>

#include "clouds/forms.h"
#include "selvane.h"

/* The picture being made in slices: its quadrants, and the one at work. */
static struct {
    BOOL begun;  /* since the last DrawCloudPicture or ForgetSlicedPicture */
    BOOL active; /* begun and not yet finished */
    int quadrant;
    int16_t x0[4];
    int16_t y0[4];
    int16_t x1[4];
    int16_t y1[4];
} Sliced;

BOOL BeginSlicedPicture(HWND hWnd)
{
    int16_t right = (int16_t)(DisplayState.ScreenWidth - 1);
    int16_t bottom = (int16_t)(DisplayState.ScreenHeight - 1);
    int16_t mx;
    int16_t my;

    ForgetSlicedPicture();
    /* Frames too small for pump points past the medium rectangles, and
     * numbers fed by a test, take the whole picture at once. */
    if (DisplayState.ScreenWidth / 8 <= MEDIUM_HALF || DisplayState.ScreenHeight < 3 ||
        !FastFormFits(0, 0, right, bottom) || !StartPicture(hWnd, 0, 0, right, bottom, FALSE))
        return FALSE;
    SetUpPicture();
    PrepareFastForm(0, 0, right, bottom);
    FramePoints(0, 0, right, bottom, &mx, &my);
    /* FillFrame's order: top left, top right, bottom left, bottom right. */
    Sliced.x0[0] = 0;
    Sliced.y0[0] = 0;
    Sliced.x1[0] = mx;
    Sliced.y1[0] = my;
    Sliced.x0[1] = mx;
    Sliced.y0[1] = 0;
    Sliced.x1[1] = right;
    Sliced.y1[1] = my;
    Sliced.x0[2] = 0;
    Sliced.y0[2] = my;
    Sliced.x1[2] = mx;
    Sliced.y1[2] = bottom;
    Sliced.x0[3] = mx;
    Sliced.y0[3] = my;
    Sliced.x1[3] = right;
    Sliced.y1[3] = bottom;
    Sliced.quadrant = -1;
    RegionStack.top = -1;
    Sliced.active = TRUE;
    Sliced.begun = TRUE;
    return TRUE;
}

BOOL ContinueSlicedPicture(LONG budget)
{
    while (Sliced.active) {
        int q = Sliced.quadrant;

        if (RegionStack.top < 0) {
            if (++Sliced.quadrant == 4) {
                Sliced.active = FALSE;
                break;
            }
            q = Sliced.quadrant;
            StackRegion(Sliced.x0[q], Sliced.y0[q], Sliced.x1[q], Sliced.y1[q]);
        }
        if (!WorkRegions(Sliced.x0[q], Sliced.y0[q], Sliced.x1[q], Sliced.y1[q], budget, WORK_SLICED))
            return FALSE;
    }
    return TRUE;
}

BOOL SlicedPictureBegun(void)
{
    return Sliced.begun;
}

BOOL SlicedPictureUnderWay(void)
{
    return Sliced.active;
}

void ForgetSlicedPicture(void)
{
    Sliced.begun = FALSE;
    Sliced.active = FALSE;
}
