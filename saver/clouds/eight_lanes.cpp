/*
 * eight_lanes.cpp -- the cloud generator's eight-lane form: the fast form's
 * medium rectangles worked eight at a time, in the lanes of an AVX2 vector.
 *
 * This file and fast.cpp are the one place in the programs that uses
 * compiler intrinsics and C++ templates (and the C++ library's
 * std::integer_sequence, which makes code for every shape): the picture is
 * the saver's hot path, and code made for each shape of rectangle, with
 * AVX2's instructions where the processor has them, makes it several times
 * faster. Everything else in the programs keeps to the C of the platform's
 * own API, and the build refuses the C++ library there
 * (cmake/NoCxxLibrary.cmake).
 *
 * The straight code of fast.cpp works one medium rectangle at a time, some
 * eight scalar instructions a point. Here the medium rectangles of one
 * shape are worked eight at once, one to a lane of a vector: the same
 * points in the same order, so that one vector instruction does for eight
 * points.
 *
 * What makes that possible:
 * - Draws. A rectangle of known layout takes a fixed number of draws, a
 *   contiguous run of the generator's sequence, so the stack walk only
 *   notes the generator's state before the run and steps past it. Draw j of
 *   the run is then A_(j+1) * state + C_(j+1), with constants known for
 *   every point, so each lane makes its own draws without a chain.
 * - Order. In a quadrant whose medium rectangles all lie at one depth of
 *   the subdivision (see SideBySideFits), the walk itself sets only their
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
 * the scale and an edge's length exact in 32 bits (see SideBySideFits),
 * the displacement is that product shifted down, the average and the clamp
 * are the general form's. */

#include "clouds/forms.h"

#include <crt.h>
#include <stdint.h>
#include <string.h>
#include <windows.h>

#ifdef CLOUDS_AVX2
#include <immintrin.h>

#include <utility>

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
    LANE_INTS lowest; /* the bytes of values 1 and count - 1 */
    LANE_INTS highest;
    LANE_INTS scaled[MEDIUM_SIDE + 1]; /* scale * dist, by dist */
} SIDEWORK;

/* The draws a rectangle of known layout takes (see KnownPoints in fast.cpp). */
constexpr int KnownDraws(int dx, int dy, bool top, bool left)
{
    int hx = dx >> 1;
    int hy = dy >> 1;
    int n = (hx != 0 && !top) + (hy != 0 && !(dx == 0 && left)) + (hx != 0 && dy != 0) + (hy != 0 && dx != 0 && !left);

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

/* A_k and C_k of k steps of the generator, made at compile time for the
 * lanes' draws and when a quadrant is set up for its rectangles' runs. */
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
    const __m256i lowByte = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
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
    static constexpr SIDE_BY_SHAPE passes[2] = {{SideCode<K, 0>()...}, {SideCode<K, 1>()...}};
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
    static constexpr int draws[] = {(SPLITS(K / (MEDIUM_SIDE + 1), K % (MEDIUM_SIDE + 1))
                                         ? KnownDraws(K / (MEDIUM_SIDE + 1), K % (MEDIUM_SIDE + 1), true, true)
                                         : 0)...};
};

template <int... K>
static constexpr const int *DrawsOf(std::integer_sequence<int, K...>)
{
    return DrawTable<K...>::draws;
}

static const int *const MediumDraws = DrawsOf(std::make_integer_sequence<int, SHAPES>());

NOTED Noted;

/* What the passes are worked with, for the quadrant that SideBySideFits
 * set up. */
static SIDEWORK SideWork;

/* TRUE when the medium rectangles of a quadrant dx across and dy down may
 * be worked side by side: AVX2 is there, the scale keeps every product of a
 * medium edge exact in 32 bits (16384 * |scale| * MEDIUM_SIDE below 2^31),
 * and they all lie at one depth of the subdivision, in shapes with code. At
 * each depth the rectangles are of two widths at most, the least and the
 * greatest, and the same for their heights. Sets up Noted for them. */
BOOL SideBySideFits(const FASTCLOUD *fc, int dx, int dy)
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
        Noted.multiplier[k] = JumpMultiplier(MediumDraws[Noted.shape[k]]);
        Noted.increment[k] = JumpIncrement(MediumDraws[Noted.shape[k]]);
    }
    SideWork.down = fc->down;
    SideWork.shift = fc->shift;
    for (k = 0; k < LANES; k++) {
        SideWork.lowest[k] = fc->lowest;
        SideWork.highest[k] = fc->highest;
        for (i = 0; i <= MEDIUM_SIDE; i++)
            SideWork.scaled[i][k] = (int32_t)(fc->scale * i);
    }
    return TRUE;
}

/* A pass over the noted rectangles of shape k from `first`, eight of them
 * or fewer: a group of fewer fills its lanes with its first rectangle
 * again, which writes the same bytes twice. */
void SidePass(int pass, int k, int first)
{
    int i;

    for (i = Noted.count[k]; i < first + LANES; i++) {
        Noted.corner[k][i] = Noted.corner[k][first];
        Noted.state[k][i] = Noted.state[k][first];
    }
    SideCodes[pass][Noted.shape[k]](&SideWork, &Noted.corner[k][first], &Noted.state[k][first]);
}

/* Works the rest of the noted rectangles: the first pass for those still
 * without it, then the second for all. */
void WorkNoted(void)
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

#endif /* CLOUDS_AVX2 */
