/*
 * colours.cpp -- colour names, the palette sets and their text form.
 */
#include "colour/colours.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "selvane.h"

// Each component is one byte, red lowest, then green, then blue, and holds 0 or 1: a unit that
// palette construction multiplies by the intensity. YELLOW at full intensities of 255 gives red
// 255, green 255, blue 0.
#define BLUE 0x00010000UL
#define YELLOW 0x00000101UL
#define MAGENTA 0x00010001UL
#define GREEN 0x00000100UL
#define WHITE 0x00010101UL
#define BLACK 0x00000000UL
#define RED 0x00000001UL
#define CYAN 0x00010100UL

const COLOURNAME ColourNames[COLOUR_NAME_COUNT + 1] = {
    {"BLUE", BLUE},   {"YELLOW", YELLOW}, {"MAGENTA", MAGENTA}, {"GREEN", GREEN}, {"WHITE", WHITE},
    {"BLACK", BLACK}, {"RED", RED},       {"CYAN", CYAN},       {"", 0}, /* the end entry: only its empty name is ever used */
};

#define V VacantStop
// Places past a set's count hold VacantStop. The last set starts with no stops, since PickColours
// fills it in PaletteSets.
static const PALETTESET BuiltInSets[PALETTE_SET_COUNT] = {
    {3, {BLUE, RED, GREEN, V, V, V, V, V}},      {8, {BLUE, YELLOW, MAGENTA, GREEN, WHITE, BLACK, RED, CYAN}},
    {3, {WHITE, CYAN, WHITE, V, V, V, V, V}},    {3, {CYAN, BLUE, CYAN, V, V, V, V, V}},
    {4, {BLUE, BLACK, RED, YELLOW, V, V, V, V}}, {2, {YELLOW, MAGENTA, V, V, V, V, V, V}},
    {2, {YELLOW, RED, V, V, V, V, V, V}},        {0, {V, V, V, V, V, V, V, V}},
};
#undef V

PALETTESET PaletteSets[PALETTE_SET_COUNT] = {
    BuiltInSets[0], BuiltInSets[1], BuiltInSets[2], BuiltInSets[3],
    BuiltInSets[4], BuiltInSets[5], BuiltInSets[6], BuiltInSets[7],
};

void ResetPaletteSets(void)
{
    // This also empties the generated set again, as its built-in count is 0.
    memcpy(PaletteSets, BuiltInSets, sizeof PaletteSets);
}

COLOURSTOP ColourFromName(LPSTR word)
{
    int i;
    char *p;

    // The names in the table are upper case and strcmp is exact, so the word's buffer must be
    // writable.
    for (p = word; *p; p++)
        if (*p >= 'a' && *p <= 'z')
            *p = (char)(*p - 'a' + 'A');
    for (i = 0; i < COLOUR_NAME_COUNT; i++)
        if (strcmp(word, ColourNames[i].name) == 0)
            return ColourNames[i].value;
    return VacantStop;
}

LPCSTR NameFromColour(COLOURSTOP value)
{
    int i;

    for (i = 0; i < COLOUR_NAME_COUNT; i++)
        if (ColourNames[i].value == value)
            return ColourNames[i].name;
    // The end entry's empty name, never a null pointer, so FormatPaletteText can hand the result
    // straight to %s.
    return ColourNames[COLOUR_NAME_COUNT].name;
}

/* White space as the formatted scan knows it. */
static BOOL IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Text that is empty or all blanks leaves the set as it was.
void ParsePaletteText(LPCSTR text, PALETTESET *set)
{
    char words[MAX_STOPS][COLOUR_WORD_SIZE];
    BOOL tooLong[MAX_STOPS];
    int count = 0;
    int k;

    /* Up to eight words; each is kept to 19 characters. A longer word is
     * marked rather than cut into pieces, so that it can never pass for a
     * colour name and every word keeps its place. */
    while (count < MAX_STOPS) {
        int length = 0;
        while (IsBlank(*text))
            text++;
        if (*text == '\0')
            break;
        while (*text != '\0' && !IsBlank(*text)) {
            if (length < COLOUR_WORD_SIZE - 1)
                words[count][length] = *text;
            // Counts past the buffer's end too: a word of 25 letters stores 19, ends at index 19
            // and is marked too long.
            length++;
            text++;
        }
        words[count][length < COLOUR_WORD_SIZE - 1 ? length : COLOUR_WORD_SIZE - 1] = '\0';
        tooLong[count] = length >= COLOUR_WORD_SIZE;
        count++;
    }
    if (count == 0)
        return;

    // A word that names no colour still takes its place and counts towards the set.
    for (k = 0; k < count; k++)
        set->stops[k] = tooLong[k] ? VacantStop : ColourFromName(words[k]);
    for (; k < MAX_STOPS; k++)
        set->stops[k] = VacantStop;
    set->count = (int16_t)count;
}

void FormatPaletteText(const PALETTESET *set, LPSTR text, int size)
{
    // Vacant places past the count leave only trailing spaces, which ParsePaletteText skips: BLUE,
    // RED, GREEN reads back with a count of 3.
    snprintf(text, (size_t)size, "%s %s %s %s %s %s %s %s", NameFromColour(set->stops[0]),
             NameFromColour(set->stops[1]), NameFromColour(set->stops[2]), NameFromColour(set->stops[3]),
             NameFromColour(set->stops[4]), NameFromColour(set->stops[5]), NameFromColour(set->stops[6]),
             NameFromColour(set->stops[7]));
}
