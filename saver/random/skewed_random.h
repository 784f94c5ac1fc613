/*
 * skewed_random.h -- a random integer in a range, clustered near one end:
 * the granularity and the colour intensities of a picture.
 */
#ifndef SELVANE_SKEWED_RANDOM_H
#define SELVANE_SKEWED_RANDOM_H

#include <stdint.h>

/* A random integer in lo .. hi from one random number, clustered near lo,
 * or near hi when towards equals hi. */
int16_t SkewedRandom(int16_t lo, int16_t hi, int16_t towards);

#endif /* SELVANE_SKEWED_RANDOM_H */
