/*
 * cycle.h -- colour cycling: the usable band rotated by one entry a step.
 */
#ifndef SELVANE_CYCLE_H
#define SELVANE_CYCLE_H

#include <windows.h>

/* A new picture's cycling is about to begin: its first step comes
 * PsycheDelay milliseconds after its loop starts. */
void StartCyclePace(void);
/* WM_SAVER_CYCLE: rotates the band every PsycheDelay milliseconds until the
 * stop flag is raised. The pace goes on from the last step, also when the
 * loop starts again for the next piece of a long hold. */
void CycleColours(HWND hWnd);
/* One step: every usable entry takes the colour of the entry above it. */
void RotateBand(HWND hWnd);

#endif /* SELVANE_CYCLE_H */
