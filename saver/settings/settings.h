/*
 * settings.h -- every option of the saver, in memory and in control.ini.
 */
#ifndef SELVANE_SETTINGS_H
#define SELVANE_SETTINGS_H

#include <windows.h>

typedef struct tagSAVERSETTINGS {
    WORD TimeOnScreen;      /* seconds a picture stays; 0 for ever */
    WORD Granularity;       /* of the picture being drawn */
    WORD PaletteIndex;      /* element of PaletteSets in use, 0 to 7 */
    BYTE RandomPalette;
    BYTE PredefPalette;
    BYTE FixedPalette;
    BYTE RandomGranularity;
    BYTE MovingClouds;
    BYTE Psychedelic;
    WORD PsycheDelay;       /* least milliseconds between two cycling steps */
    int16_t PsycheExtra;    /* 0 none, 1 Pepper, 2 Confetti, 3 Terrible */
    int16_t NoBlank;
    int16_t ExcludeZero;
    BYTE PWProtected;
} SAVERSETTINGS;

extern SAVERSETTINGS SaverSettings;

#define PSYCHE_EXTRA_NONE 0
#define PSYCHE_EXTRA_PEPPER 1
#define PSYCHE_EXTRA_CONFETTI 2
#define PSYCHE_EXTRA_TERRIBLE 3

/* Fills the library's text buffers from the string table, reads the
 * settings, and writes the whole section on the first run. */
void LoadSettings(void);
void ReadSettings(void);
void WriteSettings(void);

/* The defaults, as at process start. */
void ResetSettings(void);

#endif /* SELVANE_SETTINGS_H */
