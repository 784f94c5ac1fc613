/*
 * cycle.h -- colour cycling: the usable band rotated by one entry a step.
 */
#ifndef SELVANE_CYCLE_H
#define SELVANE_CYCLE_H

#include <windows.h>

/* WM_SAVER_CYCLE: rotates the band every PsycheDelay milliseconds until the
 * stop flag is raised. */
void CycleColours(HWND hWnd);
/* One step: every usable entry takes the colour of the entry above it. */
void RotateBand(HWND hWnd);

#endif /* SELVANE_CYCLE_H */
