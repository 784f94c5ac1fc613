/*
 * clouds_fast.cpp -- the fast form of the cloud generator.
 *
 * It works the quadrants inside the frame, which are all of them when the
 * whole frame is drawn, and gives the picture of the general form
 * (clouds.cpp) to the last pixel. It works on the bytes of the frame memory
 * through pointers, tests "unset" as a byte compare with FirstUsable, and
 * steps the run time's generator itself in a register (the same numbers
 * rand() would give). Rectangles at most MEDIUM_SIDE apart each way, with
 * everything below them, are worked without the stack by code made for
 * their shapes (see MediumRectangles); nearly all the pixels are there.
 * Where AVX2 is there, those of one shape are worked eight at a time in the
 * lanes of a vector (see "medium rectangles side by side"). The order of
 * the random numbers, and what each point is made from, are the general
 * form's.
 *
 * It leans on a few GCC extensions, named where they are used: forced
 * inlining, vectors, code made for AVX2 beside the plain code.
 */
#include "clouds/forms.h"

#include <crt.h>
#include <stdint.h>
#include <string.h>
#include <windows.h>

#include <utility>

#include "clouds/clouds.h"
#include "selvane.h"

/* The fast form works a rectangle whose sides are both at most MEDIUM_SIDE
 * apart, with everything below it, in one go: its quarters are at most
 * SMALL_SIDE apart, theirs at most 2, and those are not split again. */
#define MEDIUM_SIDE 8
#define SMALL_SIDE 4
/* Below a medium rectangle the left halves are at most this wide, so no
 * pump point lies there when pumpStep is larger. */
#define MEDIUM_HALF 4

/* TRUE for a picture in which a point once set never holds value 0 again:
 * every edge point gets a value of at least 1 that its byte holds without
 * wrapping, and no byte of the frame lies below FirstUsable, so a centre of
 * set points is set as well. The fast form then knows every corner of a
 * rectangle to be set once the corners of its quadrant are. */
static BOOL ZeroStaysBehind;

/* What the one look at the frame before a picture found: whether the whole
 * frame is drawn and every pixel of it below the top row is unset, and
 * then whether the top row is unset too or set in every pixel. With either
 * layout the order of the work decides every "unset" test of a rectangle
 * (see KnownPoints). */
typedef enum { LAYOUT_UNKNOWN, LAYOUT_CLEARED, LAYOUT_TOP_ROW_SET } FRAMELAYOUT;
static FRAMELAYOUT Layout;

/* The displacement of an edge point of a medium rectangle is at most this
 * large either way (see MediumMidpoint): 16384 * NARROW_SCALE * MEDIUM_SIDE
 * >> WIDEST_SHIFT, 512. */
#define MEDIUM_REACH 520
/* The largest scale, raised to the widest shift, whose factors of the
 * random numbers fit 32 bits: granularities up to 127 with many colours,
 * and every one with few. */
#define NARROW_SCALE 131071L

/* The byte of an edge point of a medium rectangle, clamped, by the sum
 * 2 * displacement + a + b of its displacement and its ends' bytes: the
 * point is displacement + ((a + b + 1) >> 1), which is (sum + 1) >> 1, so
 * the table takes the halving as well as the clamp off each point's chain
 * of work. Made for each picture. */
#define SUM_BELOW (2 * MEDIUM_REACH)
#define SUM_ABOVE (2 * MEDIUM_REACH + 2 * 255)
static BYTE ClampTable[SUM_BELOW + SUM_ABOVE + 1];

/* TRUE when the run time's next numbers come from its generator, which the
 * fast form may then step itself; FALSE while a test feeds it numbers. */
static BOOL GeneratorLeftToUs(void)
{
    unsigned int state;

    return crt_get_rand_state(&state) != 0;
}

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
 * this file takes minutes. The steps and the picture are the same. */
#define FAST_STEP static inline
#else
#define FAST_STEP static inline __attribute__((always_inline))
#endif

/* What the fast form works one quadrant with, held in a local record so
 * that the compiler keeps it in registers across the frame writes. */
typedef struct tagFASTCLOUD {
    BYTE _huge *origin;   /* pixel (0, 0): the last row in memory */
    LONG down;            /* from a pixel to the one below it on the screen: a row back in memory */
    BYTE unset;           /* the byte of value 0, FirstUsable */
    LONG lowest;          /* the bytes of values 1 and count - 1, the range of an edge point */
    LONG highest;
    int shift;
    LONG scale;
    int64_t scaleAtTop;   /* scale, shifted up so that every picture shifts down by DISPLACEMENT_SHIFT */
    int exactLength;      /* the longest edge whose displacement product fits 32 bits */
    BOOL cornersSet;      /* no corner of a rectangle in the quadrant holds value 0 */
    BOOL knownLayout;     /* cornersSet, and the frame's layout known (see FrameLayout) */
    BOOL topRowSet;       /* the frame's top row held values before the picture */
    const int32_t *next;  /* the next draw made ahead (see DrawsAhead) */
    const int32_t *end;   /* past the last one */
    const BYTE *clamp;    /* ClampTable at sum 0: an edge point's byte by its sum */
} FASTCLOUD;

/* The run time's generator: state * 214013 + 2531011, and rand() is bits
 * 16 to 30 of the state. */
#define RANDOM_MULTIPLIER 214013u
#define RANDOM_INCREMENT 2531011u
#define RANDOM_SHIFT 16
#define RANDOM_BITS 0x7FFF0000u
/* Any edge this short has an exact displacement product: 16384 * 32768 * 4
 * is 2 to the 31st. */
#define SHORT_EDGE 4
/* The product stays exact while scale * dist is below this. */
#define EXACT_PRODUCT 131072L
/* The largest displacement shift; the fast form scales up by the
 * difference, and takes the random number down with it. */
#define WIDEST_SHIFT 25
#define DISPLACEMENT_SHIFT (WIDEST_SHIFT + RANDOM_SHIFT)

/* TRUE when the scale of this picture is narrow enough for the factors
 * made ahead (see MediumMidpoint). */
static BOOL NarrowScale(void)
{
    LONG raised = (LONG)CloudGenerator.scale * ((LONG)1 << (WIDEST_SHIFT - CloudGenerator.shift));

    return -NARROW_SCALE <= raised && raised <= NARROW_SCALE;
}

FAST_STEP BYTE _huge *FastPixel(const FASTCLOUD *fc, int x, int y)
{
    return fc->origin + (LONG)y * fc->down + x;
}

/* ------------------------------------------------------ draws made ahead
 *
 * Stepping the generator once per edge point makes a chain of dependent
 * multiplications that the picture cannot outrun (four cycles a draw, about
 * three a pixel). But the generator is linear: k steps from state s give
 * A_k * s + C_k (mod 2^32), so lanes of draws made side by side, each
 * stepped by A_32 and C_32 at once, give 32 draws for four vector
 * multiplications and additions, and are handed out in order. Each draw is kept twice: the state
 * it leaves the generator in (for the run time's state afterwards, and for
 * long edges), and its displacement factor for the short edges of the
 * medium rectangles, (r - RANDOM_MIDDLE) * scale raised to WIDEST_SHIFT
 * (see MediumMidpoint). Nothing is made ahead but what the generator would
 * give next; the run time's state is always set from the last draw taken. */
#define DRAWS_AHEAD 4096
#define LANES 8
/* Four vectors of lanes, stepped apart: each step of one waits for its
 * multiplication, so one vector alone would leave the multiplier idle. */
#define CHAINS 4 /* as MakeDrawsIn names them */
/* Enough for every point of four medium rectangles, or of one rectangle of
 * the stack: what one step of SubdivideInFrame may take. */
#define DRAWS_PER_STEP (4 * (MEDIUM_SIDE + 1) * (MEDIUM_SIDE + 1))

static struct {
    DWORD before;                            /* the state before the first draw */
    alignas(32) DWORD state[DRAWS_AHEAD];    /* the state after each draw */
    alignas(32) int32_t factor[DRAWS_AHEAD]; /* its displacement factor */
} Ahead;

typedef uint32_t LANE_WORDS __attribute__((vector_size(LANES * sizeof(uint32_t))));
typedef int32_t LANE_INTS __attribute__((vector_size(LANES * sizeof(int32_t))));

/* A_k and C_k of k steps. */
/* (only the medium rectangles side by side use it, where AVX2 is built) */
[[maybe_unused]] static void Steps(int k, DWORD *multiplier, DWORD *increment)
{
    DWORD a = 1;
    DWORD c = 0;

    while (k-- > 0) {
        a *= RANDOM_MULTIPLIER;
        c = c * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    }
    *multiplier = a;
    *increment = c;
}

/* DRAWS_AHEAD draws from `state`, in LANES lanes. The vector extension
 * gives plain code on any target; on x86-64 a second copy is built for
 * AVX2, whose one instruction multiplies all eight lanes (SSE2 has no
 * 32-bit lane multiplication and takes several). */
/* Keeps eight draws, whose states are `lanes`, at position i of Ahead. */
static inline __attribute__((always_inline)) void KeepDraws(int i, const LANE_WORDS *lanes, int32_t raisedScale)
{
    LANE_INTS r = (LANE_INTS)((*lanes >> RANDOM_SHIFT) & RAND_MAX16);
    /* wraps where the scale is not narrow; such factors go unused */
    LANE_INTS factor = (LANE_INTS)((LANE_WORDS)(r - RANDOM_MIDDLE) * (uint32_t)raisedScale);

    memcpy(&Ahead.state[i], lanes, sizeof *lanes);
    memcpy(&Ahead.factor[i], &factor, sizeof factor);
}

