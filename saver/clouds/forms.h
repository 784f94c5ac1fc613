/*
 * forms.h -- what the forms of the cloud generator share among themselves;
 * the rest of the saver sees clouds.h alone.
 *
 * The generator comes in forms that give the same picture to the last
 * pixel, one file each, and each file calls only those below it here:
 *
 *   clouds.cpp       the entry (DrawCloudPicture, FillFrame) and the general
 *                    form, which serves whatever the fast form does not
 *   sliced.cpp       a continue-mode picture made in slices, for the moving
 *                    clouds to make the next picture during a scroll
 *   fast.cpp         the fast form: the stack walk, the medium rectangles
 *                    of known layout
 *   draws_ahead.cpp  the fast form's draws made ahead, blocks of the
 *                    generator's numbers stepped in the lanes of vectors
 *   eight_lanes.cpp  the fast form's medium rectangles eight at a time, in
 *                    the lanes of an AVX2 vector
 *   points.cpp       the generator's record, its points one at a time and
 *                    the start of a picture: what every form is built on
 */
#ifndef SELVANE_CLOUDS_FORMS_H
#define SELVANE_CLOUDS_FORMS_H

#include <stdint.h>
#include <windows.h>

/* ------------------------------------------------------------- points.cpp */

/* A random number is 0 .. 32767; this one displaces nothing. */
#define RANDOM_MIDDLE 16383

/* The centre of a rectangle: the average of its four corners, neither
 * displaced nor clamped. */
