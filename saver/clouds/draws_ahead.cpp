/*
 * draws_ahead.cpp -- the fast form's draws made ahead: the run time's
 * generator stepped in the lanes of vectors, blocks of draws at once (see
 * forms.h). With fast.cpp and eight_lanes.cpp it is the fast form, and
 * leans on the same GCC extensions: vectors, forced inlining, code made
 * for AVX2 beside the plain code.
 */
#include "clouds/forms.h"

#include <crt.h>
#include <string.h>

DRAWSAHEAD Ahead;
int32_t RaisedScale;

/* Keeps eight draws, whose states are `lanes`, at position i of Ahead. */
static inline __attribute__((always_inline)) void KeepDraws(int i, const LANE_WORDS *lanes, int32_t raisedScale)
{
    LANE_INTS r = (LANE_INTS)((*lanes >> RANDOM_SHIFT) & RAND_MAX16);
    /* wraps where the scale is not narrow; such factors go unused */
    LANE_INTS factor = (LANE_INTS)((LANE_WORDS)(r - RANDOM_MIDDLE) * (uint32_t)raisedScale);

    memcpy(&Ahead.state[i], lanes, sizeof *lanes);
    memcpy(&Ahead.factor[i], &factor, sizeof factor);
}

/* `count` draws from `state`, in CHAINS vectors of LANES lanes: chain k
 * holds draws k * LANES .. k * LANES + LANES - 1 of each block of
 * LANES * CHAINS, and every chain steps a whole block at once. The vector
 * extension gives plain code on any target; on x86-64 a second copy is
 * built for AVX2, whose one instruction multiplies all eight lanes (SSE2
 * has no 32-bit lane multiplication and takes several). */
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

#ifdef CLOUDS_AVX2
static __attribute__((target("avx2"))) void MakeDrawsAvx2(DWORD state, int32_t raisedScale, int count)
{
    MakeDrawsIn(state, raisedScale, count);
}
#endif

static void MakeDrawsPlain(DWORD state, int32_t raisedScale, int count)
{
    MakeDrawsIn(state, raisedScale, count);
}

void DrawAheadFor(FASTCLOUD *fc, DWORD state, int count)
{
    Ahead.before = state;
#ifdef CLOUDS_AVX2
    if (__builtin_cpu_supports("avx2"))
        MakeDrawsAvx2(state, RaisedScale, count);
    else
#endif
        MakeDrawsPlain(state, RaisedScale, count);
    fc->next = Ahead.factor;
    fc->end = Ahead.factor + count;
}

void DrawAhead(FASTCLOUD *fc, DWORD state)
{
    DrawAheadFor(fc, state, DRAWS_AHEAD);
}