/* DRAWS_AHEAD draws from `state`, in CHAINS vectors of LANES lanes: chain
 * k holds draws k * LANES .. k * LANES + LANES - 1 of each block of
 * LANES * CHAINS, and every chain steps a whole block at once. */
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

static inline __attribute__((always_inline)) void MakeDrawsIn(DWORD state, int32_t raisedScale, int count)
{
    LANE_WORDS chain[CHAINS];
    /* every chain steps LANES * CHAINS draws at once */
    const uint32_t a = FirstDraws.multiplier[LANES * CHAINS - 1];
    const uint32_t c = FirstDraws.increment[LANES * CHAINS - 1];
    int i;
    int k;

    /* each first draw straight from the state, without a chain */
    for (k = 0; k < CHAINS; k++) {
        LANE_WORDS multiplier;
        LANE_WORDS increment;

        memcpy(&multiplier, &FirstDraws.multiplier[k * LANES], sizeof multiplier);
        memcpy(&increment, &FirstDraws.increment[k * LANES], sizeof increment);
        chain[k] = multiplier * (uint32_t)state + increment;
    }
    for (i = 0; i < count; i += LANES * CHAINS) {
        KeepDraws(i + 0 * LANES, &chain[0], raisedScale);
        KeepDraws(i + 1 * LANES, &chain[1], raisedScale);
        KeepDraws(i + 2 * LANES, &chain[2], raisedScale);
        KeepDraws(i + 3 * LANES, &chain[3], raisedScale);
        chain[0] = chain[0] * a + c;
        chain[1] = chain[1] * a + c;
        chain[2] = chain[2] * a + c;
        chain[3] = chain[3] * a + c;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DRAWS_FOR_AVX2 1
static __attribute__((target("avx2"))) void MakeDrawsAvx2(DWORD state, int32_t raisedScale, int count)
{
    MakeDrawsIn(state, raisedScale, count);
}
#endif

static void MakeDrawsPlain(DWORD state, int32_t raisedScale, int count)
{
    MakeDrawsIn(state, raisedScale, count);
}

/* The factor's scale: scale raised from the picture's shift to
 * WIDEST_SHIFT. Set by SubdivideInFrame for the quadrant. */
static int32_t RaisedScale;

/* Fills Ahead with `count` draws (a multiple of LANES * CHAINS) that
 * follow `state`, and points fc at them. */
static void DrawAheadFor(FASTCLOUD *fc, DWORD state, int count)
{
    Ahead.before = state;
#ifdef DRAWS_FOR_AVX2
    if (__builtin_cpu_supports("avx2"))
        MakeDrawsAvx2(state, RaisedScale, count);
    else
#endif
        MakeDrawsPlain(state, RaisedScale, count);
    fc->next = Ahead.factor;
    fc->end = Ahead.factor + count;
}

/* Fills the whole of Ahead. */
static void DrawAhead(FASTCLOUD *fc, DWORD state)
{
    DrawAheadFor(fc, state, DRAWS_AHEAD);
}

/* The generator's state after the draws taken so far. */
static DWORD StateTaken(const FASTCLOUD *fc)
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
 * (see FastMidpoint), POINT_DRAWS of them straight from the state ... */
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

/* ... or up to four medium rectangles worked one at a time, the draws of
 * one step, made in whole blocks of lanes. */
#define STEP_DRAWS_MADE ((DRAWS_PER_STEP + LANES * CHAINS - 1) / (LANES * CHAINS) * (LANES * CHAINS))

/* ------------------------------------------------------------ the points
 *
 * The fast form works on the bytes themselves: FirstUsable added to every
 * value of an average leaves the average's floor FirstUsable higher, so the
 * bytes of the ends give the byte of the midpoint directly. */

/* An edge midpoint's byte from the bytes of its edge's ends, dist apart, on
 * any edge.
 *
 * While the product (r - RANDOM_MIDDLE) * scale * dist fits 32 bits it is
 * exact, and then it may be formed in 64 bits from the random number still
 * in place in the generator's state, with scale raised so that one constant
 * shift takes both down: the floor of the same quotient. Beyond that the
 * product keeps its low 32 bits as the general form's does. */
FAST_STEP BYTE FastMidpointFrom(const FASTCLOUD *fc, DWORD seed, BYTE a, BYTE b, int dist)
{
    LONG displacement;
    LONG v;

    if (dist <= SHORT_EDGE || dist <= fc->exactLength) {
        int64_t centred = (int64_t)(seed & RANDOM_BITS) - ((int64_t)RANDOM_MIDDLE << RANDOM_SHIFT);

        displacement = (LONG)((centred * (dist * fc->scaleAtTop)) >> DISPLACEMENT_SHIFT);
    } else {
        LONG r = (LONG)((seed >> RANDOM_SHIFT) & RAND_MAX16);

        displacement = (LONG)((DWORD)(r - RANDOM_MIDDLE) * (DWORD)(dist * fc->scale)) >> fc->shift;
    }
    v = displacement + ((a + b + 1) >> 1);
    if (v < fc->lowest)
        v = fc->lowest;
    if (v > fc->highest)
        v = fc->highest;
    return (BYTE)v;
}

/* The same with the next draw made ahead. */
FAST_STEP BYTE FastMidpoint(FASTCLOUD *fc, BYTE a, BYTE b, int dist)
{
    return FastMidpointFrom(fc, Ahead.state[fc->next++ - Ahead.factor], a, b, dist);
}

/* The displacement of an edge of a medium rectangle, at most MEDIUM_SIDE
 * long, in a picture whose scale is narrow (see NarrowScale). The factor
 * made ahead is (r - RANDOM_MIDDLE) * scale * 2^(WIDEST_SHIFT - shift),
 * exact in 32 bits, so the displacement is the factor times dist shifted
 * down by WIDEST_SHIFT: for the usual lengths, powers of two, one shift. */
FAST_STEP LONG MediumDisplacement(int32_t factor, int dist)
{
    switch (dist) {
    case 1: return factor >> WIDEST_SHIFT;
    case 2: return factor >> (WIDEST_SHIFT - 1);
    case 4: return factor >> (WIDEST_SHIFT - 2);
    case 8: return factor >> (WIDEST_SHIFT - 3);
    default: return (LONG)(((int64_t)factor * dist) >> WIDEST_SHIFT);
    }
}

/* An edge midpoint's byte on such an edge, through the table of sums. */
FAST_STEP BYTE MediumMidpoint(FASTCLOUD *fc, BYTE a, BYTE b, int dist)
{
    intptr_t displacement = MediumDisplacement(*fc->next++, dist);

    return fc->clamp[displacement + displacement + a + b];
}

FAST_STEP BYTE FastCentre(BYTE a, BYTE b, BYTE c, BYTE d)
{
    return (BYTE)((a + b + c + d + 2) >> 2);
}

/* The five points of one rectangle, in the general form's order. The
 * rectangle is given by the address p of its top left corner and by how far
 * its other corners lie across (dx) and down (dy); hx and hy are half of
 * those, rounded down, the offsets of its midpoints. Every test and every
 * corner is read from the frame at its moment: in a rectangle one pixel
 * across, a midpoint may be a corner that an earlier step just set.
 *
 * With cornersSet the caller knows that no corner of the rectangle holds
 * value 0, and that no point once set can come back to 0 (see
 * ZeroStaysBehind). A test that falls on a corner, or on a point this
 * rectangle has just dealt with, then finds the point set and is left out;
 * in the thin rectangles that make up much of a frame, that is most of them. */
FAST_STEP void FastPoints(FASTCLOUD *fc, BYTE _huge *p, int hx, int dx, int hy, int dy, BOOL cornersSet,
                          BOOL medium)
{
#define EDGE_POINT(a, b, dist) (medium ? MediumMidpoint(fc, a, b, dist) : FastMidpoint(fc, a, b, dist))
    BYTE _huge *middle = p + hy * fc->down;
    BYTE _huge *bottom = p + dy * fc->down;

    /* top: a corner when hx is 0 */
    if ((!cornersSet || hx != 0) && p[hx] == fc->unset)
        p[hx] = EDGE_POINT( p[0], p[dx], dx);
    /* right: a corner when hy is 0 */
    if ((!cornersSet || hy != 0) && middle[dx] == fc->unset)
        middle[dx] = EDGE_POINT( p[dx], bottom[dx], dy);
    /* bottom: a corner when hx is 0, the top one when dy is 0 */
    if ((!cornersSet || (hx != 0 && dy != 0)) && bottom[hx] == fc->unset)
        bottom[hx] = EDGE_POINT( bottom[0], bottom[dx], dx);
    /* left: a corner when hy is 0, the right one when dx is 0 */
    if ((!cornersSet || (hy != 0 && dx != 0)) && middle[0] == fc->unset)
        middle[0] = EDGE_POINT( p[0], bottom[0], dy);
    /* centre: the left one when hx is 0, the top one when hy is 0 */
    if ((!cornersSet || (hx != 0 && hy != 0)) && middle[hx] == fc->unset)
        middle[hx] = FastCentre(p[0], p[dx], bottom[dx], bottom[0]);
#undef EDGE_POINT
}

/* The points of a rectangle of the stack whose layout is known and whose
 * top and left edges are set (see KnownPoints), at least two pixels across
 * and down each way to its midpoints: its right and bottom midpoints and
 * its centre, in the general form's order, without a test, with the two
 * draws that follow *state, which is left after them. */
FAST_STEP void KnownStackPoints(const FASTCLOUD *fc, BYTE _huge *p, int hx, int dx, int hy, int dy, DWORD *state)
{
    BYTE _huge *middle = p + hy * fc->down;
    BYTE _huge *bottom = p + dy * fc->down;
    DWORD first = FirstDraws.multiplier[0] * *state + FirstDraws.increment[0];
    DWORD second = FirstDraws.multiplier[1] * *state + FirstDraws.increment[1];

    middle[dx] = FastMidpointFrom(fc, first, p[dx], bottom[dx], dy);
    bottom[hx] = FastMidpointFrom(fc, second, bottom[0], bottom[dx], dx);
    middle[hx] = FastCentre(p[0], p[dx], bottom[dx], bottom[0]);
    *state = second;
}

/* A quarter is split while it is at least two pixels across or down. */
#define SPLITS(dx, dy) ((dx) >= 2 || (dy) >= 2)

/* At most 2 apart each way: the quarters are too small to split. */
FAST_STEP void LeafRectangle(FASTCLOUD *fc, BYTE _huge *p, int dx, int dy, BOOL cornersSet)
{
    FastPoints(fc, p, dx >> 1, dx, dy >> 1, dy, cornersSet, TRUE);
}

/* At most SMALL_SIDE apart each way: the quarters are leaves, worked top
 * left, top right, bottom left, bottom right, as the stack would take them.
 * The corners of the quarters are the points of this rectangle. */
FAST_STEP void SmallRectangle(FASTCLOUD *fc, BYTE _huge *p, int dx, int dy, BOOL cornersSet)
{
    int hx = dx >> 1;
    int hy = dy >> 1;
    BYTE _huge *middle = p + hy * fc->down;

    FastPoints(fc, p, hx, dx, hy, dy, cornersSet, TRUE);
    if (SPLITS(hx, hy))
        LeafRectangle(fc, p, hx, hy, cornersSet);
    if (SPLITS(dx - hx, hy))
        LeafRectangle(fc, p + hx, dx - hx, hy, cornersSet);
    if (SPLITS(hx, dy - hy))
        LeafRectangle(fc, middle, hx, dy - hy, cornersSet);
    if (SPLITS(dx - hx, dy - hy))
        LeafRectangle(fc, middle + hx, dx - hx, dy - hy, cornersSet);
}

/* ------------------------------------------------- rectangles of known layout
 *
 * In a frame that was cleared before the picture (but for a top row carried
 * over), the depth-first order decides every "unset" test of a rectangle
 * whose corners are set: the rectangles above it and to its left are worked
 * to the last pixel before it, so its top and left edges are set; the ones
 * to its right and below come after it, so the inside of its right and
 * bottom edges is unset, and so is everything strictly inside it. Only the
 * frame's own top row and left column differ, and there `top` and `left`
 * say whether the edge is set. A quarter inherits the top edge of its
 * rectangle when it lies at the top, and its left edge when it lies at the
 * left; the others are set by the quarters worked before them. The points
 * are then worked without a single test, as straight code for each shape.
 *
 * In a rectangle one pixel across (dx 0) the left and the right edge are
 * one column, and in one a pixel down (dy 0) the top and bottom edge one
 * row; a midpoint that falls on a corner (a half of 0) is set. */
/* What a rectangle of known layout is worked with: the draws, the clamp
 * table and the frame's rows (see KnownMedium). */
typedef struct tagGRIDWORK {
    const int32_t *next;
    const BYTE *clamp;
    LONG down;
} GRIDWORK;

/* The points of the grid are as wide as addresses, so that a sum indexes
 * the table without being widened first. */
typedef intptr_t GRIDPOINT;

template <int DIST>
FAST_STEP GRIDPOINT GridMidpoint(GRIDWORK *w, GRIDPOINT a, GRIDPOINT b)
{
    GRIDPOINT displacement = MediumDisplacement(*w->next++, DIST);

    return w->clamp[displacement + displacement + a + b];
}

/* Point (X, Y) of a rectangle gets v: in the frame at f, and in the grid at
 * g of S points a row. */
template <int S, int X, int Y>
FAST_STEP void GridPut(GRIDWORK *w, GRIDPOINT *g, BYTE _huge *f, GRIDPOINT v)
{
    g[Y * S + X] = v;
    f[Y * w->down + X] = (BYTE)v;
}

/* The points of a rectangle of known layout, DX across and DY down, whose
 * top left corner is g in the grid and f in the frame. */
template <int S, int DX, int DY, bool TOP, bool LEFT>
FAST_STEP void KnownPoints(GRIDWORK *w, GRIDPOINT *g, BYTE _huge *f)
{
    constexpr int HX = DX >> 1;
    constexpr int HY = DY >> 1;
    constexpr int B = DY * S;

    if constexpr (HX != 0 && !TOP)
        GridPut<S, HX, 0>(w, g, f, GridMidpoint<DX>(w, g[0], g[DX]));
    if constexpr (HY != 0 && !(DX == 0 && LEFT))
        GridPut<S, DX, HY>(w, g, f, GridMidpoint<DY>(w, g[DX], g[B + DX]));
    if constexpr (HX != 0 && DY != 0)
        GridPut<S, HX, DY>(w, g, f, GridMidpoint<DX>(w, g[B], g[B + DX]));
    if constexpr (HY != 0 && DX != 0 && !LEFT)
        GridPut<S, 0, HY>(w, g, f, GridMidpoint<DY>(w, g[0], g[B]));
    if constexpr (HX != 0 && HY != 0)
        GridPut<S, HX, HY>(w, g, f, (g[0] + g[DX] + g[B + DX] + g[B] + 2) >> 2);
}

/* A rectangle of known layout and everything below it, quarters top left,
 * top right, bottom left, bottom right. */
template <int S, int DX, int DY, bool TOP, bool LEFT>
FAST_STEP void KnownTree(GRIDWORK *w, GRIDPOINT *g, BYTE _huge *f)
{
    constexpr int HX = DX >> 1;
    constexpr int HY = DY >> 1;

    KnownPoints<S, DX, DY, TOP, LEFT>(w, g, f);
    if constexpr (SPLITS(HX, HY))
        KnownTree<S, HX, HY, TOP, LEFT>(w, g, f);
    if constexpr (SPLITS(DX - HX, HY))
        KnownTree<S, DX - HX, HY, TOP, true>(w, g + HX, f + HX);
    if constexpr (SPLITS(HX, DY - HY))
        KnownTree<S, HX, DY - HY, true, LEFT>(w, g + HY * S, f + HY * w->down);
    if constexpr (SPLITS(DX - HX, DY - HY))
        KnownTree<S, DX - HX, DY - HY, true, true>(w, g + HY * S + HX, f + HY * w->down + HX);
}

/* The set points of a medium rectangle into its grid: the top row, the
 * left column and the bottom right corner. */
template <int S, int DY, int... X>
FAST_STEP void GridEdges(GRIDPOINT *g, const BYTE _huge *p, LONG down, std::integer_sequence<int, X...>)
{
    ((X < S ? (void)(g[X] = p[X]) : (void)0), ...);
    ((X >= 1 && X <= DY ? (void)(g[X * S] = p[X * down]) : (void)0), ...);
    g[DY * S + S - 1] = p[DY * down + S - 1];
}

/* A medium rectangle with set top and left edges, of one shape; one
 * function for each shape, found by KnownMediums. Each point is kept in a
 * grid of the rectangle's own as well as written to the frame: the
 * compiler knows that no frame write touches the grid, so a point just made
 * is taken from a register instead of being read back from the frame. */
template <int DX, int DY>
static void KnownMedium(GRIDWORK *shared, BYTE _huge *p)
{
    constexpr int S = DX + 1;
    GRIDPOINT g[(DY + 1) * S] = {};
    GRIDWORK w = *shared;

    if constexpr (SPLITS(DX, DY)) {
        GridEdges<S, DY>(g, p, w.down, std::make_integer_sequence<int, (DX > DY ? DX : DY) + 1>());
        KnownTree<S, DX, DY, true, true>(&w, g, p);
    }
    shared->next = w.next;
}

typedef void (*KNOWN_MEDIUM)(GRIDWORK *w, BYTE _huge *p);

template <int... K>
struct KnownMediumTable {
    static constexpr KNOWN_MEDIUM entries[] = { &KnownMedium<K / (MEDIUM_SIDE + 1), K % (MEDIUM_SIDE + 1)>... };
};

template <int... K>
static constexpr const KNOWN_MEDIUM *KnownMediumsOf(std::integer_sequence<int, K...>)
{
    return KnownMediumTable<K...>::entries;
}

/* By shape, dx * (MEDIUM_SIDE + 1) + dy. */
static const KNOWN_MEDIUM *const KnownMediums =
    KnownMediumsOf(std::make_integer_sequence<int, (MEDIUM_SIDE + 1) * (MEDIUM_SIDE + 1)>());

/* The medium rectangles, whose quarters are small ones. Code is made for
 * each shape of small rectangle, and for each shape of medium one that
 * usual screens give: with the shape constant, every offset and every test
 * of splitting folds away, and only a few shapes occur on any one frame, so
 * only their code is ever hot. */
#define SMALL_SHAPE(dx, dy) ((dx) * (SMALL_SIDE + 1) + (dy))
#define SMALL_CASE(dx, dy)                                 \
    case SMALL_SHAPE(dx, dy):                              \
        SmallRectangle(fc, quarter[k], dx, dy, TRUE);      \
        break;
#define MEDIUM_SHAPE(dx, dy) ((dx) * (MEDIUM_SIDE + 1) + (dy))
#define MEDIUM_CASE(dx, dy)                                \
    case MEDIUM_SHAPE(dx, dy):                             \
        KnownMedium(fc, p, dx, dy);                        \
        break;

/* A medium rectangle of a shape known here, with set corners: its points,
 * then its quarters. */
FAST_STEP void KnownMedium(FASTCLOUD *fc, BYTE _huge *p, int dx, int dy)
{
    int hx = dx >> 1;
    int hy = dy >> 1;
    BYTE _huge *middle = p + hy * fc->down;

    FastPoints(fc, p, hx, dx, hy, dy, TRUE, TRUE);
    if (SPLITS(hx, hy))
        SmallRectangle(fc, p, hx, hy, TRUE);
    if (SPLITS(dx - hx, hy))
        SmallRectangle(fc, p + hx, dx - hx, hy, TRUE);
    if (SPLITS(hx, dy - hy))
        SmallRectangle(fc, middle, hx, dy - hy, TRUE);
    if (SPLITS(dx - hx, dy - hy))
        SmallRectangle(fc, middle + hx, dx - hx, dy - hy, TRUE);
}

/* A medium rectangle of any shape: its points, then each quarter by the
 * code made for the quarter's shape when the corners are set. */
FAST_STEP void AnyMedium(FASTCLOUD *fc, BYTE _huge *p, int dx, int dy)
{
    int hx = dx >> 1;
    int hy = dy >> 1;
    BYTE _huge *quarter[4];
    int across[4];
    int down[4];
    int k;

    FastPoints(fc, p, hx, dx, hy, dy, fc->cornersSet, TRUE);

    /* top left, top right, bottom left, bottom right */
    quarter[0] = p;
    quarter[1] = p + hx;
    quarter[2] = p + hy * fc->down;
    quarter[3] = quarter[2] + hx;
    across[0] = across[2] = hx;
    across[1] = across[3] = dx - hx;
    down[0] = down[1] = hy;
    down[2] = down[3] = dy - hy;
    for (k = 0; k < 4; k++) {
        if (!fc->cornersSet) {
            if (SPLITS(across[k], down[k]))
                SmallRectangle(fc, quarter[k], across[k], down[k], FALSE);
            continue;
        }
        switch (SMALL_SHAPE(across[k], down[k])) {
        SMALL_CASE(0, 2) SMALL_CASE(0, 3) SMALL_CASE(0, 4)
        SMALL_CASE(1, 2) SMALL_CASE(1, 3) SMALL_CASE(1, 4)
        SMALL_CASE(2, 0) SMALL_CASE(2, 1) SMALL_CASE(2, 2) SMALL_CASE(2, 3) SMALL_CASE(2, 4)
        SMALL_CASE(3, 0) SMALL_CASE(3, 1) SMALL_CASE(3, 2) SMALL_CASE(3, 3) SMALL_CASE(3, 4)
        SMALL_CASE(4, 0) SMALL_CASE(4, 1) SMALL_CASE(4, 2) SMALL_CASE(4, 3) SMALL_CASE(4, 4)
        default: /* too small to split: its points are all there */
            break;
        }
    }
}

/* A medium rectangle and everything below it. The shapes that usual
 * screens give have code of their own; the others share code made for
 * their quarters' shapes. */
FAST_STEP void WorkMedium(FASTCLOUD *fc, BYTE _huge *p, int dx, int dy)
{
    if (!fc->cornersSet) {
        AnyMedium(fc, p, dx, dy);
        return;
    }
    switch (MEDIUM_SHAPE(dx, dy)) {
    MEDIUM_CASE(4, 2) MEDIUM_CASE(4, 3) MEDIUM_CASE(4, 4) MEDIUM_CASE(4, 5) MEDIUM_CASE(4, 6)
    MEDIUM_CASE(5, 2) MEDIUM_CASE(5, 3) MEDIUM_CASE(5, 4) MEDIUM_CASE(5, 5) MEDIUM_CASE(5, 6)
    MEDIUM_CASE(6, 2) MEDIUM_CASE(6, 3) MEDIUM_CASE(6, 4) MEDIUM_CASE(6, 5) MEDIUM_CASE(6, 6)
    MEDIUM_CASE(7, 2) MEDIUM_CASE(7, 3) MEDIUM_CASE(7, 4) MEDIUM_CASE(7, 5) MEDIUM_CASE(7, 6)
    MEDIUM_CASE(8, 2) MEDIUM_CASE(8, 3) MEDIUM_CASE(8, 4) MEDIUM_CASE(8, 5) MEDIUM_CASE(8, 6)
    default:
        AnyMedium(fc, p, dx, dy);
        break;
    }
}

/* The medium rectangle at p, dx across and dy down, or with quarters its
 * four quarters, which are medium ones: one call for all four, so that the
 * generator's state is fetched and put back once. With known, the
 * rectangle's layout is known (see KnownPoints) and its top and left edges
 * are set. */
static __attribute__((noinline)) void MediumRectangles(FASTCLOUD *shared, BYTE _huge *p, int dx, int dy,
                                                       BOOL quarters, BOOL known)
{
    int hx = dx >> 1;
    int hy = dy >> 1;
    BYTE _huge *corner[4];
    int across[4];
    int down[4];
    int count = 4;
    int k;

    if (quarters) {
        corner[0] = p;
        corner[1] = p + hx;
        corner[2] = p + hy * shared->down;
        corner[3] = corner[2] + hx;
        across[0] = across[2] = hx;
        across[1] = across[3] = dx - hx;
        down[0] = down[1] = hy;
        down[2] = down[3] = dy - hy;
    } else {
        corner[0] = p;
        across[0] = dx;
        down[0] = dy;
        count = 1;
    }
    if (known) {
        /* Only the draws, the clamp and the rows: built here rather than
         * copied out of the caller's record, whose pointer to the draws was
         * just written (a wide load of it would wait for that write). */
        GRIDWORK w = { shared->next, shared->clamp, shared->down };

        for (k = 0; k < count; k++)
            if (SPLITS(across[k], down[k]))
                KnownMediums[MEDIUM_SHAPE(across[k], down[k])](&w, corner[k]);
        shared->next = w.next;
    } else {
        FASTCLOUD fc = *shared;

        for (k = 0; k < count; k++)
            if (SPLITS(across[k], down[k]))
                WorkMedium(&fc, corner[k], across[k], down[k]);
        shared->next = fc.next;
    }
}

/* ---------------------------------------------- medium rectangles side by side
 *
 * The straight code above works one medium rectangle at a time, some eight
 * scalar instructions a point. Here the medium rectangles of one shape are
 * worked eight at once, one to a lane of a vector: the same points in the
 * same order, so that one vector instruction does for eight points.
 *
 * What makes that possible:
 * - Draws. A rectangle of known layout takes a fixed number of draws, a
 *   contiguous run of the generator's sequence, so the stack walk only
 *   notes the generator's state before the run and steps past it. Draw j of
 *   the run is then A_(j+1) * state + C_(j+1), with constants known for
 *   every point, so each lane makes its own draws without a chain.
 * - Order. In a quadrant whose medium rectangles all lie at one depth of
 *   the subdivision (see UniformMediums), the walk itself sets only their
 *   corners; it never reads a point inside one, nor its edges between the
 *   corners. A medium rectangle's right column and bottom row are made from
 *   its corners alone (each edge point from the two ends of its edge, which
 *   lie on the same side), and its inside from its four sides. So the
 *   rectangles noted are worked in two passes: first the right columns and
 *   bottom rows of all of them, which are the left columns and top rows of
 *   their neighbours, then the insides, in any order. The medium rectangles
 *   on the frame's top row or left column are not noted: they are worked at
 *   once, and read and write only points of their own row or column of
 *   rectangles and corners.
 * The values are those of MediumMidpoint: with the product of the draw,
 * the scale and an edge's length exact in 32 bits (see SideBySideScale),
 * the displacement is that product shifted down, the average and the clamp
 * are the general form's. */

/* Noted at most this many before they are worked: those of some 10,000
 * pixels, whose frame bytes stay in the cache between the two passes. */
#define NOTED_MAX 256

#ifdef DRAWS_FOR_AVX2
#include <immintrin.h>

/* The steps below pass vectors by value; they melt into their callers, so
 * that no call between code for AVX2 and code without it passes one (in a
 * checked build, where they stay calls, GCC passes them in memory either
 * way). GCC's note that the two would pass them differently is moot. */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

/* The shapes worked side by side: DX and DY from SIDE_LEAST to MEDIUM_SIDE. */
#define SIDE_LEAST 2

/* What the lanes are worked with, the same for all eight. */
typedef struct tagSIDEWORK {
    LONG down;
    int shift;
    LANE_INTS lowest;                    /* the bytes of values 1 and count - 1 */
    LANE_INTS highest;
    LANE_INTS scaled[MEDIUM_SIDE + 1];   /* scale * dist, by dist */
} SIDEWORK;

/* The draws a rectangle of known layout takes (see KnownPoints). */
constexpr int KnownDraws(int dx, int dy, bool top, bool left)
{
    int hx = dx >> 1;
    int hy = dy >> 1;
    int n = (hx != 0 && !top) + (hy != 0 && !(dx == 0 && left)) + (hx != 0 && dy != 0) +
            (hy != 0 && dx != 0 && !left);

    if (SPLITS(hx, hy))
        n += KnownDraws(hx, hy, top, left);
    if (SPLITS(dx - hx, hy))
        n += KnownDraws(dx - hx, hy, top, true);
    if (SPLITS(hx, dy - hy))
        n += KnownDraws(hx, dy - hy, true, left);
    if (SPLITS(dx - hx, dy - hy))
        n += KnownDraws(dx - hx, dy - hy, true, true);
    return n;
}

/* A_k and C_k of k steps of the generator, at compile time. */
constexpr uint32_t JumpMultiplier(int k)
{
    uint32_t a = 1;

    while (k-- > 0)
        a *= RANDOM_MULTIPLIER;
    return a;
}

constexpr uint32_t JumpIncrement(int k)
{
    uint32_t c = 0;

    while (k-- > 0)
        c = c * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return c;
}

/* Which pass makes point (X, Y) of a medium rectangle DX across and DY
 * down: 0 its right column and bottom row, 1 its inside. */
constexpr int PassOf(int dx, int dy, int x, int y)
{
    return x == dx || y == dy ? 0 : 1;
}

/* Moving bytes between the frame and the lanes. A lane's row is up to
 * eight bytes in a row of the frame, so a row of all eight lanes is an
 * 8 x 8 block of bytes turned on its side (Transpose: twelve instructions
 * for 64 points); a single point of all lanes is put together byte by byte
 * in a vector register. Done with AVX2's own instructions: GCC makes poor
 * code for widening and narrowing vectors of eight bytes. */
#define LANE_STEP static inline __attribute__((always_inline, target("avx2")))

/* The low eight bytes of in[0 .. 7] are eight rows; the result holds the
 * columns, two to a register: column 2j in the low half of out[j], 2j + 1
 * in its high half. */
LANE_STEP void Transpose(const __m128i *in, __m128i *out)
{
    __m128i p01 = _mm_unpacklo_epi8(in[0], in[1]);
    __m128i p23 = _mm_unpacklo_epi8(in[2], in[3]);
    __m128i p45 = _mm_unpacklo_epi8(in[4], in[5]);
    __m128i p67 = _mm_unpacklo_epi8(in[6], in[7]);
    __m128i q0 = _mm_unpacklo_epi16(p01, p23); /* columns 0 .. 3 of rows 0 .. 3 */
    __m128i q1 = _mm_unpackhi_epi16(p01, p23); /* columns 4 .. 7 */
    __m128i q2 = _mm_unpacklo_epi16(p45, p67); /* the same of rows 4 .. 7 */
    __m128i q3 = _mm_unpackhi_epi16(p45, p67);

    out[0] = _mm_unpacklo_epi32(q0, q2);
    out[1] = _mm_unpackhi_epi32(q0, q2);
    out[2] = _mm_unpacklo_epi32(q1, q3);
    out[3] = _mm_unpackhi_epi32(q1, q3);
}

/* Column x of a Transpose, widened to a lane each. */
LANE_STEP LANE_INTS ColumnOf(const __m128i *columns, int x)
{
    __m128i pair = columns[x >> 1];

    return (LANE_INTS)_mm256_cvtepu8_epi32((x & 1) != 0 ? _mm_unpackhi_epi64(pair, pair) : pair);
}

/* The lanes' bytes of v, in the low eight bytes. */
LANE_STEP __m128i BytesOf(LANE_INTS v)
{
    const __m256i lowByte = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                             0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    __m256i bytes = _mm256_shuffle_epi8((__m256i)v, lowByte);

    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1)));
}

