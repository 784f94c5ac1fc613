/*
 * fast.cpp -- the fast form of the cloud generator.
 *
 * This file, draws_ahead.cpp and eight_lanes.cpp are the one place in the
 * programs that uses compiler intrinsics and C++ templates (here with the
 * C++ library's std::integer_sequence, which makes a function for every
 * shape of medium rectangle): the picture is the saver's hot path, and code made for each
 * shape, with its offsets as constants and its steps forced inline, makes
 * it several times faster than the general form. Everything else in the
 * programs keeps to the C of the platform's own API, and the build refuses
 * the C++ library there (cmake/NoCxxLibrary.cmake).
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
 * lanes of a vector (eight_lanes.cpp). The order of the random numbers, and
 * what each point is made from, are the general form's.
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

/* The bits of the generator's state that rand() gives. */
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
    case 1:
        return factor >> WIDEST_SHIFT;
    case 2:
        return factor >> (WIDEST_SHIFT - 1);
    case 4:
        return factor >> (WIDEST_SHIFT - 2);
    case 8:
        return factor >> (WIDEST_SHIFT - 3);
    default:
        return (LONG)(((int64_t)factor * dist) >> WIDEST_SHIFT);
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
 * With WORK_CORNERS_SET the caller knows that no corner of the rectangle
 * holds value 0, and that no point once set can come back to 0 (see
 * ZeroStaysBehind). A test that falls on a corner, or on a point this
 * rectangle has just dealt with, then finds the point set and is left out;
 * in the thin rectangles that make up much of a frame, that is most of them.
 * With WORK_MEDIUM the rectangle is a medium one or lies below one. */
