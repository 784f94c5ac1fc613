/*
 * skewed_random.cpp -- SkewedRandom.
 *
 * One random number picks a step k from 1 to SKEW_STEPS. The result lies
 * the fraction (1/k - 1/SKEW_STEPS) * SKEW_STEPS / (SKEW_STEPS - 1) of the
 * way from lo to hi: all the way at k = 1, none of it at k = SKEW_STEPS, and
 * less than 0.011 of it for every k from 50 on. The arithmetic is done in
 * double precision in exactly this order: the pictures of a seed depend on
 * every result.
 */
#include "random/skewed_random.h"

#include <crt.h>

#define SKEW_STEPS 100
/* 1 / SKEW_STEPS and SKEW_STEPS / (SKEW_STEPS - 1), that is 1/100 and
 * 100/99, as the doubles nearest to them. */
#define SKEW_OFFSET 0.01
#define SKEW_FACTOR 1.0101010101010102

int16_t SkewedRandom(int16_t lo, int16_t hi, int16_t towards)
{
    int k = rand() % SKEW_STEPS + 1;
    double x = ((1.0 / k) - SKEW_OFFSET) * (double)(hi - lo) * SKEW_FACTOR + lo;
    int16_t n = (int16_t)x;

    if (towards == hi)
        return (int16_t)(lo + hi - n);
    return n;
}