/* Points x = 0 .. N - 1 of each lane's row at `offset` into g[0 .. N - 1].
 * Only the N bytes are read: past them the frame may end. */
template <int N>
LANE_STEP void LanesRow(BYTE _huge *const *lanes, LONG offset, LANE_INTS *g)
{
    __m128i rows[LANES];
    __m128i columns[LANES / 2];
    int k;

#pragma GCC unroll 8
    for (k = 0; k < LANES; k++) {
        uint64_t bytes = 0;

        memcpy(&bytes, lanes[k] + offset, N);
        rows[k] = _mm_cvtsi64_si128((long long)bytes);
    }
    Transpose(rows, columns);
#pragma GCC unroll 8
    for (k = 0; k < N; k++)
        g[k] = ColumnOf(columns, k);
}

/* The other way: g[0 .. N - 1] into N bytes of each lane's row. */
template <int N>
LANE_STEP void PutLanesRow(BYTE _huge *const *lanes, LONG offset, const LANE_INTS *g)
{
    __m128i columns[LANES];
    __m128i rows[LANES / 2];
    int k;

#pragma GCC unroll 8
    for (k = 0; k < LANES; k++)
        columns[k] = k < N ? BytesOf(g[k]) : _mm_setzero_si128();
    Transpose(columns, rows);
#pragma GCC unroll 8
    for (k = 0; k < LANES; k++) {
        __m128i pair = rows[k >> 1];
        uint64_t bytes = (uint64_t)_mm_cvtsi128_si64((k & 1) != 0 ? _mm_unpackhi_epi64(pair, pair) : pair);

        memcpy(lanes[k] + offset, &bytes, N);
    }
}

