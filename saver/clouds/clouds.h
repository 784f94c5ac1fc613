/*
 * clouds.h -- the cloud generator.
 *
 * A cloud picture is made by midpoint displacement on the frame that
 * DisplayState.CurrentFrame selects: the four corners get random values,
 * every edge midpoint the average of its edge's two ends plus a random
 * displacement in proportion to the edge's length and the granularity, every
 * centre the average of its four corners; then the quarters are treated the
 * same way until every pixel holds a value.
 *
 * To the generator a pixel's value is its byte minus DisplayState.FirstUsable;
 * value 0 means "not set yet", which is why the frames are cleared to
 * FirstUsable before a picture.
 */
#ifndef SELVANE_CLOUDS_H
#define SELVANE_CLOUDS_H

#include <stdint.h>
#include <windows.h>

/* The deepest subdivision of a frame within MAX_CLOUD_SIDE pixels holds
 * fewer than 50 rectangles at once; 128 leaves room to spare. */
#define REGION_STACK_SIZE 128
/* Midpoints are formed from 16-bit sums of two coordinates. */
#define MAX_CLOUD_SIDE 16384

typedef struct tagCLOUDGENERATOR {
    HWND window;          /* the saver window, for invalidation */
    BOOL progressive;     /* nonzero: a new picture that grows on the screen */
    int16_t regionWidth;  /* right - left + 1 of the region being drawn */
    int16_t regionHeight; /* bottom - top + 1 */
    int16_t pumpStep;     /* regionWidth / 8: where the message pump runs */
    int16_t scale;        /* low 16 bits of Granularity * 8 */
    WORD shift;           /* the displacement shift: 18, 22, 24 or 25 */
    LONG displacement;    /* work value of DisplaceMidpoint */
    BOOL needsSeed;       /* the random source is seeded at the first picture */
} CLOUDGENERATOR;

extern CLOUDGENERATOR CloudGenerator;

/* Pending rectangles of SubdivideQuadrant, inclusive corners, worked depth
 * first; top is -1 when the stack is empty. */
typedef struct tagREGIONSTACK {
    int16_t x0[REGION_STACK_SIZE];
    int16_t y0[REGION_STACK_SIZE];
    int16_t x1[REGION_STACK_SIZE];
    int16_t y1[REGION_STACK_SIZE];
    int16_t top;
} REGIONSTACK;

extern REGIONSTACK RegionStack;

/* The generator's entry. Fills the region (inclusive corners; the callers
 * pass the whole frame) of the frame at CurrentFrame. Progressive mode draws
 * all four corners afresh and invalidates each finished part of the window;
 * continue mode keeps every value already set (the top row carried over from
 * the frame before) and invalidates nothing. Both pump the message queue at
 * the pump points and end early when StopFlag is raised. */
void DrawCloudPicture(HWND hWnd, int16_t left, int16_t top, int16_t right, int16_t bottom, BOOL progressive);

/* A continue-mode picture of the whole frame made in slices, for the moving
 * clouds to make the next picture during the scroll before it. It is the
 * picture DrawCloudPicture would make, with the same random numbers, but it
 * pumps no messages: the caller pumps between the slices, and nothing in
 * between may draw random numbers. BeginSlicedPicture draws the frame's
 * corners and edge midpoints, or returns FALSE when the picture cannot be
 * made in slices (then DrawCloudPicture makes it whole);
 * ContinueSlicedPicture works about `budget` pixels more (0: all the rest)
 * and returns TRUE once the picture is finished. A picture stays begun until
 * ForgetSlicedPicture or the next DrawCloudPicture, which gives it up. */
BOOL BeginSlicedPicture(HWND hWnd);
BOOL ContinueSlicedPicture(LONG budget);
BOOL SlicedPictureBegun(void);
BOOL SlicedPictureUnderWay(void);
void ForgetSlicedPicture(void);

/* The generator's own steps, open to the saver's tests. */
int16_t GetCloudValue(int16_t x, int16_t y);         /* 0 outside the frame */
void PutCloudValue(int16_t x, int16_t y, int16_t v); /* nothing outside the frame */
int16_t RandomCornerValue(void);
void DisplaceMidpoint(int16_t xa, int16_t ya, int16_t xm, int16_t ym, int16_t xb, int16_t yb);
void FillFrame(int16_t left, int16_t top, int16_t right, int16_t bottom);
void SubdivideQuadrant(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void InvalidateInclusive(int16_t x0, int16_t y0, int16_t x1, int16_t y1);

#endif /* SELVANE_CLOUDS_H */
