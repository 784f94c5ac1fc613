/*
 * configure.cpp -- the configuration dialog (dialog 2003): every option of
 * SaverSettings in a control, read from control.ini when the dialog opens
 * and written back when the user leaves with OK. The password flag and the
 * palette sets are no control's: OK leaves them as the file holds them then,
 * so that a password set with "/a", or a palette edited by hand, while the
 * dialog is open stays.
 *
 * The band above the controls shows a small picture drawn with the options
 * as they stand in the dialog (preview.cpp).
 */
#include <windows.h>
/* after windows.h, which they build on */
#include <scrnsave.h>
#include <windowsx.h>

#include "resources/resource.h"
#include "selvane.h"
#include "settings/configure.h"
#include "settings/settings.h"

/* Room for the dialog's title, the saver's name (IDS_DESCRIPTION). */
#define TITLE_SIZE 64

/* The delay scroll bar: its range, and the steps of a line and of a page. */
#define DELAY_MIN 0
#define DELAY_MAX 999
#define DELAY_LINE_STEP 1
#define DELAY_PAGE_STEP 49

/* The largest number a field holds. */
#define FIELD_NUMBER_MAX 65535

/* Room for the text of the box that says the settings were not saved. */
#define NOT_SAVED_TEXT_SIZE 256

/* The texts of the additional psychedelic effects; an item's index in the
 * combo box is the value of PsycheExtra. */
static const struct {
    int count;
    LPCSTR names[4];
} PsycheExtraNames = {4, {"None", "Pepper", "Confetti", "Terrible"}};

/* The delay scroll bar, fetched once when the dialog opens. */
static HWND DelayScrollBar;

/* ------------------------------------------------------- the controls */

static BOOL IsChecked(HWND hDlg, int id)
{
    return IsDlgButtonChecked(hDlg, id) != BST_UNCHECKED;
}

/* An unsigned decimal number of 16 bits; anything else reads as 0, a
 * larger number too (which a 32-bit system reads whole). */
static WORD FieldNumber(HWND hDlg, int id)
{
    BOOL translated;
    DWORD value = GetDlgItemInt(hDlg, id, &translated, FALSE);

    return (translated && value <= FIELD_NUMBER_MAX) ? (WORD)value : 0;
}

/* The seconds field serves only while "or Infinite" is unchecked. */
static void EnableSeconds(HWND hDlg)
{
    EnableWindow(GetDlgItem(hDlg, IDC_SECONDS), !IsChecked(hDlg, IDC_INFINITE));
}

/* A random granularity needs no fixed value, and only a random one can be 0. */
static void EnableGranularity(HWND hDlg)
{
    BOOL random = IsChecked(hDlg, IDC_RANDOM_GRANULARITY);

    EnableWindow(GetDlgItem(hDlg, IDC_GRANULARITY), !random);
    EnableWindow(GetDlgItem(hDlg, IDC_EXCLUDE_ZERO), random);
}

void SettingsFromControls(HWND hDlg)
{
    LRESULT extra;

    SaverSettings.TimeOnScreen = IsChecked(hDlg, IDC_INFINITE) ? 0 : FieldNumber(hDlg, IDC_SECONDS);
    /* Disabled or not, a field's value is kept. */
    SaverSettings.Granularity = FieldNumber(hDlg, IDC_GRANULARITY);
    /* The file counts the sets from 1; reading it brings any number back
     * to one of the seven. */
    SaverSettings.PaletteIndex = (WORD)(FieldNumber(hDlg, IDC_PALETTE_INDEX) - 1);
    SaverSettings.RandomPalette = (BYTE)IsChecked(hDlg, IDC_RANDOM_PALETTE);
    SaverSettings.PredefPalette = (BYTE)IsChecked(hDlg, IDC_PREDEF_PALETTE);
    SaverSettings.FixedPalette = (BYTE)IsChecked(hDlg, IDC_FIXED_PALETTE);
    SaverSettings.RandomGranularity = (BYTE)IsChecked(hDlg, IDC_RANDOM_GRANULARITY);
    SaverSettings.MovingClouds = (BYTE)IsChecked(hDlg, IDC_MOVING_CLOUDS);
    SaverSettings.Psychedelic = (BYTE)IsChecked(hDlg, IDC_PSYCHEDELIC);
    SaverSettings.PsycheDelay = (WORD)GetScrollPos(DelayScrollBar, SB_CTL);
    SaverSettings.NoBlank = (int16_t)IsChecked(hDlg, IDC_NO_BLANK);
    SaverSettings.ExcludeZero = (int16_t)IsChecked(hDlg, IDC_EXCLUDE_ZERO);
    extra = SendDlgItemMessage(hDlg, IDC_PSYCHE_EXTRA, CB_GETCURSEL, 0, 0);
    SaverSettings.PsycheExtra = (int16_t)(extra == CB_ERR ? PSYCHE_EXTRA_NONE : extra);
    /* PWProtected is not the dialog's: the password is set with "/a". */
}