/* The point at `offset` from each lane's corner. */
LANE_STEP LANE_INTS LanesAt(BYTE _huge *const *lanes, LONG offset)
{
    __m128i v = _mm_cvtsi32_si128(lanes[0][offset]);

    v = _mm_insert_epi8(v, lanes[1][offset], 1);
    v = _mm_insert_epi8(v, lanes[2][offset], 2);
    v = _mm_insert_epi8(v, lanes[3][offset], 3);
    v = _mm_insert_epi8(v, lanes[4][offset], 4);
    v = _mm_insert_epi8(v, lanes[5][offset], 5);
    v = _mm_insert_epi8(v, lanes[6][offset], 6);
    v = _mm_insert_epi8(v, lanes[7][offset], 7);
    return (LANE_INTS)_mm256_cvtepu8_epi32(v);
}

LANE_STEP void PutLanes(BYTE _huge *const *lanes, LONG offset, LANE_INTS v)
{
    __m128i bytes = BytesOf(v);

    lanes[0][offset] = (BYTE)_mm_extract_epi8(bytes, 0);
    lanes[1][offset] = (BYTE)_mm_extract_epi8(bytes, 1);
    lanes[2][offset] = (BYTE)_mm_extract_epi8(bytes, 2);
    lanes[3][offset] = (BYTE)_mm_extract_epi8(bytes, 3);
    lanes[4][offset] = (BYTE)_mm_extract_epi8(bytes, 4);
    lanes[5][offset] = (BYTE)_mm_extract_epi8(bytes, 5);
    lanes[6][offset] = (BYTE)_mm_extract_epi8(bytes, 6);
    lanes[7][offset] = (BYTE)_mm_extract_epi8(bytes, 7);
}

