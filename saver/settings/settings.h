/*
 * settings.h -- the settings store: every option of the saver
 * (SaverSettings, selvane.h) in memory and in control.ini.
 */
#ifndef SELVANE_SETTINGS_H
#define SELVANE_SETTINGS_H

#include <windows.h>

#include "selvane.h"

/* How the number of a key becomes its field when it is read, and what is
 * written for the field. */
typedef enum tagSETTINGRULE {
    SETTING_NUMBER,         /* a 16-bit field: the number itself */
    SETTING_FLAG,           /* an 8-bit field: the low 8 bits of the number */
    SETTING_PALETTE_INDEX,  /* PaletteIndex: the file counts the sets from 1, and any
                                number lands on one of the seven */
    SETTING_SPECIAL_EFFECTS /* MovingClouds and Psychedelic, one number for both:
                                0 (or any multiple of 3) none, 1 moving clouds, 2 psychedelic */
} SETTINGRULE;

/* A number of the section "ScreenSaver.Selvane". */
typedef struct tagSETTINGKEY {
    LPCSTR key;
    void *field;       /* in SaverSettings; 0 for SETTING_SPECIAL_EFFECTS, which sets two */
    WORD defaultValue; /* read in place of an absent key, and the field's value at process start */
    SETTINGRULE rule;
} SETTINGKEY;

#define SETTING_KEY_COUNT 13

/* The numbers of the section in the order they are written: a section that
 * does not exist yet holds them in this order, followed by Palette1 to
 * Palette7. */
extern const SETTINGKEY SettingKeys[SETTING_KEY_COUNT];

void ReadSettings(void);
void WriteSettings(void);
/* Writes the options that the configuration dialog shows and the user can
 * change there, all but the password flag, which is the password dialog's,
 * and the palette sets, which are changed in the file by hand: the file
 * keeps what it holds for those, whatever another program wrote there
 * while the dialog was open. TRUE once the file holds every one of them. */
BOOL SaveShownSettings(void);

/* The defaults, as at process start. */
void ResetSettings(void);

#endif /* SELVANE_SETTINGS_H */
