/*
 * palette.h -- the logical palette of the pictures and the bitmap's colour
 * table: sized to the display, chosen for each picture, built as a smooth
 * cyclic gradient through the stops of a palette set.
 */
#ifndef SELVANE_PALETTE_H
#define SELVANE_PALETTE_H

#include <windows.h>

#define FULL_PALETTE 256       /* a palette of this size leaves its ends to the system */
#define SYSTEM_ENTRIES_AT_EACH_END 10
#define FULL_INTENSITY 255

int16_t QueryPaletteSize(HWND hWnd);
BYTE QueryHardwarePalette(HWND hWnd);
/* F, LastUsable and U from N. */
void SetUsableBand(int16_t paletteSize);

/* WM_SAVER_PICKCOLOURS: granularity, set and intensities of the next picture. */
void PickColours(void);
/* WM_SAVER_MAKEPALETTE: the platform palette rebuilt; FALSE when it can't be made. */
BOOL MakePalette(void);
void BuildPalette(void);
void SetUpColourTable(void);
void CopyColoursToTable(void);

#endif /* SELVANE_PALETTE_H */
