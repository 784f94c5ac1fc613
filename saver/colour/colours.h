/*
 * colours.h -- the eight named colours and the eight palette sets.
 *
 * A colour stop is a colour reference whose red, green and blue bytes are
 * units, 0 or 1; the picture's intensities turn them into colours when the
 * palette is built. Sets 1 to 7 are stored in control.ini as text, one colour
 * name per stop; set 8 is generated afresh for every random palette.
 */
#ifndef SELVANE_COLOURS_H
#define SELVANE_COLOURS_H

#include <windows.h>

typedef DWORD COLOURSTOP;

/* The stop of a word that names no colour, and of the places past a set's count. */
#define VacantStop ((COLOURSTOP)0xFFFFFFFFUL)

#define COLOUR_NAME_COUNT 8
#define MAX_STOPS 8
#define PALETTE_SET_COUNT 8
#define PREDEFINED_SET_COUNT 7
#define GENERATED_SET_INDEX 7  /* element of PaletteSets holding set 8 */

/* A word of a stored set is read into this many bytes: longer words name no colour. */
#define COLOUR_WORD_SIZE 20

typedef struct tagCOLOURNAME {
    LPCSTR name;
    COLOURSTOP value;
} COLOURNAME;

/* The eight colours, in the order a random palette draws them, then the end
 * entry with the empty name. */
extern const COLOURNAME ColourNames[COLOUR_NAME_COUNT + 1];

typedef struct tagPALETTESET {
    int16_t count;               /* stops in use, 1 to 8 (0: set 8 before its first use) */
    COLOURSTOP stops[MAX_STOPS];
} PALETTESET;

extern PALETTESET PaletteSets[PALETTE_SET_COUNT];

/* Upper-cases the word in place and returns the colour it names, or VacantStop. */
COLOURSTOP ColourFromName(LPSTR word);
/* The name of a colour, or the empty text for anything that is none of the eight. */
LPCSTR NameFromColour(COLOURSTOP value);
/* Replaces the set by the colours the text names; leaves it alone when the text holds no word. */
void ParsePaletteText(LPCSTR text, PALETTESET *set);
/* Writes the set's eight names joined by single spaces into text (size bytes). */
void FormatPaletteText(const PALETTESET *set, LPSTR text, int size);

/* The built-in sets, as at process start. */
void ResetPaletteSets(void);

#endif /* SELVANE_COLOURS_H */