/* The lesser and the greater of two vectors, lane by lane. GCC takes ?:
 * for vectors; for others, a mask. */
LANE_STEP LANE_INTS Greater(LANE_INTS a, LANE_INTS b)
{
#if defined(__GNUC__) && !defined(__clang__)
    return a > b ? a : b;
#else
    LANE_INTS below = (LANE_INTS)(a < b);

    return (a & ~below) | (b & below);
#endif
}

LANE_STEP LANE_INTS Lesser(LANE_INTS a, LANE_INTS b)
{
#if defined(__GNUC__) && !defined(__clang__)
    return a < b ? a : b;
#else
    LANE_INTS below = (LANE_INTS)(a < b);

    return (a & below) | (b & ~below);
#endif
}

/* Point P of the grid from its edge's ends A and B, DIST apart, with draw
 * J of the run, in pass PASS only. */
template <int DX, int DY, int PASS, int P, int A, int B, int DIST, int J>
LANE_STEP void SideMidpoint(const SIDEWORK *w, LANE_INTS *g, const LANE_WORDS *state)
{
    if constexpr (PassOf(DX, DY, P % (DX + 1), P / (DX + 1)) == PASS) {
        LANE_WORDS s = *state * JumpMultiplier(J + 1) + JumpIncrement(J + 1);
        LANE_INTS r = (LANE_INTS)((s >> RANDOM_SHIFT) & RAND_MAX16);
        LANE_INTS v = (((r - RANDOM_MIDDLE) * w->scaled[DIST]) >> w->shift) + ((g[A] + g[B] + 1) >> 1);

        g[P] = Lesser(Greater(v, w->lowest), w->highest);
    }
}

/* KnownTree side by side: the rectangle DX0 across and DY0 down at (X0, Y0)
 * of the medium one, DX by DY, whose first draw is J of the run. */
