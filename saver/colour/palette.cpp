/*
 * palette.cpp -- palette construction.
 *
 * Every picture is a field of palette indexes; its look is decided here. On a
 * display with a hardware palette the colour table holds palette indexes,
 * set once (that is where "Pepper" and "Confetti" are made), and new colours
 * or a palette animation recolour the screen without a transfer. On other
 * displays the colour table holds colours, copied from the palette before
 * every picture.
 */
#include "colour/palette.h"

#include <crt.h>
#include <windows.h>

#include "colour/colours.h"
#include "random/skewed_random.h"
#include "selvane.h"

/* The choices of a picture, each decided by one random number. */
#define ZERO_GRANULARITY_ODDS 3 /* one random granularity in 3 may be 0: it runs from 0, not from 1 */
#define PREDEFINED_SET_ODDS 4   /* with both kinds of set allowed, one picture in 4 takes a predefined one */
#define MAX_GRANULARITY 100     /* a random granularity runs up to this, clustered near its low end */
#define MIN_GENERATED_STOPS 2   /* a generated set has 2 to MAX_STOPS stops */
#define LEAST_INTENSITY 10      /* a generated set's intensities: 10 to 255, clustered near 255 */

int16_t QueryPaletteSize(HWND hWnd)
{
    HDC hdc = GetDC(hWnd);
    int size = GetDeviceCaps(hdc, SIZEPALETTE);

    if (size == 0) {
        int colours = GetDeviceCaps(hdc, NUMCOLORS);
        size = (colours < 0 || colours > FULL_PALETTE) ? FULL_PALETTE : colours;
    }
    ReleaseDC(hWnd, hdc);
    /* The colour table has room for 256 entries; no display offers more to a picture. */
    if (size > FULL_PALETTE)
        size = FULL_PALETTE;
    if (size < 0)
        size = 0;
    return (int16_t)size;
}

BYTE QueryHardwarePalette(HWND hWnd)
{
    HDC hdc = GetDC(hWnd);
    int caps = GetDeviceCaps(hdc, RASTERCAPS);

    ReleaseDC(hWnd, hdc);
    return (caps & RC_PALETTE) ? 1 : 0;
}

void SetUsableBand(int16_t paletteSize)
{
    DisplayState.FirstUsable = 0;
    DisplayState.LastUsable = (int16_t)(paletteSize - 1);
    DisplayState.UsableCount = (uint16_t)paletteSize;
    if (paletteSize == FULL_PALETTE) {
        DisplayState.FirstUsable = SYSTEM_ENTRIES_AT_EACH_END;
        DisplayState.LastUsable = FULL_PALETTE - 1 - SYSTEM_ENTRIES_AT_EACH_END;
        DisplayState.UsableCount = FULL_PALETTE - 2 * SYSTEM_ENTRIES_AT_EACH_END;
    }
}

/* The random numbers are drawn in exactly this order: the pictures of a
 * given seed depend on it. */
void PickColours(void)
{
    PALETTESET *generated;
    BOOL useGenerated;
    int k;

    if (SaverSettings.RandomGranularity) {
        int16_t lo = (rand() % ZERO_GRANULARITY_ODDS != 0) ? 1 : 0;
        SaverSettings.Granularity = (WORD)SkewedRandom(lo, MAX_GRANULARITY, lo);
    }
    if ((DisplayState.PaletteSize < FULL_PALETTE || SaverSettings.ExcludeZero) && SaverSettings.Granularity == 0)
        SaverSettings.Granularity = 1;

    /* A fixed palette, or no kind of palette allowed: the set of the settings
     * at the full intensities WM_CREATE gave. */
    if (SaverSettings.FixedPalette)
        return;
    if (!SaverSettings.RandomPalette && !SaverSettings.PredefPalette)
        return;

    if (SaverSettings.RandomPalette && SaverSettings.PredefPalette)
        useGenerated = (rand() % PREDEFINED_SET_ODDS) != 0;
    else
        useGenerated = SaverSettings.RandomPalette != 0;

    if (!useGenerated) {
        SaverSettings.PaletteIndex = (WORD)(rand() % PREDEFINED_SET_COUNT);
        DisplayState.Intensities[0] = FULL_INTENSITY;
        DisplayState.Intensities[1] = FULL_INTENSITY;
        DisplayState.Intensities[2] = FULL_INTENSITY;
        return;
    }

    SaverSettings.PaletteIndex = GENERATED_SET_INDEX;
    generated = &PaletteSets[GENERATED_SET_INDEX];
    generated->count = (int16_t)(rand() % (MAX_STOPS - MIN_GENERATED_STOPS + 1) + MIN_GENERATED_STOPS);
    for (k = 0; k < generated->count; k++)
        generated->stops[k] = ColourNames[rand() % COLOUR_NAME_COUNT].value;
    DisplayState.Intensities[0] = (BYTE)SkewedRandom(LEAST_INTENSITY, FULL_INTENSITY, FULL_INTENSITY);
    DisplayState.Intensities[1] = (BYTE)SkewedRandom(LEAST_INTENSITY, FULL_INTENSITY, FULL_INTENSITY);
    DisplayState.Intensities[2] = (BYTE)SkewedRandom(LEAST_INTENSITY, FULL_INTENSITY, FULL_INTENSITY);
}

