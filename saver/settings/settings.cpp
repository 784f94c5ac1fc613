/*
 * settings.cpp -- the settings store: SaverSettings in memory and the
 * section "ScreenSaver.Selvane" of control.ini.
 *
 * Values are made valid when they are read, never when they are written. The
 * first start writes the whole section with its defaults, so that the file
 * shows every option once the saver has run.
 */
#include "settings/settings.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>
/* after windows.h, which it builds on */
#include <scrnsave.h>

#include "resources/resource.h"
#include "selvane.h"

#define PALETTE_TEXT_SIZE 500
#define NUMBER_TEXT_SIZE 8
#define PALETTE_KEY_SIZE 16
#define TIME_ON_SCREEN_KEY "TimeOnScreen"
#define FIRST_RUN_MARK 65535 /* TIME_ON_SCREEN_KEY read with this default is absent */
#define EFFECT_COUNT 3       /* "SpecialEffects": 0 none, 1 moving clouds, 2 psychedelic */
#define EFFECT_MOVING_CLOUDS 1
#define EFFECT_PSYCHEDELIC 2

const SETTINGKEY SettingKeys[SETTING_KEY_COUNT] = {
    {TIME_ON_SCREEN_KEY, &SaverSettings.TimeOnScreen, 3, SETTING_NUMBER},
    {"Granularity", &SaverSettings.Granularity, 1, SETTING_NUMBER},
    {"RandomGranularity", &SaverSettings.RandomGranularity, 1, SETTING_FLAG},
    {"PaletteIndex", &SaverSettings.PaletteIndex, 1, SETTING_PALETTE_INDEX},
    {"RandomPalette", &SaverSettings.RandomPalette, 1, SETTING_FLAG},
    {"PredefPalette", &SaverSettings.PredefPalette, 1, SETTING_FLAG},
    {"FixedPalette", &SaverSettings.FixedPalette, 0, SETTING_FLAG},
    {"SpecialEffects", 0, 0, SETTING_SPECIAL_EFFECTS},
    {"PsycheDelay", &SaverSettings.PsycheDelay, 10, SETTING_NUMBER},
    {"PsycheExtra", &SaverSettings.PsycheExtra, 0, SETTING_NUMBER},
    /* The key the library reads too, by the name it holds. */
    {PasswordFlagKey, &SaverSettings.PWProtected, 0, SETTING_FLAG},
    {"NoBlank", &SaverSettings.NoBlank, 0, SETTING_NUMBER},
    {"ExcludeZero", &SaverSettings.ExcludeZero, 0, SETTING_NUMBER},
};

SAVERSETTINGS SaverSettings;

/* The field of one key from the number read for it. */
static void SetField(const SETTINGKEY *entry, WORD v)
{
    WORD effects;

    switch (entry->rule) {
    case SETTING_NUMBER:
        *(WORD *)entry->field = v;
        break;
    case SETTING_FLAG:
        *(BYTE *)entry->field = (BYTE)v;
        break;
    case SETTING_PALETTE_INDEX:
        *(WORD *)entry->field = (WORD)((WORD)(v - 1) % PREDEFINED_SET_COUNT);
        break;
    case SETTING_SPECIAL_EFFECTS:
        effects = (WORD)(v % EFFECT_COUNT);
        SaverSettings.MovingClouds = effects == EFFECT_MOVING_CLOUDS;
        SaverSettings.Psychedelic = effects == EFFECT_PSYCHEDELIC;
        break;
    }
}

/* The number written for one key. */
static WORD FieldNumber(const SETTINGKEY *entry)
{
    switch (entry->rule) {
    case SETTING_NUMBER:
        return *(const WORD *)entry->field;
    case SETTING_FLAG:
        return *(const BYTE *)entry->field;
    case SETTING_PALETTE_INDEX:
        return (WORD)(*(const WORD *)entry->field + 1);
    case SETTING_SPECIAL_EFFECTS:
        return SaverSettings.MovingClouds ? EFFECT_MOVING_CLOUDS : SaverSettings.Psychedelic ? EFFECT_PSYCHEDELIC : 0;
    }
    return 0;
}