/* --------------------------------------------------------- the messages */

static BOOL Configure_OnInitDialog(HWND hDlg, HWND hwndFocus, LPARAM lParam)
{
    int k;
    char title[TITLE_SIZE];

    (void)hwndFocus;
    (void)lParam;
    LoadSettings();

    SetDlgItemInt(hDlg, IDC_SECONDS, SaverSettings.TimeOnScreen, FALSE);
    SetDlgItemInt(hDlg, IDC_GRANULARITY, SaverSettings.Granularity, FALSE);
    SetDlgItemInt(hDlg, IDC_PALETTE_INDEX, (WORD)(SaverSettings.PaletteIndex + 1), FALSE);
    CheckDlgButton(hDlg, IDC_INFINITE, SaverSettings.TimeOnScreen == 0);
    CheckDlgButton(hDlg, IDC_RANDOM_PALETTE, SaverSettings.RandomPalette != 0);
    CheckDlgButton(hDlg, IDC_PREDEF_PALETTE, SaverSettings.PredefPalette != 0);
    CheckRadioButton(hDlg, IDC_USE_OPTIONS, IDC_FIXED_PALETTE,
                     SaverSettings.FixedPalette ? IDC_FIXED_PALETTE : IDC_USE_OPTIONS);
    CheckDlgButton(hDlg, IDC_RANDOM_GRANULARITY, SaverSettings.RandomGranularity != 0);
    CheckDlgButton(hDlg, IDC_EXCLUDE_ZERO, SaverSettings.ExcludeZero != 0);
    CheckDlgButton(hDlg, IDC_NO_BLANK, SaverSettings.NoBlank != 0);
    CheckRadioButton(hDlg, IDC_NO_EFFECT, IDC_PSYCHEDELIC,
                     SaverSettings.MovingClouds  ? IDC_MOVING_CLOUDS
                     : SaverSettings.Psychedelic ? IDC_PSYCHEDELIC
                                                 : IDC_NO_EFFECT);

    /* The scroll bar offers 0 to 999; a larger stored delay shows in the
     * field as it is until the first scroll, and on the bar as 999. */
    DelayScrollBar = GetDlgItem(hDlg, IDC_DELAY_SCROLL);
    SetScrollRange(DelayScrollBar, SB_CTL, DELAY_MIN, DELAY_MAX, FALSE);
    SetScrollPos(DelayScrollBar, SB_CTL, SaverSettings.PsycheDelay > DELAY_MAX ? DELAY_MAX : SaverSettings.PsycheDelay,
                 TRUE);
    SetDlgItemInt(hDlg, IDC_DELAY, SaverSettings.PsycheDelay, FALSE);

    for (k = 0; k < PsycheExtraNames.count; k++)
        SendDlgItemMessage(hDlg, IDC_PSYCHE_EXTRA, CB_ADDSTRING, 0, (LPARAM)PsycheExtraNames.names[k]);
    /* An effect the list does not hold selects nothing. */
    SendDlgItemMessage(hDlg, IDC_PSYCHE_EXTRA, CB_SETCURSEL, (WPARAM)SaverSettings.PsycheExtra, 0);

    if (LoadString(hMainInstance, IDS_DESCRIPTION, title, sizeof title) > 0)
        SetWindowText(hDlg, title);
    if (IsChecked(hDlg, IDC_INFINITE))
        EnableWindow(GetDlgItem(hDlg, IDC_SECONDS), FALSE);
    if (IsChecked(hDlg, IDC_RANDOM_GRANULARITY))
        EnableWindow(GetDlgItem(hDlg, IDC_GRANULARITY), FALSE);
    else
        EnableWindow(GetDlgItem(hDlg, IDC_EXCLUDE_ZERO), FALSE);

    CreatePreview(hDlg);
    return TRUE;
}