template <int DX, int DY, int PASS, int X0, int Y0, int DX0, int DY0, bool TOP, bool LEFT, int J>
LANE_STEP void SideTree(const SIDEWORK *w, LANE_INTS *g, const LANE_WORDS *state)
{
    constexpr int S = DX + 1;
    constexpr int HX = DX0 >> 1;
    constexpr int HY = DY0 >> 1;
    constexpr int P = Y0 * S + X0;
    constexpr int B = DY0 * S;
    constexpr bool TOP_POINT = HX != 0 && !TOP;
    constexpr bool RIGHT_POINT = HY != 0 && !(DX0 == 0 && LEFT);
    constexpr bool BOTTOM_POINT = HX != 0 && DY0 != 0;
    constexpr bool LEFT_POINT = HY != 0 && DX0 != 0 && !LEFT;
    constexpr int JR = J + TOP_POINT;
    constexpr int JB = JR + RIGHT_POINT;
    constexpr int JL = JB + BOTTOM_POINT;
    constexpr int J1 = JL + LEFT_POINT; /* the first quarter's first draw */
    constexpr int J2 = J1 + (SPLITS(HX, HY) ? KnownDraws(HX, HY, TOP, LEFT) : 0);
    constexpr int J3 = J2 + (SPLITS(DX0 - HX, HY) ? KnownDraws(DX0 - HX, HY, TOP, true) : 0);
    constexpr int J4 = J3 + (SPLITS(HX, DY0 - HY) ? KnownDraws(HX, DY0 - HY, true, LEFT) : 0);

    if constexpr (TOP_POINT)
        SideMidpoint<DX, DY, PASS, P + HX, P, P + DX0, DX0, J>(w, g, state);
    if constexpr (RIGHT_POINT)
        SideMidpoint<DX, DY, PASS, P + HY * S + DX0, P + DX0, P + B + DX0, DY0, JR>(w, g, state);
    if constexpr (BOTTOM_POINT)
        SideMidpoint<DX, DY, PASS, P + B + HX, P + B, P + B + DX0, DX0, JB>(w, g, state);
    if constexpr (LEFT_POINT)
        SideMidpoint<DX, DY, PASS, P + HY * S, P, P + B, DY0, JL>(w, g, state);
    /* a centre lies inside the medium rectangle: the second pass */
    if constexpr (HX != 0 && HY != 0 && PASS == 1)
        g[P + HY * S + HX] = (g[P] + g[P + DX0] + g[P + B + DX0] + g[P + B] + 2) >> 2;
    if constexpr (SPLITS(HX, HY))
        SideTree<DX, DY, PASS, X0, Y0, HX, HY, TOP, LEFT, J1>(w, g, state);
    if constexpr (SPLITS(DX0 - HX, HY))
        SideTree<DX, DY, PASS, X0 + HX, Y0, DX0 - HX, HY, TOP, true, J2>(w, g, state);
    if constexpr (SPLITS(HX, DY0 - HY))
        SideTree<DX, DY, PASS, X0, Y0 + HY, HX, DY0 - HY, true, LEFT, J3>(w, g, state);
    if constexpr (SPLITS(DX0 - HX, DY0 - HY))
        SideTree<DX, DY, PASS, X0 + HX, Y0 + HY, DX0 - HX, DY0 - HY, true, true, J4>(w, g, state);
}

/* One pass over eight medium rectangles DX by DY, whose top left corners
 * are `lanes` and whose runs of draws follow `states`: the pass reads from
 * the frame what it is made from (the first the corners, the second the
 * four sides) and writes what it made. A row of a lane is at most eight
 * points at once; with DX 8 its last point, on the right column, goes on
 * its own. */
template <int DX, int DY, int PASS>
LANE_STEP void SideBySideIn(const SIDEWORK *w, BYTE _huge *const *lanes, const DWORD *states)
{
    constexpr int S = DX + 1;
    constexpr int ROW = S < LANES ? S : LANES; /* the points of a row taken at once */
    LANE_INTS g[(DY + 1) * S];
    LANE_WORDS state;
    LONG down = w->down;
    int x;
    int y;

    memcpy(&state, states, sizeof state);
    if constexpr (PASS == 0) {
        g[DX] = LanesAt(lanes, DX);
        LanesRow<ROW>(lanes, DY * down, &g[DY * S]);
        if constexpr (ROW < S)
            g[DY * S + DX] = LanesAt(lanes, DY * down + DX);
    } else {
        LanesRow<ROW>(lanes, 0, &g[0]);
        LanesRow<ROW>(lanes, DY * down, &g[DY * S]);
#pragma GCC unroll 8
        for (y = 1; y < DY; y++) {
            g[y * S] = LanesAt(lanes, y * down);
            g[y * S + DX] = LanesAt(lanes, y * down + DX);
        }
        if constexpr (ROW < S) {
            g[DX] = LanesAt(lanes, DX);
            g[DY * S + DX] = LanesAt(lanes, DY * down + DX);
        }
    }
    SideTree<DX, DY, PASS, 0, 0, DX, DY, true, true, 0>(w, g, &state);
    if constexpr (PASS == 0) {
#pragma GCC unroll 8
        for (y = 1; y < DY; y++)
            PutLanes(lanes, y * down + DX, g[y * S + DX]);
        /* the bottom row with its left corner, and its right one when the
         * row is taken whole: both as they were */
        PutLanesRow<ROW>(lanes, DY * down, &g[DY * S]);
    } else {
        /* the inside with the left column, and the right one when the row
         * is taken whole, as they were */
#pragma GCC unroll 8
        for (y = 1; y < DY; y++)
            PutLanesRow<ROW>(lanes, y * down, &g[y * S]);
    }
    (void)x;
}

typedef void (*SIDE_BY_SIDE)(const SIDEWORK *w, BYTE _huge *const *lanes, const DWORD *states);

/* Each pass of each shape, made for AVX2. */
template <int DX, int DY, int PASS>
static __attribute__((target("avx2"))) void SideBySideAvx2(const SIDEWORK *w, BYTE _huge *const *lanes,
                                                            const DWORD *states)
{
    SideBySideIn<DX, DY, PASS>(w, lanes, states);
}

constexpr bool SideShape(int dx, int dy)
{
    return dx >= SIDE_LEAST && dy >= SIDE_LEAST;
}

/* The code of a pass, by shape: null for the shapes not worked side by
 * side. K is MEDIUM_SHAPE(dx, dy). */
template <int K, int PASS>
constexpr SIDE_BY_SIDE SideCode()
{
    constexpr int DX = K / (MEDIUM_SIDE + 1);
    constexpr int DY = K % (MEDIUM_SIDE + 1);

    if constexpr (SideShape(DX, DY))
        return &SideBySideAvx2<DX, DY, PASS>;
    else
        return nullptr;
}

#define SHAPES ((MEDIUM_SIDE + 1) * (MEDIUM_SIDE + 1))
typedef SIDE_BY_SIDE SIDE_BY_SHAPE[SHAPES];

template <int... K>
struct SideTable {
    static constexpr SIDE_BY_SHAPE passes[2] = { { SideCode<K, 0>()... }, { SideCode<K, 1>()... } };
};

template <int... K>
static constexpr const SIDE_BY_SHAPE *SideTableOf(std::integer_sequence<int, K...>)
{
    return SideTable<K...>::passes;
}

static const SIDE_BY_SHAPE *const SideCodes = SideTableOf(std::make_integer_sequence<int, SHAPES>());

/* The draws of a medium rectangle of known layout, by shape. */
template <int... K>
struct DrawTable {
    static constexpr int draws[] = { (SPLITS(K / (MEDIUM_SIDE + 1), K % (MEDIUM_SIDE + 1))
                                          ? KnownDraws(K / (MEDIUM_SIDE + 1), K % (MEDIUM_SIDE + 1), true, true)
                                          : 0)... };
};

template <int... K>
static constexpr const int *DrawsOf(std::integer_sequence<int, K...>)
{
    return DrawTable<K...>::draws;
}

static const int *const MediumDraws = DrawsOf(std::make_integer_sequence<int, SHAPES>());

/* The medium rectangles noted in a quadrant: of four shapes at most, the
 * least and the greatest width with the least and the greatest height,
 * each kept apart. */
#define NOTED_SHAPES 4

static struct {
    int leastAcross;
    int leastDown;
    int total;
    int count[NOTED_SHAPES];
    int bordered[NOTED_SHAPES]; /* how many of them had the first pass */
    int shape[NOTED_SHAPES];    /* MEDIUM_SHAPE(dx, dy) */
    DWORD multiplier[NOTED_SHAPES]; /* the steps of the generator over the draws of one */
    DWORD increment[NOTED_SHAPES];
    /* room for a last group of fewer than eight to be filled up */
    BYTE _huge *corner[NOTED_SHAPES][NOTED_MAX + LANES]; /* the top left corner */
    DWORD state[NOTED_SHAPES][NOTED_MAX + LANES];        /* the generator's state before the rectangle's draws */
    SIDEWORK work;
} Noted;

/* TRUE when the medium rectangles of a quadrant dx across and dy down may
 * be worked side by side: AVX2 is there, the scale keeps every product of a
 * medium edge exact in 32 bits (16384 * |scale| * MEDIUM_SIDE below 2^31),
 * and they all lie at one depth of the subdivision, in shapes with code. At
 * each depth the rectangles are of two widths at most, the least and the
 * greatest, and the same for their heights. Sets up Noted for them. */
static BOOL SideBySideFits(const FASTCLOUD *fc, int dx, int dy)
{
    int leastAcross = dx;
    int mostAcross = dx;
    int leastDown = dy;
    int mostDown = dy;
    int k;
    int i;

    if (!__builtin_cpu_supports("avx2") || fc->scale < -16383 || fc->scale > 16383)
        return FALSE;
    while (mostAcross > MEDIUM_SIDE || mostDown > MEDIUM_SIDE) {
        /* some may be medium at this depth, and others not */
        if (leastAcross <= MEDIUM_SIDE && leastDown <= MEDIUM_SIDE)
            return FALSE;
        leastAcross >>= 1;
        mostAcross -= mostAcross >> 1;
        leastDown >>= 1;
        mostDown -= mostDown >> 1;
    }
    if (!SideShape(leastAcross, leastDown))
        return FALSE;

    Noted.leastAcross = leastAcross;
    Noted.leastDown = leastDown;
    Noted.total = 0;
    for (k = 0; k < NOTED_SHAPES; k++) {
        int across = leastAcross + (k >> 1);
        int down = leastDown + (k & 1);

        Noted.count[k] = 0;
        Noted.bordered[k] = 0;
        /* Where the least and the greatest are one, the wider or taller
         * shape does not come up at this depth (and may lie past the
         * medium side). */
        if (across > mostAcross || down > mostDown) {
            Noted.shape[k] = -1;
            continue;
        }
        Noted.shape[k] = MEDIUM_SHAPE(across, down);
        Steps(MediumDraws[Noted.shape[k]], &Noted.multiplier[k], &Noted.increment[k]);
    }
    Noted.work.down = fc->down;
    Noted.work.shift = fc->shift;
    for (k = 0; k < LANES; k++) {
        Noted.work.lowest[k] = fc->lowest;
        Noted.work.highest[k] = fc->highest;
        for (i = 0; i <= MEDIUM_SIDE; i++)
            Noted.work.scaled[i][k] = (int32_t)(fc->scale * i);
    }
    return TRUE;
}