FAST_STEP void FastPoints(FASTCLOUD *fc, BYTE _huge *p, int hx, int dx, int hy, int dy, WORKFLAGS flags)
{
#define EDGE_POINT(a, b, dist) \
    ((flags & WORK_MEDIUM) != 0 ? MediumMidpoint(fc, a, b, dist) : FastMidpoint(fc, a, b, dist))
    BOOL cornersSet = (flags & WORK_CORNERS_SET) != 0;
    BYTE _huge *middle = p + hy * fc->down;
    BYTE _huge *bottom = p + dy * fc->down;

    /* top: a corner when hx is 0 */
    if ((!cornersSet || hx != 0) && p[hx] == fc->unset)
        p[hx] = EDGE_POINT(p[0], p[dx], dx);
    /* right: a corner when hy is 0 */
    if ((!cornersSet || hy != 0) && middle[dx] == fc->unset)
        middle[dx] = EDGE_POINT(p[dx], bottom[dx], dy);
    /* bottom: a corner when hx is 0, the top one when dy is 0 */
    if ((!cornersSet || (hx != 0 && dy != 0)) && bottom[hx] == fc->unset)
        bottom[hx] = EDGE_POINT(bottom[0], bottom[dx], dx);
    /* left: a corner when hy is 0, the right one when dx is 0 */
    if ((!cornersSet || (hy != 0 && dx != 0)) && middle[0] == fc->unset)
        middle[0] = EDGE_POINT(p[0], bottom[0], dy);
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

/* At most 2 apart each way: the quarters are too small to split. */
FAST_STEP void LeafRectangle(FASTCLOUD *fc, BYTE _huge *p, int dx, int dy, WORKFLAGS flags)
{
    FastPoints(fc, p, dx >> 1, dx, dy >> 1, dy, flags | WORK_MEDIUM);
}

/* At most SMALL_SIDE apart each way: the quarters are leaves, worked top
 * left, top right, bottom left, bottom right, as the stack would take them.
 * The corners of the quarters are the points of this rectangle. Both take
 * WORK_CORNERS_SET of FastPoints. */
FAST_STEP void SmallRectangle(FASTCLOUD *fc, BYTE _huge *p, int dx, int dy, WORKFLAGS flags)
{
    int hx = dx >> 1;
    int hy = dy >> 1;
    BYTE _huge *middle = p + hy * fc->down;

    FastPoints(fc, p, hx, dx, hy, dy, flags | WORK_MEDIUM);
    if (SPLITS(hx, hy))
        LeafRectangle(fc, p, hx, hy, flags);
    if (SPLITS(dx - hx, hy))
        LeafRectangle(fc, p + hx, dx - hx, hy, flags);
    if (SPLITS(hx, dy - hy))
        LeafRectangle(fc, middle, hx, dy - hy, flags);
    if (SPLITS(dx - hx, dy - hy))
        LeafRectangle(fc, middle + hx, dx - hx, dy - hy, flags);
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
    static constexpr KNOWN_MEDIUM entries[] = {&KnownMedium<K / (MEDIUM_SIDE + 1), K % (MEDIUM_SIDE + 1)>...};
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
#define SMALL_CASE(dx, dy)                                        \
    case SMALL_SHAPE(dx, dy):                                     \
        SmallRectangle(fc, quarter[k], dx, dy, WORK_CORNERS_SET); \
        break;
#define MEDIUM_CASE(dx, dy)         \
    case MEDIUM_SHAPE(dx, dy):      \
        KnownMedium(fc, p, dx, dy); \
        break;

/* A medium rectangle of a shape known here, with set corners: its points,
 * then its quarters. */
FAST_STEP void KnownMedium(FASTCLOUD *fc, BYTE _huge *p, int dx, int dy)
{
    int hx = dx >> 1;
    int hy = dy >> 1;
    BYTE _huge *middle = p + hy * fc->down;

    FastPoints(fc, p, hx, dx, hy, dy, WORK_CORNERS_SET | WORK_MEDIUM);
    if (SPLITS(hx, hy))
        SmallRectangle(fc, p, hx, hy, WORK_CORNERS_SET);
    if (SPLITS(dx - hx, hy))
        SmallRectangle(fc, p + hx, dx - hx, hy, WORK_CORNERS_SET);
    if (SPLITS(hx, dy - hy))
        SmallRectangle(fc, middle, hx, dy - hy, WORK_CORNERS_SET);
    if (SPLITS(dx - hx, dy - hy))
        SmallRectangle(fc, middle + hx, dx - hx, dy - hy, WORK_CORNERS_SET);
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

    FastPoints(fc, p, hx, dx, hy, dy, (fc->cornersSet ? WORK_CORNERS_SET : 0) | WORK_MEDIUM);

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
                SmallRectangle(fc, quarter[k], across[k], down[k], 0);
            continue;
        }
        switch (SMALL_SHAPE(across[k], down[k])) {
            SMALL_CASE(0, 2)
            SMALL_CASE(0, 3)
            SMALL_CASE(0, 4)
            SMALL_CASE(1, 2)
            SMALL_CASE(1, 3)
            SMALL_CASE(1, 4)
            SMALL_CASE(2, 0)
            SMALL_CASE(2, 1)
            SMALL_CASE(2, 2)
            SMALL_CASE(2, 3)
            SMALL_CASE(2, 4)
            SMALL_CASE(3, 0)
            SMALL_CASE(3, 1)
            SMALL_CASE(3, 2)
            SMALL_CASE(3, 3)
            SMALL_CASE(3, 4)
            SMALL_CASE(4, 0)
            SMALL_CASE(4, 1)
            SMALL_CASE(4, 2)
            SMALL_CASE(4, 3)
            SMALL_CASE(4, 4)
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
        MEDIUM_CASE(4, 2)
        MEDIUM_CASE(4, 3)
        MEDIUM_CASE(4, 4)
        MEDIUM_CASE(4, 5)
        MEDIUM_CASE(4, 6)
        MEDIUM_CASE(5, 2)
        MEDIUM_CASE(5, 3)
        MEDIUM_CASE(5, 4)
        MEDIUM_CASE(5, 5)
        MEDIUM_CASE(5, 6)
        MEDIUM_CASE(6, 2)
        MEDIUM_CASE(6, 3)
        MEDIUM_CASE(6, 4)
        MEDIUM_CASE(6, 5)
        MEDIUM_CASE(6, 6)
        MEDIUM_CASE(7, 2)
        MEDIUM_CASE(7, 3)
        MEDIUM_CASE(7, 4)
        MEDIUM_CASE(7, 5)
        MEDIUM_CASE(7, 6)
        MEDIUM_CASE(8, 2)
        MEDIUM_CASE(8, 3)
        MEDIUM_CASE(8, 4)
        MEDIUM_CASE(8, 5)
        MEDIUM_CASE(8, 6)
    default:
        AnyMedium(fc, p, dx, dy);
        break;
    }
}

/* The medium rectangle at p, dx across and dy down, or with WORK_FAMILY its
 * four quarters, which are medium ones: one call for all four, so that the
 * generator's state is fetched and put back once. With WORK_KNOWN, the
 * rectangle's layout is known (see KnownPoints) and its top and left edges
 * are set. */
static __attribute__((noinline)) void MediumRectangles(FASTCLOUD *shared, BYTE _huge *p, int dx, int dy,
                                                       WORKFLAGS flags)
{
    int hx = dx >> 1;
    int hy = dy >> 1;
    BYTE _huge *corner[4];
    int across[4];
    int down[4];
    int count = 4;
    int k;

    if ((flags & WORK_FAMILY) != 0) {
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
    if ((flags & WORK_KNOWN) != 0) {
        /* Only the draws, the clamp and the rows: built here rather than
         * copied out of the caller's record, whose pointer to the draws was
         * just written (a wide load of it would wait for that write). */
        GRIDWORK w = {shared->next, shared->clamp, shared->down};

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

/* A medium rectangle, or with WORK_FAMILY the four medium quarters of one,
 * worked alone. With WORK_SIDE_BY_SIDE that is one on the frame's top row
 * or left column, which takes its draws from *state and leaves it after
 * them. */
FAST_STEP void MediumAlone(FASTCLOUD *fc, int x0, int y0, int x1, int y1, WORKFLAGS flags, DWORD *state)
{
    WORKFLAGS family = flags & WORK_FAMILY;

    if ((flags & WORK_SIDE_BY_SIDE) != 0) {
        DrawAheadFor(fc, *state, STEP_DRAWS_MADE);
        MediumRectangles(fc, FastPixel(fc, x0, y0), x1 - x0, y1 - y0, family);
        *state = StateTaken(fc);
    } else {
        KeepDrawsAhead(fc, DRAWS_PER_STEP);
        MediumRectangles(fc, FastPixel(fc, x0, y0), x1 - x0, y1 - y0,
                         family | (KnownEdges(fc, x0, y0) ? WORK_KNOWN : 0));
    }
}

/* ---------------------------------------------------------- the stack walk */

/* Sets fc up for a walk of the quadrant (qx0, qy0)-(qx1, qy1) and makes
 * draws ahead for it; returns how the walk goes: whether it takes medium
 * rectangles in one go (WORK_TAKE_MEDIUM), and whether it works them side
 * by side (WORK_SIDE_BY_SIDE). */
FAST_STEP WORKFLAGS StartWalk(FASTCLOUD *fc, int16_t qx0, int16_t qy0, int16_t qx1, int16_t qy1)
{
    /* With pump points this far down, small rectangles must go through the
     * stack like the others. */
    BOOL takeMedium = CloudGenerator.pumpStep > MEDIUM_HALF && NarrowScale();

    fc->down = -(LONG)DisplayState.RowBytes;
    fc->origin = DisplayState.FrameBuffer + DisplayState.CurrentFrame +
                 (DWORD)(DisplayState.ScreenHeight - 1) * DisplayState.RowBytes;
    fc->unset = (BYTE)DisplayState.FirstUsable;
    fc->lowest = (LONG)DisplayState.FirstUsable + 1;
    fc->highest = (LONG)DisplayState.FirstUsable + DisplayState.UsableCount - 1;
    fc->shift = CloudGenerator.shift;
    fc->scale = CloudGenerator.scale;
    fc->scaleAtTop = (int64_t)fc->scale << (WIDEST_SHIFT - fc->shift);
    fc->exactLength =
        fc->scale == 0 ? MAX_CLOUD_SIDE : (int)((EXACT_PRODUCT - 1) / (fc->scale < 0 ? -fc->scale : fc->scale));
    fc->cornersSet = ZeroStaysBehind && FastPixel(fc, qx0, qy0)[0] != fc->unset &&
                     FastPixel(fc, qx1, qy0)[0] != fc->unset && FastPixel(fc, qx1, qy1)[0] != fc->unset &&
                     FastPixel(fc, qx0, qy1)[0] != fc->unset;
    /* After a stop the quadrants before this one are left unfinished. */
    if (DisplayState.StopFlag)
        Layout = LAYOUT_UNKNOWN;
    fc->knownLayout = fc->cornersSet && Layout != LAYOUT_UNKNOWN;
    fc->topRowSet = Layout == LAYOUT_TOP_ROW_SET;
    fc->clamp = ClampTable + SUM_BELOW;
    RaisedScale = (int32_t)fc->scale * ((int32_t)1 << (WIDEST_SHIFT - fc->shift));
    DrawAhead(fc, GeneratorState(0)); /* FastFormFits found the generator left to us */

    if (!takeMedium)
        return 0;
    if (fc->knownLayout && SideBySideFits(fc, qx1 - qx0, qy1 - qy0))
        return WORK_TAKE_MEDIUM | WORK_SIDE_BY_SIDE;
    return WORK_TAKE_MEDIUM;
}

/* The walk comes to a halt (a slice's end, a pump point, the end): the
 * noted rectangles are finished, the stack is left with `top` its top
 * entry, and the run time's generator is left after the draws taken, for
 * whatever runs meanwhile draws from it too. Side by side the walk keeps
 * the generator's state in `state` (see PointDrawsFrom); otherwise the
 * draws made ahead know it. */
FAST_STEP void HaltWalk(const FASTCLOUD *fc, int top, WORKFLAGS walk, DWORD state)
{
    WorkNoted();
    RegionStack.top = (int16_t)top;
    crt_set_rand_state((walk & WORK_SIDE_BY_SIDE) != 0 ? state : StateTaken(fc));
}

/* The pixels of the rectangle (x0, y0)-(x1, y1), which a slice counts. */
FAST_STEP LONG RectanglePixels(int x0, int y0, int x1, int y1)
{
    return (LONG)(x1 - x0 + 1) * (y1 - y0 + 1);
}

/* A medium rectangle, or with WORK_FAMILY the four medium quarters of one:
 * side by side, noted to be worked eight at a time where its layout is
 * known; otherwise worked at once. */
FAST_STEP void MediumStep(FASTCLOUD *fc, int x0, int y0, int x1, int y1, WORKFLAGS flags, DWORD *state)
{
    if ((flags & WORK_SIDE_BY_SIDE) != 0 && KnownEdges(fc, x0, y0)) {
        BYTE _huge *p = FastPixel(fc, x0, y0);

        if ((flags & WORK_FAMILY) != 0) {
            int mx = (x0 + x1) >> 1;
            int my = (y0 + y1) >> 1;
            int hx = mx - x0;
            int hy = my - y0;

            NoteMedium(p, hx, hy, state);
            NoteMedium(p + hx, x1 - mx, hy, state);
            NoteMedium(p + hy * fc->down, hx, y1 - my, state);
            NoteMedium(p + hy * fc->down + hx, x1 - mx, y1 - my, state);
        } else {
            NoteMedium(p, x1 - x0, y1 - y0, state);
        }
        if (NotedFull())
            WorkNoted();
    } else {
        MediumAlone(fc, x0, y0, x1, y1, flags, state);
    }
}

/* The points of a rectangle of the stack larger than a medium one (or of
 * any size, in a walk that does not take medium ones). */
FAST_STEP void StackPoints(FASTCLOUD *fc, int x0, int y0, int mx, int my, int x1, int y1, WORKFLAGS walk, DWORD *state)
{
    BYTE _huge *p = FastPixel(fc, x0, y0);

    if ((walk & WORK_SIDE_BY_SIDE) != 0 && KnownEdges(fc, x0, y0)) {
        /* every rectangle of the stack there is larger than a medium one */
        KnownStackPoints(fc, p, mx - x0, x1 - x0, my - y0, y1 - y0, state);
    } else if ((walk & WORK_SIDE_BY_SIDE) != 0) {
        PointDrawsFrom(fc, *state);
        FastPoints(fc, p, mx - x0, x1 - x0, my - y0, y1 - y0, 0);
        *state = StateTaken(fc);
    } else {
        KeepDrawsAhead(fc, DRAWS_PER_STEP);
        FastPoints(fc, p, mx - x0, x1 - x0, my - y0, y1 - y0, 0);
    }
}

/* Pushes a rectangle on RegionStack, whose top entry is *top. */
FAST_STEP void PushInFrame(int *top, int x0, int y0, int x1, int y1)
{
    int k = ++*top;

    RegionStack.x0[k] = (int16_t)x0;
    RegionStack.y0[k] = (int16_t)y0;
    RegionStack.x1[k] = (int16_t)x1;
    RegionStack.y1[k] = (int16_t)y1;
}

/* The quarters of a rectangle just split, as the general form pushes them
 * (see PushQuarters): bottom right first. Inside the frame the stack never
 * grows past a few entries per level. */
FAST_STEP void PushQuartersInFrame(int *top, int x0, int y0, int mx, int my, int x1, int y1)
{
    if (SPLITS(x1 - mx, y1 - my))
        PushInFrame(top, mx, my, x1, y1);
    if (SPLITS(mx - x0, y1 - my))
        PushInFrame(top, x0, my, mx, y1);
    if (SPLITS(x1 - mx, my - y0))
        PushInFrame(top, mx, y0, x1, my);
    if (SPLITS(mx - x0, my - y0))
        PushInFrame(top, x0, y0, mx, my);
}

/* The pump point of the walk, for the rectangle (x0, y0)-(mx, my) just
 * split: the part it shows is finished, and the walk takes the run time's
 * generator up again after it. FALSE when the picture stops. */
FAST_STEP BOOL WalkPumpPoint(FASTCLOUD *fc, int top, int x0, int y0, int mx, int my, WORKFLAGS walk, DWORD *state)
{
    HaltWalk(fc, top, walk, *state);
    if (!PumpPoint((int16_t)x0, (int16_t)y0, (int16_t)mx, (int16_t)my)) {
        Layout = LAYOUT_UNKNOWN;
        return FALSE;
    }
    if ((walk & WORK_SIDE_BY_SIDE) != 0)
        *state = GeneratorState(*state);
    else
        DrawAhead(fc, GeneratorState(StateTaken(fc)));
    return TRUE;
}

BOOL WorkRegions(int16_t qx0, int16_t qy0, int16_t qx1, int16_t qy1, LONG budget, WORKFLAGS flags)
{
    FASTCLOUD fc;
    int16_t pumpStep = CloudGenerator.pumpStep;
    WORKFLAGS walk = StartWalk(&fc, qx0, qy0, qx1, qy1) | (flags & WORK_SLICED);
    DWORD state = StateTaken(&fc);
    LONG worked = 0;
    int top = RegionStack.top;

    while (top >= 0) {
        int x0 = RegionStack.x0[top];
        int y0 = RegionStack.y0[top];
        int x1 = RegionStack.x1[top];
        int y1 = RegionStack.y1[top];
        int mx;
        int my;
        BOOL family;

        if (budget != 0 && worked >= budget) {
            HaltWalk(&fc, top, walk, state);
            return FALSE;
        }
        top--;
        if ((walk & WORK_TAKE_MEDIUM) != 0 && x1 - x0 <= MEDIUM_SIDE && y1 - y0 <= MEDIUM_SIDE) {
            worked += RectanglePixels(x0, y0, x1, y1);
            MediumStep(&fc, x0, y0, x1, y1, walk, &state);
            continue;
        }

        mx = (x0 + x1) >> 1;
        my = (y0 + y1) >> 1;
        StackPoints(&fc, x0, y0, mx, my, x1, y1, walk, &state);

        /* Quarters that are medium ones are worked as soon as the pump
         * point is past, which is when the stack would give them; the
         * others are pushed. */
        family = (walk & WORK_TAKE_MEDIUM) != 0 && x1 - x0 <= 2 * MEDIUM_SIDE + 1 && y1 - y0 <= 2 * MEDIUM_SIDE + 1;
        if (!family)
            PushQuartersInFrame(&top, x0, y0, mx, my, x1, y1);
        if ((walk & WORK_SLICED) == 0 && mx - x0 == pumpStep && !WalkPumpPoint(&fc, top, x0, y0, mx, my, walk, &state))
            return TRUE;
        if (family) {
            worked += RectanglePixels(x0, y0, x1, y1);
            MediumStep(&fc, x0, y0, x1, y1, walk | WORK_FAMILY, &state);
        }
    }
    HaltWalk(&fc, -1, walk, state);
    return TRUE;
}

void SubdivideInFrame(int16_t qx0, int16_t qy0, int16_t qx1, int16_t qy1)
{
    StackRegion(qx0, qy0, qx1, qy1);
    WorkRegions(qx0, qy0, qx1, qy1, 0, 0);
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
    /* Four vectors a step: with one, the loop ran at the pace of fetching
     * its few instructions, which shifted by a third with where the code
     * happened to fall in memory. */
    for (; i + 4 * sizeof all <= n; i += 4 * sizeof all) {
        SIXTEEN_BYTES sixteen[4];

        memcpy(sixteen, row + i, sizeof sixteen);
        differs |= (sixteen[0] ^ all) | (sixteen[1] ^ all) | (sixteen[2] ^ all) | (sixteen[3] ^ all);
    }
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
                      DisplayState.FirstUsable >= 0 && DisplayState.FirstUsable + DisplayState.UsableCount - 1 <= 255;
    /* A frame of known layout holds no byte below FirstUsable. */
    Layout = ZeroStaysBehind ? FrameLayout(left, top, right, bottom) : LAYOUT_UNKNOWN;
    if (ZeroStaysBehind && Layout == LAYOUT_UNKNOWN)
        ZeroStaysBehind = NoByteBelowFirst();
}