BOOL MakePalette(void)
{
    if (DisplayState.PaletteHandle) {
        DeleteObject(DisplayState.PaletteHandle);
        DisplayState.PaletteHandle = 0;
    }
    BuildPalette();
    DisplayState.PaletteHandle = CreatePalette(DisplayState.PaletteBlock);
    return DisplayState.PaletteHandle != 0;
}

/* A stop's start value for one component: an 8-bit product, so that a
 * VacantStop byte 0xFF gives 256 minus the intensity. */
static int Component(COLOURSTOP stop, int component)
{
    int unit = (int)((stop >> (8 * component)) & 0xFF);
    return (DisplayState.Intensities[component] * unit) & 0xFF;
}

static void SetEntry(PALETTEENTRY *entry, int red, int green, int blue, BYTE flags)
{
    entry->peRed = (BYTE)red;
    entry->peGreen = (BYTE)green;
    entry->peBlue = (BYTE)blue;
    entry->peFlags = flags;
}

/* A number rounded to 64 significant bits, to nearest and ties to even: the
 * number is high * 2^64 + low, and the result is *mantissa * 2^(*shift). */
static void RoundToExtended(uint64_t high, uint64_t low, uint64_t *mantissa, int *shift)
{
    int n = 0;
    uint64_t kept;
    BOOL half, below;

    while ((high >> n) != 0)
        n++;
    *shift = n;
    if (n == 0) {
        *mantissa = low;
        return;
    }
    kept = (low >> n) | (high << (64 - n));
    half = ((low >> (n - 1)) & 1) != 0;
    below = n > 1 && (low << (65 - n)) != 0;
    if (half && (below || (kept & 1))) {
        kept++;
        if (kept == 0) {
            kept = (uint64_t)1 << 63;
            (*shift)++;
        }
    }
    *mantissa = kept;
}

/* The 80-bit floating point of the original's processor, done in integers
 * so that every build of the saver, whatever its own long double is, makes
 * the same palette: the run's step and its multiples differ from the exact
 * quotients by one now and then (with d = -256, n = 82 and j = 41 the
 * product lies just above -128 and truncates to -127), and the pictures'
 * colours keep those differences. */
int GradientOffset(int d, int n, int j)
{
    uint64_t num, den, quotient = 0, mantissa, low, high, middle;
    int exponent = 0, shift, i, magnitude;

    if (d == 0 || j <= 0 || n <= 0)
        return 0;
    /* The quotient |d| / n as quotient * 2^(exponent - 63), its leading bit
     * at bit 63: 64 bits by long division, then the next bit and whether
     * anything is left, which round it. */
    num = (uint64_t)(d < 0 ? -d : d);
    den = (uint64_t)n;
    while (num < den) {
        num <<= 1;
        exponent--;
    }
    while (num >= 2 * den) {
        den <<= 1;
        exponent++;
    }
    for (i = 0; i < 64; i++) {
        quotient <<= 1;
        if (num >= den) {
            quotient |= 1;
            num -= den;
        }
        num <<= 1;
    }
    if (num >= den && (num > den || (quotient & 1))) {
        quotient++;
        if (quotient == 0) {
            quotient = (uint64_t)1 << 63;
            exponent++;
        }
    }
    /* The product quotient * j, in 128 bits, rounded again. */
    low = (quotient & 0xFFFFFFFFu) * (uint64_t)j;
    middle = (quotient >> 32) * (uint64_t)j;
    high = middle >> 32;
    middle <<= 32;
    low += middle;
    if (low < middle)
        high++;
    RoundToExtended(high, low, &mantissa, &shift);
    /* Truncated toward zero: mantissa * 2^(shift + exponent - 63). */
    shift += exponent - 63;
    if (shift <= -64)
        magnitude = 0;
    else if (shift < 0)
        magnitude = (int)(mantissa >> -shift);
    else
        magnitude = (int)(mantissa << shift);
    return d < 0 ? -magnitude : magnitude;
}

