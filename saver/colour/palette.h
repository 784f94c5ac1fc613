/*
 * palette.h -- the logical palette of the pictures and the bitmap's colour
 * table: sized to the display, chosen for each picture, built as a smooth
 * cyclic gradient through the stops of a palette set. What the other
 * modules call is in selvane.h.
 */
#ifndef SELVANE_PALETTE_H
#define SELVANE_PALETTE_H

#include "selvane.h"

#define FULL_PALETTE 256 /* a palette of this size leaves its ends to the system */
#define SYSTEM_ENTRIES_AT_EACH_END 10

/* The palette block's entries from the set PaletteIndex names. */
void BuildPalette(void);

/* One component's offset at entry j of a gradient run of n entries that
 * climbs by d in all: (d / n) * j, the quotient first and then the product,
 * each rounded to a 64-bit mantissa as the processor's extended floating
 * point rounds it, then truncated toward zero. */
int GradientOffset(int d, int n, int j);

#endif /* SELVANE_PALETTE_H */