/* A pass over the noted rectangles of shape k from `first`, eight of them
 * or fewer: a group of fewer fills its lanes with its first rectangle
 * again, which writes the same bytes twice. */
static void SidePass(int pass, int k, int first)
{
    int i;

    for (i = Noted.count[k]; i < first + LANES; i++) {
        Noted.corner[k][i] = Noted.corner[k][first];
        Noted.state[k][i] = Noted.state[k][first];
    }
    SideCodes[pass][Noted.shape[k]](&Noted.work, &Noted.corner[k][first], &Noted.state[k][first]);
}

/* Notes the medium rectangle at p, dx across and dy down, whose draws
 * follow *state, and steps *state past them in one jump. Its right column
 * and bottom row, made from its corners alone, are made as soon as eight
 * of its shape are noted. */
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

/* Works the rest of the noted rectangles: the first pass for those still
 * without it, then the second for all. */
static void WorkNoted(void)
{
    int k;
    int i;

    if (Noted.total == 0)
        return;
    for (k = 0; k < NOTED_SHAPES; k++)
        if (Noted.bordered[k] < Noted.count[k])
            SidePass(0, k, Noted.bordered[k]);
    for (k = 0; k < NOTED_SHAPES; k++) {
        for (i = 0; i < Noted.count[k]; i += LANES)
            SidePass(1, k, i);
        Noted.count[k] = 0;
        Noted.bordered[k] = 0;
    }
    Noted.total = 0;
}

#else /* without AVX2 the medium rectangles are worked one at a time */

static BOOL SideBySideFits(const FASTCLOUD *, int, int)
{
    return FALSE;
}

FAST_STEP void NoteMedium(BYTE _huge *, int, int, DWORD *)
{
}

static void WorkNoted(void)
{
}

static struct {
    int total;
} Noted;

#endif /* DRAWS_FOR_AVX2 */

/* The run time generator's state, or `seed` when the run time's next
 * numbers are not its generator's. */
static DWORD GeneratorState(DWORD seed)
{
    unsigned int state = (unsigned int)seed;

    crt_get_rand_state(&state);
    return (DWORD)state;
}

/* TRUE when a rectangle whose top left corner is (x0, y0) has a known
 * layout with set top and left edges: inside the frame's left column, and
 * below its top row unless that came set. */
FAST_STEP BOOL KnownEdges(const FASTCLOUD *fc, int x0, int y0)
{
    return fc->knownLayout && x0 > 0 && (y0 > 0 || fc->topRowSet);
}

/* A medium rectangle, or with `family` the four medium quarters of one,
 * worked alone. Side by side that is one on the frame's top row or left
 * column, which takes its draws from *state and leaves it after them. */
FAST_STEP void MediumAlone(FASTCLOUD *fc, int x0, int y0, int x1, int y1, BOOL family, BOOL sideBySide, DWORD *state)
{
    if (sideBySide) {
        DrawAheadFor(fc, *state, STEP_DRAWS_MADE);
        MediumRectangles(fc, FastPixel(fc, x0, y0), x1 - x0, y1 - y0, family, FALSE);
        *state = StateTaken(fc);
    } else {
        KeepDrawsAhead(fc, DRAWS_PER_STEP);
        MediumRectangles(fc, FastPixel(fc, x0, y0), x1 - x0, y1 - y0, family, KnownEdges(fc, x0, y0));
    }
}

/* Works the rectangles on RegionStack, those of the quadrant (qx0, qy0)-(qx1,
 * qy1), depth first. With a budget (in pixels, 0 for none) it returns FALSE
 * once the medium rectangles worked cover that many, the rest left on the
 * stack and the run time's state that of the draws taken; then it may be
 * called again for the rest. A sliced picture has no pump points (its
 * caller pumps between the slices). TRUE when the stack is worked off or
 * the picture stopped. */
static BOOL WorkRegions(int16_t qx0, int16_t qy0, int16_t qx1, int16_t qy1, LONG budget, BOOL sliced)
{
    FASTCLOUD fc;
    int16_t pumpStep = CloudGenerator.pumpStep;
    /* With pump points this far down, small rectangles must go through the
     * stack like the others. */
    BOOL takeMedium = pumpStep > MEDIUM_HALF && NarrowScale();
    BOOL sideBySide;
    BOOL family;
    LONG worked = 0;
    int top;
    /* Side by side, the generator's state after the draws taken so far
     * (see PointDrawsFrom); otherwise the draws made ahead know it. */
    DWORD state;

    fc.down = -(LONG)DisplayState.RowBytes;
    fc.origin = DisplayState.FrameBuffer + DisplayState.CurrentFrame +
                (DWORD)(DisplayState.ScreenHeight - 1) * DisplayState.RowBytes;
    fc.unset = (BYTE)DisplayState.FirstUsable;
    fc.lowest = (LONG)DisplayState.FirstUsable + 1;
    fc.highest = (LONG)DisplayState.FirstUsable + DisplayState.UsableCount - 1;
    fc.shift = CloudGenerator.shift;
    fc.scale = CloudGenerator.scale;
    fc.scaleAtTop = (int64_t)fc.scale << (WIDEST_SHIFT - fc.shift);
    fc.exactLength = fc.scale == 0 ? MAX_CLOUD_SIDE : (int)((EXACT_PRODUCT - 1) / (fc.scale < 0 ? -fc.scale : fc.scale));
    fc.cornersSet = ZeroStaysBehind && FastPixel(&fc, qx0, qy0)[0] != fc.unset &&
                    FastPixel(&fc, qx1, qy0)[0] != fc.unset && FastPixel(&fc, qx1, qy1)[0] != fc.unset &&
                    FastPixel(&fc, qx0, qy1)[0] != fc.unset;
    /* After a stop the quadrants before this one are left unfinished. */
    if (DisplayState.StopFlag)
        Layout = LAYOUT_UNKNOWN;
    fc.knownLayout = fc.cornersSet && Layout != LAYOUT_UNKNOWN;
    fc.topRowSet = Layout == LAYOUT_TOP_ROW_SET;
    fc.clamp = ClampTable + SUM_BELOW;
    RaisedScale = (int32_t)fc.scale * ((int32_t)1 << (WIDEST_SHIFT - fc.shift));
    DrawAhead(&fc, GeneratorState(0)); /* FastFormFits found the generator left to us */
    sideBySide = takeMedium && fc.knownLayout && SideBySideFits(&fc, qx1 - qx0, qy1 - qy0);
    state = StateTaken(&fc);

    top = RegionStack.top;
    while (top >= 0) {
        int x0 = RegionStack.x0[top];
        int y0 = RegionStack.y0[top];
        int x1 = RegionStack.x1[top];
        int y1 = RegionStack.y1[top];
        int mx;
        int my;

        if (budget != 0 && worked >= budget) {
            WorkNoted();
            RegionStack.top = (int16_t)top;
            crt_set_rand_state(sideBySide ? state : StateTaken(&fc));
            return FALSE;
        }
        top--;
        if (takeMedium && x1 - x0 <= MEDIUM_SIDE && y1 - y0 <= MEDIUM_SIDE) {
            worked += (LONG)(x1 - x0 + 1) * (y1 - y0 + 1);
            if (sideBySide && KnownEdges(&fc, x0, y0))
                NoteMedium(FastPixel(&fc, x0, y0), x1 - x0, y1 - y0, &state);
            else
                MediumAlone(&fc, x0, y0, x1, y1, FALSE, sideBySide, &state);
            if (Noted.total > NOTED_MAX - 4)
                WorkNoted();
            continue;
        }

        mx = (x0 + x1) >> 1;
        my = (y0 + y1) >> 1;
        if (sideBySide && KnownEdges(&fc, x0, y0)) {
            /* every rectangle of the stack there is larger than a medium one */
            KnownStackPoints(&fc, FastPixel(&fc, x0, y0), mx - x0, x1 - x0, my - y0, y1 - y0, &state);
        } else if (sideBySide) {
            PointDrawsFrom(&fc, state);
            FastPoints(&fc, FastPixel(&fc, x0, y0), mx - x0, x1 - x0, my - y0, y1 - y0, FALSE, FALSE);
            state = StateTaken(&fc);
        } else {
            KeepDrawsAhead(&fc, DRAWS_PER_STEP);
            FastPoints(&fc, FastPixel(&fc, x0, y0), mx - x0, x1 - x0, my - y0, y1 - y0, FALSE, FALSE);
        }

        /* Quarters that are medium ones are worked as soon as the pump
         * point is past, which is when the stack would give them; the
         * others are pushed, bottom right first (see PushQuarters). Inside
         * the frame the stack never grows past a few entries per level. */
        family = takeMedium && x1 - x0 <= 2 * MEDIUM_SIDE + 1 && y1 - y0 <= 2 * MEDIUM_SIDE + 1;
        if (!family) {
            if (x1 - mx >= 2 || y1 - my >= 2) {
                ++top;
                RegionStack.x0[top] = (int16_t)mx;
                RegionStack.y0[top] = (int16_t)my;
                RegionStack.x1[top] = (int16_t)x1;
                RegionStack.y1[top] = (int16_t)y1;
            }
            if (mx - x0 >= 2 || y1 - my >= 2) {
                ++top;
                RegionStack.x0[top] = (int16_t)x0;
                RegionStack.y0[top] = (int16_t)my;
                RegionStack.x1[top] = (int16_t)mx;
                RegionStack.y1[top] = (int16_t)y1;
            }
            if (x1 - mx >= 2 || my - y0 >= 2) {
                ++top;
                RegionStack.x0[top] = (int16_t)mx;
                RegionStack.y0[top] = (int16_t)y0;
                RegionStack.x1[top] = (int16_t)x1;
                RegionStack.y1[top] = (int16_t)my;
            }
            if (mx - x0 >= 2 || my - y0 >= 2) {
                ++top;
                RegionStack.x0[top] = (int16_t)x0;
                RegionStack.y0[top] = (int16_t)y0;
                RegionStack.x1[top] = (int16_t)mx;
                RegionStack.y1[top] = (int16_t)my;
            }
        }

        if (!sliced && mx - x0 == pumpStep) {
            /* Whatever runs inside the pump draws from the same generator,
             * and the part it shows is finished. */
            WorkNoted();
            crt_set_rand_state(sideBySide ? state : StateTaken(&fc));
            RegionStack.top = (int16_t)top;
            if (!PumpPoint((int16_t)x0, (int16_t)y0, (int16_t)mx, (int16_t)my)) {
                Layout = LAYOUT_UNKNOWN;
                return TRUE;
            }
            if (sideBySide)
                state = GeneratorState(state);
            else
                DrawAhead(&fc, GeneratorState(StateTaken(&fc)));
        }
        if (family) {
            worked += (LONG)(x1 - x0 + 1) * (y1 - y0 + 1);
            if (sideBySide && KnownEdges(&fc, x0, y0)) {
                int hx = mx - x0;
                int hy = my - y0;
                BYTE _huge *p = FastPixel(&fc, x0, y0);

                NoteMedium(p, hx, hy, &state);
                NoteMedium(p + hx, x1 - mx, hy, &state);
                NoteMedium(p + hy * fc.down, hx, y1 - my, &state);
                NoteMedium(p + hy * fc.down + hx, x1 - mx, y1 - my, &state);
                if (Noted.total > NOTED_MAX - 4)
                    WorkNoted();
            } else {
                MediumAlone(&fc, x0, y0, x1, y1, TRUE, sideBySide, &state);
            }
        }
    }
    WorkNoted();
    RegionStack.top = -1;
    crt_set_rand_state(sideBySide ? state : StateTaken(&fc));
    return TRUE;
}

