/*
 * clouds_fast.h -- between the two forms of the cloud generator: the fast
 * form's entries (clouds_fast.cpp), and the pieces of the general form
 * (clouds.cpp) that the fast form works with.
 */
#ifndef SELVANE_CLOUDS_FAST_H
#define SELVANE_CLOUDS_FAST_H

#include <stdint.h>
#include <windows.h>

/* A random number is 0 .. 32767; this one displaces nothing. */
#define RANDOM_MIDDLE 16383

/* ---------------------------------------------------------- the fast form */

/* Called by FillFrame once the picture's scale and shift are set, before
 * any point of the region is drawn: what the fast form may take for granted
 * in this picture. */
void PrepareFastForm(int16_t left, int16_t top, int16_t right, int16_t bottom);
/* TRUE when the fast form may work this rectangle: it lies inside a frame
 * small enough for 16-bit midpoints, and the run time's numbers are its own
 * generator's rather than numbers a test feeds it. */
BOOL FastFormFits(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
/* SubdivideQuadrant for a rectangle that FastFormFits. */
void SubdivideInFrame(int16_t qx0, int16_t qy0, int16_t qx1, int16_t qy1);

/* ------------------------------------------------------- the general form */

/* The pump point of a rectangle just split: lets the queue run, and shows
 * the finished part of a progressive picture. FALSE when the picture must
 * stop. */
BOOL PumpPoint(int16_t x0, int16_t y0, int16_t mx, int16_t my);
/* TRUE when the frame at CurrentFrame lies inside the frame memory, so that
 * no write can land past it. */
BOOL FrameFits(void);
/* The first steps of DrawCloudPicture: checks frame and region and sets up
 * the generator's record; FALSE when there is nothing to draw. */
BOOL StartPicture(HWND hWnd, int16_t left, int16_t top, int16_t right, int16_t bottom, BOOL progressive);
/* The first steps of FillFrame: the picture's set-up, the region's corners,
 * edge midpoints and centre (mx, my), before its quadrants. */
void FramePoints(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t *mx, int16_t *my);

#endif /* SELVANE_CLOUDS_FAST_H */