void ResetSettings(void)
{
    int k;

    for (k = 0; k < SETTING_KEY_COUNT; k++)
        SetField(&SettingKeys[k], SettingKeys[k].defaultValue);
}

/* The defaults are set when the program starts. */
static struct SettingsAtStart {
    SettingsAtStart() { ResetSettings(); }
} settingsAtStart;

/* The profile read gives an unsigned 16-bit number. */
static WORD ReadNumber(LPCSTR key, WORD defaultValue)
{
    return (WORD)GetPrivateProfileInt(SectionName, key, defaultValue, IniFileName);
}

static void NumberText(char *text, WORD value)
{
    snprintf(text, NUMBER_TEXT_SIZE, "%u", (unsigned)value);
}

static BOOL WriteNumber(LPCSTR key, WORD value)
{
    char text[NUMBER_TEXT_SIZE];

    NumberText(text, value);
    return WritePrivateProfileString(SectionName, key, text, IniFileName);
}

/* Whether the file holds the number as WriteNumber writes it. */
static BOOL NumberInFile(LPCSTR key, WORD value)
{
    char wanted[NUMBER_TEXT_SIZE];
    char held[NUMBER_TEXT_SIZE];

    NumberText(wanted, value);
    GetPrivateProfileString(SectionName, key, "", held, sizeof held, IniFileName);
    return strcmp(wanted, held) == 0;
}

static void PaletteKey(char *key, int n)
{
    snprintf(key, PALETTE_KEY_SIZE, "%s%d", "Palette", n);
}

void ReadSettings(void)
{
    char key[PALETTE_KEY_SIZE];
    char text[PALETTE_TEXT_SIZE];
    int k;
    int n;

    for (k = 0; k < SETTING_KEY_COUNT; k++)
        SetField(&SettingKeys[k], ReadNumber(SettingKeys[k].key, SettingKeys[k].defaultValue));

    for (n = 1; n <= PREDEFINED_SET_COUNT; n++) {
        PaletteKey(key, n);
        GetPrivateProfileString(SectionName, key, "", text, sizeof text, IniFileName);
        ParsePaletteText(text, &PaletteSets[n - 1]);
    }
}

/* The password flag is the password dialog's ("/a"), not the configuration
 * dialog's. */
static BOOL ShownInDialog(const SETTINGKEY *entry)
{
    return entry->field != &SaverSettings.PWProtected;
}

void WriteSettings(void)
{
    char key[PALETTE_KEY_SIZE];
    char text[PALETTE_TEXT_SIZE];
    int k;
    int n;

    for (k = 0; k < SETTING_KEY_COUNT; k++)
        WriteNumber(SettingKeys[k].key, FieldNumber(&SettingKeys[k]));

    for (n = 1; n <= PREDEFINED_SET_COUNT; n++) {
        PaletteKey(key, n);
        FormatPaletteText(&PaletteSets[n - 1], text, sizeof text);
        WritePrivateProfileString(SectionName, key, text, IniFileName);
    }
}

BOOL SaveShownSettings(void)
{
    BOOL saved = TRUE;
    int k;

    for (k = 0; k < SETTING_KEY_COUNT; k++) {
        if (ShownInDialog(&SettingKeys[k]))
            saved = WriteNumber(SettingKeys[k].key, FieldNumber(&SettingKeys[k])) && saved;
    }
    /* The profile service may keep writes back and lose them later, when
     * the file cannot take them: it lets them out now, and the file is read
     * back, since the flush itself tells nothing on Windows. */
    WritePrivateProfileString(NULL, NULL, NULL, IniFileName);
    for (k = 0; k < SETTING_KEY_COUNT; k++) {
        if (ShownInDialog(&SettingKeys[k]))
            saved = NumberInFile(SettingKeys[k].key, FieldNumber(&SettingKeys[k])) && saved;
    }
    return saved;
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
    if (ReadNumber(TIME_ON_SCREEN_KEY, FIRST_RUN_MARK) == FIRST_RUN_MARK)
        WriteSettings();
}