void BuildPalette(void)
{
    PALETTEENTRY *entries = DisplayState.PaletteBlock->palPalEntry;
    const PALETTESET *set = &PaletteSets[SaverSettings.PaletteIndex % PALETTE_SET_COUNT];
    int first = DisplayState.FirstUsable;
    int last = DisplayState.LastUsable;
    unsigned usable = DisplayState.UsableCount;
    int count = set->count;
    unsigned per;
    int i, j, k, x;

    /* Set 8 has no stops before its first generation; a set always shows at
     * least one colour. */
    if (count < 1)
        count = 1;

    if ((unsigned)count > usable) {
        /* Too few entries for a gradient: one entry per stop while they last. */
        for (k = 0; k < (int)usable; k++)
            SetEntry(&entries[first + k], Component(set->stops[k], 0), Component(set->stops[k], 1),
                     Component(set->stops[k], 2), PC_RESERVED);
        return;
    }

    per = usable / (unsigned)count;
    for (i = 0; i < count; i++) {
        COLOURSTOP from = set->stops[i];
        COLOURSTOP to = set->stops[(i + 1) % count];
        int start = first + i * (int)per;
        int run = (i == count - 1) ? (int)(usable - (unsigned)(count - 1) * per) : (int)per;
        int a[3];
        int d[3];

        for (x = 0; x < 3; x++) {
            a[x] = Component(from, x);
            d[x] = Component(to, x) - a[x];
            /* Widened by one, so that the run's last entry comes within one
             * step of the next stop. */
            d[x] = d[x] > 0 ? d[x] + 1 : d[x] < 0 ? d[x] - 1 : 0;
        }
        for (j = 0; j < run; j++)
            SetEntry(&entries[start + j], a[0] + GradientOffset(d[0], run, j), a[1] + GradientOffset(d[1], run, j),
                     a[2] + GradientOffset(d[2], run, j), PC_RESERVED);
    }

    /* The system's entries at both ends show its static colours. */
    for (k = 0; k < first; k++)
        SetEntry(&entries[k], k, 0, 0, PC_EXPLICIT);
    for (k = last + 1; k < DisplayState.PaletteSize; k++)
        SetEntry(&entries[k], k & 0xFF, (k >> 8) & 0xFF, 0, PC_EXPLICIT);

    if (SaverSettings.PsycheExtra == PSYCHE_EXTRA_TERRIBLE)
        for (k = first; k < last; k += 2)
            SetEntry(&entries[k], 0, 0, 0, PC_RESERVED);
}

void SetUpColourTable(void)
{
    WORD *table = (WORD *)DisplayState.BitmapInfo->bmiColors;
    int first = DisplayState.FirstUsable;
    int last = DisplayState.LastUsable;
    int spacing;
    int k, m;

    for (k = 0; k < DisplayState.PaletteSize; k++)
        table[k] = (WORD)k;

    if (SaverSettings.PsycheExtra == PSYCHE_EXTRA_PEPPER)
        spacing = 1;
    else if (SaverSettings.PsycheExtra == PSYCHE_EXTRA_CONFETTI)
        spacing = 2;
    else
        return;

    /* Every other value (Pepper) or every fourth (Confetti) shows entry 0;
     * its neighbour shows the band at twice the pace. The writes stay within
     * the 1024 bytes of the colour table. */
    for (m = 0; first + m * spacing < last; m++) {
        table[2 * m * spacing] = (WORD)(first + m * spacing);
        table[2 * m * spacing + 1] = 0;
    }
}

void CopyColoursToTable(void)
{
    const PALETTEENTRY *entries = DisplayState.PaletteBlock->palPalEntry;
    RGBQUAD *table = DisplayState.BitmapInfo->bmiColors;
    int k;

    for (k = 0; k < DisplayState.PaletteSize; k++) {
        table[k].rgbBlue = entries[k].peBlue;
        table[k].rgbGreen = entries[k].peGreen;
        table[k].rgbRed = entries[k].peRed;
        table[k].rgbReserved = 0;
    }
}
