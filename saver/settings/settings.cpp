/*
 * settings.cpp -- the settings store: SaverSettings in memory and the
 * section "ScreenSaver.Selvane" of control.ini.
 *
 * Values are made valid when they are read, never when they are written. The
 * first start writes the whole section with its defaults, so that the file
 * shows every option once the saver has run.
 */
#include "settings/settings.h"

#include <scrnsave.h>
#include <stdio.h>

#include "colour/colours.h"

#define PALETTE_TEXT_SIZE 500
#define NUMBER_TEXT_SIZE 8
#define PALETTE_KEY_SIZE 16
#define FIRST_RUN_MARK 65535 /* "TimeOnScreen" read with this default is absent */
#define EFFECT_COUNT 3       /* "SpecialEffects": 0 none, 1 moving clouds, 2 psychedelic */
#define EFFECT_MOVING_CLOUDS 1
#define EFFECT_PSYCHEDELIC 2

static const SAVERSETTINGS DefaultSettings = {
    3,  /* TimeOnScreen */
    1,  /* Granularity */
    0,  /* PaletteIndex: set 1 */
    1,  /* RandomPalette */
    1,  /* PredefPalette */
    0,  /* FixedPalette */
    1,  /* RandomGranularity */
    0,  /* MovingClouds */
    0,  /* Psychedelic */
    10, /* PsycheDelay */
    0,  /* PsycheExtra */
    0,  /* NoBlank */
    0,  /* ExcludeZero */
    0,  /* PWProtected */
};

SAVERSETTINGS SaverSettings = DefaultSettings;

void ResetSettings(void)
{
    SaverSettings = DefaultSettings;
}

static UINT ReadNumber(LPCSTR key, int defaultValue)
{
    return GetPrivateProfileInt(SectionName, key, defaultValue, IniFileName);
}

static void WriteNumber(LPCSTR key, UINT value)
{
    char text[NUMBER_TEXT_SIZE];

    snprintf(text, sizeof text, "%u", (unsigned)value);
    WritePrivateProfileString(SectionName, key, text, IniFileName);
}

static void PaletteKey(char *key, int n)
{
    snprintf(key, PALETTE_KEY_SIZE, "%s%d", "Palette", n);
}

void ReadSettings(void)
{
    char key[PALETTE_KEY_SIZE];
    char text[PALETTE_TEXT_SIZE];
    UINT effects;
    int n;

    SaverSettings.TimeOnScreen = ReadNumber("TimeOnScreen", 3);
    SaverSettings.Granularity = ReadNumber("Granularity", 1);
    /* The file counts the sets from 1; any number lands on one of the seven. */
    SaverSettings.PaletteIndex = (WORD)(ReadNumber("PaletteIndex", 1) - 1) % PREDEFINED_SET_COUNT;
    SaverSettings.RandomPalette = (BYTE)ReadNumber("RandomPalette", 1);
    SaverSettings.PredefPalette = (BYTE)ReadNumber("PredefPalette", 1);
    SaverSettings.FixedPalette = (BYTE)ReadNumber("FixedPalette", 0);
    SaverSettings.RandomGranularity = (BYTE)ReadNumber("RandomGranularity", 1);
    effects = ReadNumber("SpecialEffects", 0) % EFFECT_COUNT;
    SaverSettings.MovingClouds = effects == EFFECT_MOVING_CLOUDS;
    SaverSettings.Psychedelic = effects == EFFECT_PSYCHEDELIC;
    SaverSettings.PsycheDelay = ReadNumber("PsycheDelay", 10);
    SaverSettings.PsycheExtra = (int16_t)ReadNumber("PsycheExtra", 0);
    SaverSettings.PWProtected = (BYTE)ReadNumber(PasswordFlagKey, 0);
    SaverSettings.NoBlank = (int16_t)ReadNumber("NoBlank", 0);
    SaverSettings.ExcludeZero = (int16_t)ReadNumber("ExcludeZero", 0);

    for (n = 1; n <= PREDEFINED_SET_COUNT; n++) {
        PaletteKey(key, n);
        GetPrivateProfileString(SectionName, key, "", text, sizeof text, IniFileName);
        ParsePaletteText(text, &PaletteSets[n - 1]);
    }
}

void WriteSettings(void)
{
    char key[PALETTE_KEY_SIZE];
    char text[PALETTE_TEXT_SIZE];
    UINT effects;
    int n;

    effects = SaverSettings.MovingClouds ? EFFECT_MOVING_CLOUDS
              : SaverSettings.Psychedelic ? EFFECT_PSYCHEDELIC
                                          : 0;
    WriteNumber("TimeOnScreen", SaverSettings.TimeOnScreen);
    WriteNumber("Granularity", SaverSettings.Granularity);
    WriteNumber("RandomGranularity", SaverSettings.RandomGranularity);
    WriteNumber("PaletteIndex", (WORD)(SaverSettings.PaletteIndex + 1));
    WriteNumber("RandomPalette", SaverSettings.RandomPalette);
    WriteNumber("PredefPalette", SaverSettings.PredefPalette);
    WriteNumber("FixedPalette", SaverSettings.FixedPalette);
    WriteNumber("SpecialEffects", effects);
    WriteNumber("PsycheDelay", SaverSettings.PsycheDelay);
    WriteNumber("PsycheExtra", (WORD)SaverSettings.PsycheExtra);
    WriteNumber(PasswordFlagKey, SaverSettings.PWProtected);
    WriteNumber("NoBlank", (WORD)SaverSettings.NoBlank);
    WriteNumber("ExcludeZero", (WORD)SaverSettings.ExcludeZero);

    for (n = 1; n <= PREDEFINED_SET_COUNT; n++) {
        PaletteKey(key, n);
        FormatPaletteText(&PaletteSets[n - 1], text, sizeof text);
        WritePrivateProfileString(SectionName, key, text, IniFileName);
    }
}

void LoadSettings(void)
{
    /* The library's buffers; the section name it has loaded itself. */
    LoadString(hMainInstance, IDS_PASSWORD_FLAG_KEY, PasswordFlagKey, sizeof PasswordFlagKey);
    LoadString(hMainInstance, IDS_INI_FILE_NAME, IniFileName, sizeof IniFileName);
    LoadString(hMainInstance, IDS_PASSWORD_SECTION, PasswordSection, sizeof PasswordSection);
    LoadString(hMainInstance, IDS_PASSWORD_KEY, PasswordKey, sizeof PasswordKey);
    LoadString(hMainInstance, IDS_PASSWORD_MISMATCH, PasswordMismatchText, sizeof PasswordMismatchText);
    LoadString(hMainInstance, IDS_PASSWORD_CAPTION, PasswordCaption, sizeof PasswordCaption);
    LoadString(hMainInstance, IDS_PASSWORD_WRONG, PasswordWrongText, sizeof PasswordWrongText);
    LoadString(hMainInstance, IDS_HELP_FILE, HelpFileName, sizeof HelpFileName);
    LoadString(hMainInstance, IDS_HELP_NO_MEMORY, HelpNoMemoryText, sizeof HelpNoMemoryText);

    ReadSettings();

    /* Read first, test after: the first-run write stores the defaults of
     * absent keys together with the made-valid values of present ones. */
    if (ReadNumber("TimeOnScreen", FIRST_RUN_MARK) == FIRST_RUN_MARK)
        WriteSettings();
}
