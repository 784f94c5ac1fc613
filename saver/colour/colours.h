/*
 * colours.h -- the eight named colours and the eight palette sets.
 *
 * Sets 1 to 7 (PaletteSets, selvane.h) are stored in control.ini as text,
 * one colour name per stop; set 8 is generated afresh for every random
 * palette.
 */
#ifndef SELVANE_COLOURS_H
#define SELVANE_COLOURS_H

#include <windows.h>

#include "selvane.h"

/* The stop of a word that names no colour, and of the places past a set's count. */
#define VacantStop ((COLOURSTOP)0xFFFFFFFFUL)

#define COLOUR_NAME_COUNT 8
#define GENERATED_SET_INDEX 7 /* element of PaletteSets holding set 8 */

/* A word of a stored set is read into this many bytes: longer words name no colour. */
#define COLOUR_WORD_SIZE 20

typedef struct tagCOLOURNAME {
    LPCSTR name;
    COLOURSTOP value;
} COLOURNAME;

/* The eight colours, in the order a random palette draws them, then the end
 * entry with the empty name. */
extern const COLOURNAME ColourNames[COLOUR_NAME_COUNT + 1];

/* Upper-cases the word in place and returns the colour it names, or VacantStop. */
COLOURSTOP ColourFromName(LPSTR word);
/* The name of a colour, or the empty text for anything that is none of the eight. */
LPCSTR NameFromColour(COLOURSTOP value);

/* The built-in sets, as at process start. */
void ResetPaletteSets(void);

#endif /* SELVANE_COLOURS_H */