void SubdivideInFrame(int16_t qx0, int16_t qy0, int16_t qx1, int16_t qy1)
{
    RegionStack.top = 0;
    RegionStack.x0[0] = qx0;
    RegionStack.y0[0] = qy0;
    RegionStack.x1[0] = qx1;
    RegionStack.y1[0] = qy1;
    WorkRegions(qx0, qy0, qx1, qy1, 0, FALSE);
}

/* ---------------------------------------------------- a picture in slices */

/* The picture being made in slices: its quadrants, and the one at work. */
static struct {
    BOOL begun;   /* since the last DrawCloudPicture or ForgetSlicedPicture */
    BOOL active;  /* begun and not yet finished */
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
    FramePoints(0, 0, right, bottom, &mx, &my);
    /* FillFrame's order: top left, top right, bottom left, bottom right. */
    Sliced.x0[0] = 0;  Sliced.y0[0] = 0;  Sliced.x1[0] = mx;    Sliced.y1[0] = my;
    Sliced.x0[1] = mx; Sliced.y0[1] = 0;  Sliced.x1[1] = right; Sliced.y1[1] = my;
    Sliced.x0[2] = 0;  Sliced.y0[2] = my; Sliced.x1[2] = mx;    Sliced.y1[2] = bottom;
    Sliced.x0[3] = mx; Sliced.y0[3] = my; Sliced.x1[3] = right; Sliced.y1[3] = bottom;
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
            RegionStack.top = 0;
            RegionStack.x0[0] = Sliced.x0[q];
            RegionStack.y0[0] = Sliced.y0[q];
            RegionStack.x1[0] = Sliced.x1[q];
            RegionStack.y1[0] = Sliced.y1[q];
        }
        if (!WorkRegions(Sliced.x0[q], Sliced.y0[q], Sliced.x1[q], Sliced.y1[q], budget, TRUE))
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



BOOL FastFormFits(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    if (!GeneratorLeftToUs())
        return FALSE;
    if (DisplayState.FrameBuffer == 0 || DisplayState.RowBytes < (DWORD)DisplayState.ScreenWidth)
        return FALSE;
    if (DisplayState.ScreenWidth > MAX_CLOUD_SIDE || DisplayState.ScreenHeight > MAX_CLOUD_SIDE)
        return FALSE;
    if (DisplayState.FirstUsable < 0 || DisplayState.FirstUsable > 255 || DisplayState.UsableCount == 0)
        return FALSE;
    return x0 >= 0 && x0 <= x1 && x1 < DisplayState.ScreenWidth && y0 >= 0 && y0 <= y1 &&
           y1 < DisplayState.ScreenHeight;
}

/* Sixteen bytes side by side, for the one look at a whole frame. */
typedef BYTE SIXTEEN_BYTES __attribute__((vector_size(16)));

/* TRUE when no byte of the current frame, from its first row in memory to
 * its last pixel, lies below FirstUsable: the least byte of all, sixteen
 * columns of them at a time. */
static BOOL NoByteBelowFirst(void)
{
    BYTE _huge *scan = DisplayState.FrameBuffer + DisplayState.CurrentFrame;
    DWORD length = (DWORD)(DisplayState.ScreenHeight - 1) * DisplayState.RowBytes + (DWORD)DisplayState.ScreenWidth;
    BYTE first = (BYTE)DisplayState.FirstUsable;
    SIXTEEN_BYTES least;
    BYTE lowest = 0xFF;
    DWORD i = 0;
    int k;

    if (first == 0)
        return TRUE;
    memset(&least, 0xFF, sizeof least);
    for (; i + sizeof least <= length; i += sizeof least) {
        SIXTEEN_BYTES sixteen;

        memcpy(&sixteen, scan + i, sizeof sixteen);
        least = sixteen < least ? sixteen : least;
    }
    for (k = 0; k < (int)sizeof least; k++)
        if (least[k] < lowest)
            lowest = least[k];
    for (; i < length; i++)
        if (scan[i] < lowest)
            lowest = scan[i];
    return lowest >= first;
}

/* TRUE when every byte of n at `row` is `unset`. */
static BOOL AllUnset(const BYTE _huge *row, DWORD n, BYTE unset)
{
    SIXTEEN_BYTES differs;
    SIXTEEN_BYTES all;
    BYTE any = 0;
    DWORD i = 0;
    int k;

    memset(&differs, 0, sizeof differs);
    memset(&all, unset, sizeof all);
    for (; i + sizeof all <= n; i += sizeof all) {
        SIXTEEN_BYTES sixteen;

        memcpy(&sixteen, row + i, sizeof sixteen);
        differs |= sixteen ^ all;
    }
    for (k = 0; k < (int)sizeof differs; k++)
        any |= differs[k];
    for (; i < n; i++)
        any |= (BYTE)(row[i] ^ unset);
    return any == 0;
}

/* The layout of the current frame when the region is the whole of it. */
static FRAMELAYOUT FrameLayout(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    const BYTE _huge *frame = DisplayState.FrameBuffer + DisplayState.CurrentFrame;
    const BYTE _huge *topRow;
    DWORD width = (DWORD)DisplayState.ScreenWidth;
    BYTE unset = (BYTE)DisplayState.FirstUsable;
    DWORD set = 0;
    DWORD x;
    int16_t y;

    if (left != 0 || top != 0 || right != DisplayState.ScreenWidth - 1 || bottom != DisplayState.ScreenHeight - 1)
        return LAYOUT_UNKNOWN;
    /* rows bottom-up: the top row is the last in memory */
    for (y = 0; y < DisplayState.ScreenHeight - 1; y++)
        if (!AllUnset(frame + (DWORD)y * DisplayState.RowBytes, width, unset))
            return LAYOUT_UNKNOWN;
    topRow = frame + (DWORD)(DisplayState.ScreenHeight - 1) * DisplayState.RowBytes;
    for (x = 0; x < width; x++)
        set += topRow[x] > unset;
    if (set == width)
        return LAYOUT_TOP_ROW_SET;
    return AllUnset(topRow, width, unset) ? LAYOUT_CLEARED : LAYOUT_UNKNOWN;
}

void PrepareFastForm(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    LONG lowest = (LONG)DisplayState.FirstUsable + 1;
    LONG highest = (LONG)DisplayState.FirstUsable + DisplayState.UsableCount - 1;
    int sum;

    for (sum = -SUM_BELOW; sum <= SUM_ABOVE; sum++) {
        LONG v = (sum + 1) >> 1;
        LONG clamped = v < lowest ? lowest : v; /* with one colour, highest wins */

        ClampTable[sum + SUM_BELOW] = (BYTE)(clamped > highest ? highest : clamped);
    }

    ZeroStaysBehind = GeneratorLeftToUs() && FrameFits() && DisplayState.UsableCount >= 2 &&
                      DisplayState.FirstUsable >= 0 &&
                      DisplayState.FirstUsable + DisplayState.UsableCount - 1 <= 255;
    /* A frame of known layout holds no byte below FirstUsable. */
    Layout = ZeroStaysBehind ? FrameLayout(left, top, right, bottom) : LAYOUT_UNKNOWN;
    if (ZeroStaysBehind && Layout == LAYOUT_UNKNOWN)
        ZeroStaysBehind = NoByteBelowFirst();
}