int16_t CentreValue(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
/* RegionStack holds the one rectangle (x0, y0)-(x1, y1), inclusive corners. */
void StackRegion(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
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
/* The picture's set-up, the first step of FillFrame: the seed at the first
 * picture of the process, the pump step, the scale and the shift. */
void SetUpPicture(void);
/* The next steps of FillFrame, once the fast form is prepared: the region's
 * corners, edge midpoints and centre (mx, my), before its quadrants. */
void FramePoints(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t *mx, int16_t *my);

/* --------------------------------------------------------------- fast.cpp */

/* The fast form works a rectangle whose sides are both at most MEDIUM_SIDE
 * apart, with everything below it, in one go: its quarters are at most
 * SMALL_SIDE apart, theirs at most 2, and those are not split again. */
#define MEDIUM_SIDE 8
#define SMALL_SIDE 4
/* Below a medium rectangle the left halves are at most this wide, so no
 * pump point lies there when pumpStep is larger. */
#define MEDIUM_HALF 4

/* A quarter is split while it is at least two pixels across or down. */
#define SPLITS(dx, dy) ((dx) >= 2 || (dy) >= 2)
/* A medium rectangle's shape as one number, for tables by shape. */
#define MEDIUM_SHAPE(dx, dy) ((dx) * (MEDIUM_SIDE + 1) + (dy))

/* How the fast form works a rectangle, and how its stack walk goes: one set
 * of flags, each read by the steps that its comment names. */
enum {
    WORK_CORNERS_SET = 0x01,  /* no corner of the rectangle holds value 0 (FastPoints) */
    WORK_MEDIUM = 0x02,       /* a medium rectangle or one below it: its edge points
                                 through the table of sums (FastPoints) */
    WORK_FAMILY = 0x04,       /* not the rectangle given but its four quarters, each a
                                 medium one (MediumRectangles, MediumAlone, MediumStep) */
    WORK_KNOWN = 0x08,        /* the rectangle's layout is known and its top and left
                                 edges are set (MediumRectangles) */
    WORK_TAKE_MEDIUM = 0x10,  /* the walk works medium rectangles in one go */
    WORK_SIDE_BY_SIDE = 0x20, /* ... and notes them to be worked eight at a time, the
                                 generator's state kept by the walk itself */
    WORK_SLICED = 0x40        /* the walk of a picture in slices: no pump points */
};
typedef UINT WORKFLAGS;

/* Called once the picture's scale and shift are set, before any point of
 * the region is drawn: what the fast form may take for granted in this
 * picture. */
void PrepareFastForm(int16_t left, int16_t top, int16_t right, int16_t bottom);
/* TRUE when the fast form may work this rectangle: it lies inside a frame
 * small enough for 16-bit midpoints, and the run time's numbers are its own
 * generator's rather than numbers a test feeds it. */
BOOL FastFormFits(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
/* SubdivideQuadrant for a rectangle that FastFormFits. */
void SubdivideInFrame(int16_t qx0, int16_t qy0, int16_t qx1, int16_t qy1);
/* Works the rectangles on RegionStack, those of the quadrant (qx0, qy0)-
 * (qx1, qy1), depth first. With a budget (in pixels, 0 for none) it returns
 * FALSE once the medium rectangles worked cover that many, the rest left on
 * the stack and the run time's state that of the draws taken; then it may
 * be called again for the rest. With WORK_SLICED it has no pump points (its
 * caller pumps between the slices). TRUE when the stack is worked off or
 * the picture stopped. */
BOOL WorkRegions(int16_t qx0, int16_t qy0, int16_t qx1, int16_t qy1, LONG budget, WORKFLAGS flags);

/* The fast form's steps must melt into the code that calls them, so that
 * the generator's state and the frame geometry stay in registers instead of
 * being written back around every frame write, and so that a rectangle of a
 * shape known to the caller is worked with its offsets as constants. */
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLOUDS_CHECKED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CLOUDS_CHECKED_BUILD 1
#endif
#ifdef CLOUDS_CHECKED_BUILD
/* Checked builds (the sanitizers, the fuzzers) leave the inlining to the
 * compiler: forced, the instrumented code grows so large that compiling
 * fast.cpp takes minutes. The steps and the picture are the same. */
#define FAST_STEP static inline
#else
#define FAST_STEP static inline __attribute__((always_inline))
#endif

/* On x86-64 the vector code is built a second time for AVX2, which is taken
 * where the processor has it: the draws made ahead, and the eight-lane form. */
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CLOUDS_AVX2 1
#endif

/* What the fast form works one quadrant with, held in a local record so
 * that the compiler keeps it in registers across the frame writes. */
typedef struct tagFASTCLOUD {
    BYTE _huge *origin; /* pixel (0, 0): the last row in memory */
    LONG down;          /* from a pixel to the one below it on the screen: a row back in memory */
    BYTE unset;         /* the byte of value 0, FirstUsable */
    LONG lowest;        /* the bytes of values 1 and count - 1, the range of an edge point */
    LONG highest;
    int shift;
    LONG scale;
    int64_t scaleAtTop;  /* scale, shifted up so that every picture shifts down by DISPLACEMENT_SHIFT */
    int exactLength;     /* the longest edge whose displacement product fits 32 bits */
    BOOL cornersSet;     /* no corner of a rectangle in the quadrant holds value 0 */
    BOOL knownLayout;    /* cornersSet, and the frame's layout known (see FrameLayout) */
    BOOL topRowSet;      /* the frame's top row held values before the picture */
    const int32_t *next; /* the next draw made ahead (see DrawsAhead) */
    const int32_t *end;  /* past the last one */
    const BYTE *clamp;   /* ClampTable at sum 0: an edge point's byte by its sum */
} FASTCLOUD;

/* The run time's generator: state * 214013 + 2531011, and rand() is bits
 * 16 to 30 of the state. */
#define RANDOM_MULTIPLIER 214013u
#define RANDOM_INCREMENT 2531011u
#define RANDOM_SHIFT 16

/* Eight lanes of 32 bits, in GCC's vectors: the draws made ahead are made
 * in them, and the eight-lane form works its rectangles in them. */
#define LANES 8
typedef uint32_t LANE_WORDS __attribute__((vector_size(LANES * sizeof(uint32_t))));
typedef int32_t LANE_INTS __attribute__((vector_size(LANES * sizeof(int32_t))));

/* -------------------------------------------------------- draws_ahead.cpp
 *
 * Stepping the generator once per edge point makes a chain of dependent
 * multiplications that the picture cannot outrun (four cycles a draw, about
 * three a pixel). But the generator is linear: k steps from state s give
 * A_k * s + C_k (mod 2^32), so lanes of draws made side by side, each
 * stepped by A_32 and C_32 at once, give 32 draws for four vector
 * multiplications and additions, and are handed out in order. Each draw is
 * kept twice: the state it leaves the generator in (for the run time's
 * state afterwards, and for long edges), and its displacement factor for
 * the short edges of the medium rectangles, (r - RANDOM_MIDDLE) * scale
 * raised to WIDEST_SHIFT (see MediumMidpoint). Nothing is made ahead but
 * what the generator would give next; the run time's state is always set
 * from the last draw taken. */
#define DRAWS_AHEAD 4096
/* Four vectors of lanes, stepped apart: each step of one waits for its
 * multiplication, so one vector alone would leave the multiplier idle. */
#define CHAINS 4
/* Enough for every point of four medium rectangles, or of one rectangle of
 * the stack: what one step of the stack walk may take. */
#define DRAWS_PER_STEP (4 * (MEDIUM_SIDE + 1) * (MEDIUM_SIDE + 1))
/* Up to four medium rectangles worked one at a time: the draws of one
 * step, made in whole blocks of lanes. */
#define STEP_DRAWS_MADE ((DRAWS_PER_STEP + LANES * CHAINS - 1) / (LANES * CHAINS) * (LANES * CHAINS))

typedef struct tagDRAWSAHEAD {
    DWORD before;                            /* the state before the first draw */
    alignas(32) DWORD state[DRAWS_AHEAD];    /* the state after each draw */
    alignas(32) int32_t factor[DRAWS_AHEAD]; /* its displacement factor */
} DRAWSAHEAD;

extern DRAWSAHEAD Ahead;

/* A_k and C_k for k = 1 .. LANES * CHAINS, the first draws of the lanes. */
typedef struct tagFIRSTDRAWS {
    uint32_t multiplier[LANES * CHAINS];
    uint32_t increment[LANES * CHAINS];
} FIRSTDRAWS;

constexpr FIRSTDRAWS MakeFirstDraws()
{
    FIRSTDRAWS first = {};
    uint32_t a = 1;
    uint32_t c = 0;

    for (int k = 0; k < LANES * CHAINS; k++) {
        a *= RANDOM_MULTIPLIER;
        c = c * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
        first.multiplier[k] = a;
        first.increment[k] = c;
    }
    return first;
}

static constexpr FIRSTDRAWS FirstDraws = MakeFirstDraws();

/* The factor's scale: scale raised from the picture's shift to
 * WIDEST_SHIFT. Set by SubdivideInFrame for the quadrant. */
extern int32_t RaisedScale;

/* Fills Ahead with `count` draws (a multiple of LANES * CHAINS) that
 * follow `state`, and points fc at them. */
void DrawAheadFor(FASTCLOUD *fc, DWORD state, int count);
/* Fills the whole of Ahead. */
void DrawAhead(FASTCLOUD *fc, DWORD state);

/* The generator's state after the draws taken so far. */
FAST_STEP DWORD StateTaken(const FASTCLOUD *fc)
{
    return fc->next == Ahead.factor ? Ahead.before : Ahead.state[fc->next - Ahead.factor - 1];
}

/* Makes sure that the next `need` draws are made. */
FAST_STEP void KeepDrawsAhead(FASTCLOUD *fc, int need)
{
    if (fc->end - fc->next < need)
        DrawAhead(fc, StateTaken(fc));
}

/* The draws of the medium rectangles worked side by side are not made
 * ahead: there the stack walk keeps the generator's state itself and steps
 * it past each rectangle's draws in one jump (see NoteMedium). What else
 * draws there is given draws from that state, and leaves it after them:
 * one rectangle of the stack's own points, which take the states alone
 * (see FastMidpoint), POINT_DRAWS of them straight from the state, or up
 * to four medium rectangles worked one at a time, STEP_DRAWS_MADE. */
#define POINT_DRAWS 4
FAST_STEP void PointDrawsFrom(FASTCLOUD *fc, DWORD state)
{
    int k;

    Ahead.before = state;
    for (k = 0; k < POINT_DRAWS; k++)
        Ahead.state[k] = FirstDraws.multiplier[k] * state + FirstDraws.increment[k];
    fc->next = Ahead.factor;
    fc->end = Ahead.factor + POINT_DRAWS;
}

/* -------------------------------------------------------- eight_lanes.cpp */

/* Noted at most this many before they are worked: those of some 10,000
 * pixels, whose frame bytes stay in the cache between the two passes. */
#define NOTED_MAX 256

#ifdef CLOUDS_AVX2

/* The medium rectangles noted in a quadrant: of four shapes at most, the
 * least and the greatest width with the least and the greatest height,
 * each kept apart. */
#define NOTED_SHAPES 4

typedef struct tagNOTED {
    int leastAcross;
    int leastDown;
    int total;
    int count[NOTED_SHAPES];
    int bordered[NOTED_SHAPES];     /* how many of them had the first pass */
    int shape[NOTED_SHAPES];        /* MEDIUM_SHAPE(dx, dy) */
    DWORD multiplier[NOTED_SHAPES]; /* the steps of the generator over the draws of one */
    DWORD increment[NOTED_SHAPES];
    /* room for a last group of fewer than eight to be filled up */
    BYTE _huge *corner[NOTED_SHAPES][NOTED_MAX + LANES]; /* the top left corner */
    DWORD state[NOTED_SHAPES][NOTED_MAX + LANES];        /* the generator's state before the rectangle's draws */
} NOTED;

extern NOTED Noted;

/* TRUE when the medium rectangles of a quadrant dx across and dy down may
 * be worked side by side; sets up Noted for them. */
BOOL SideBySideFits(const FASTCLOUD *fc, int dx, int dy);
/* Pass 0 (right columns and bottom rows) or pass 1 (insides) over eight
 * noted rectangles of shape k from `first`, or fewer. */
void SidePass(int pass, int k, int first);
/* Works the rest of the noted rectangles. */
void WorkNoted(void);

/* Notes the medium rectangle at p, dx across and dy down, whose draws
 * follow *state, and steps *state past them in one jump. Its right column
 * and bottom row, made from its corners alone, are made as soon as eight
 * of its shape are noted. It is a step of the stack walk, and melts into it
 * like the fast form's own. */
FAST_STEP void NoteMedium(BYTE _huge *p, int dx, int dy, DWORD *state)
{
    int k = (dx - Noted.leastAcross) * 2 + (dy - Noted.leastDown);
    int n = Noted.count[k];

    if (!SPLITS(dx, dy))
        return;
    Noted.corner[k][n] = p;
    Noted.state[k][n] = *state;
    Noted.count[k] = n + 1;
    Noted.total++;
    *state = Noted.multiplier[k] * *state + Noted.increment[k];
    if (n + 1 - Noted.bordered[k] == LANES) {
        SidePass(0, k, Noted.bordered[k]);
        Noted.bordered[k] = n + 1;
    }
}

/* TRUE when a family more would not fit among the noted rectangles. */
FAST_STEP BOOL NotedFull(void)
{
    return Noted.total > NOTED_MAX - 4;
}

#else /* without AVX2 the medium rectangles are worked one at a time */

FAST_STEP BOOL SideBySideFits(const FASTCLOUD *, int, int)
{
    return FALSE;
}

FAST_STEP void NoteMedium(BYTE _huge *, int, int, DWORD *)
{
}

FAST_STEP void WorkNoted(void)
{
}

FAST_STEP BOOL NotedFull(void)
{
    return FALSE;
}

#endif /* CLOUDS_AVX2 */

#endif /* SELVANE_CLOUDS_FORMS_H */