/* The file could not take the settings: the dialog stays, so that the user
 * can try again or leave it with Cancel. */
static void SettingsNotSaved(HWND hDlg)
{
    char text[NOT_SAVED_TEXT_SIZE];

    LoadString(hMainInstance, IDS_SETTINGS_NOT_SAVED, text, sizeof text);
    MessageBeep(0);
    MessageBox(hDlg, text, SectionName, MB_OK | MB_ICONEXCLAMATION);
}

static void Configure_OnOK(HWND hDlg)
{
    SettingsFromControls(hDlg);
    if (!SaveShownSettings()) {
        SettingsNotSaved(hDlg);
        return;
    }
    EndDialog(hDlg, 1);
}

/* Whether a notification changes what the picture of the band looks like. */
static BOOL ChangesPicture(int id, UINT codeNotify)
{
    switch (id) {
    case IDC_GRANULARITY:
    case IDC_PALETTE_INDEX:
        return codeNotify == EN_CHANGE;
    case IDC_PSYCHE_EXTRA:
        /* Typing an effect's name chooses it as Up and Down do. */
        return codeNotify == CBN_SELCHANGE || codeNotify == CBN_EDITCHANGE;
    case IDC_RANDOM_GRANULARITY:
    case IDC_EXCLUDE_ZERO:
    case IDC_RANDOM_PALETTE:
    case IDC_PREDEF_PALETTE:
    case IDC_USE_OPTIONS:
    case IDC_FIXED_PALETTE:
        return codeNotify == BN_CLICKED;
    }
    return FALSE;
}

static BOOL Configure_OnCommand(HWND hDlg, int id, HWND hwndCtl, UINT codeNotify)
{
    (void)hwndCtl;
    switch (id) {
    case IDOK:
        Configure_OnOK(hDlg);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, 0);
        return TRUE;
    case IDC_INFINITE:
        EnableSeconds(hDlg);
        break;
    case IDC_RANDOM_GRANULARITY:
        EnableGranularity(hDlg);
        break;
    }
    if (ChangesPicture(id, codeNotify))
        UpdatePreview(hDlg);
    return FALSE;
}

static void Configure_OnHScroll(HWND hDlg, HWND hwndCtl, UINT code, int pos)
{
    int p = GetScrollPos(DelayScrollBar, SB_CTL);
    int d;

    (void)hwndCtl;
    switch (code) {
    case SB_LINELEFT:
        d = -DELAY_LINE_STEP;
        break;
    case SB_LINERIGHT:
        d = DELAY_LINE_STEP;
        break;
    case SB_PAGELEFT:
        d = -DELAY_PAGE_STEP;
        break;
    case SB_PAGERIGHT:
        d = DELAY_PAGE_STEP;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        d = pos - p;
        break;
    default: /* to the start, to the end, the end of scrolling */
        d = 0;
        break;
    }
    p += d;
    if (p < DELAY_MIN)
        p = DELAY_MIN;
    if (p > DELAY_MAX)
        p = DELAY_MAX;
    SetScrollPos(DelayScrollBar, SB_CTL, p, TRUE);
    SetDlgItemInt(hDlg, IDC_DELAY, (UINT)p, FALSE);
}

BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        return (BOOL)HANDLE_WM_INITDIALOG(hDlg, wParam, lParam, Configure_OnInitDialog);
    case WM_COMMAND:
        return Configure_OnCommand(hDlg, (int16_t)GET_WM_COMMAND_ID(wParam, lParam),
                                   GET_WM_COMMAND_HWND(wParam, lParam), GET_WM_COMMAND_CMD(wParam, lParam));
    case WM_HSCROLL:
        Configure_OnHScroll(hDlg, GET_WM_HSCROLL_HWND(wParam, lParam), GET_WM_HSCROLL_CODE(wParam, lParam),
                            (int16_t)GET_WM_HSCROLL_POS(wParam, lParam));
        return FALSE;
    case WM_PAINT:
        /* The band above the controls is the dialog's own. */
        HANDLE_WM_PAINT(hDlg, wParam, lParam, PaintPreview);
        return TRUE;
    case WM_DESTROY:
        HANDLE_WM_DESTROY(hDlg, wParam, lParam, DestroyPreview);
        return FALSE;
    }
    return FALSE;
}

BOOL WINAPI RegisterSaverDialogClasses(HINSTANCE hInst)
{
    (void)hInst;
    /* The dialog uses the platform's controls only. */
    return TRUE;
}
