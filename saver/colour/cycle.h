/*
 * cycle.h -- colour cycling: the usable band rotated by one entry a step
 * (CycleColours, selvane.h, runs the steps).
 */
#ifndef SELVANE_CYCLE_H
#define SELVANE_CYCLE_H

#include <windows.h>

#include "selvane.h"

/* One step: every usable entry takes the colour of the entry above it. */
void RotateBand(HWND hWnd);

#endif /* SELVANE_CYCLE_H */
