/*
 * resource.h -- the numbers of the saver's resources: its strings, its
 * configuration dialog and the dialog's controls. Read by selvane.rc and by
 * the saver's code alike, so it holds nothing but #define lines.
 */
#ifndef SELVANE_RESOURCE_H
#define SELVANE_RESOURCE_H

/* The name by which Windows lists the saver (on Windows 3.1, the module
 * description of selvane.def). */
#define IDS_DESCRIPTION 1

/* The screen saver library's texts, which the settings store loads into the
 * library's buffers; the library loads the section name itself. The
 * library's own header gives these names the same numbers. */
#define IDS_PASSWORD_FLAG_KEY 1000
#define IDS_INI_FILE_NAME 1001
#define IDS_PASSWORD_SECTION 1002
#define IDS_PASSWORD_KEY 1003
#define IDS_PASSWORD_MISMATCH 1004
#define IDS_PASSWORD_CAPTION 1005
#define IDS_PASSWORD_WRONG 1006
#define IDS_SECTION_NAME 1007
#define IDS_HELP_NO_MEMORY 1008
#define IDS_HELP_FILE 1009

/* The warnings shown when the saver's window cannot be set up. */
#define IDS_NO_PALETTE_MEMORY 2818
#define IDS_CREATEPALETTE_FAILED 2819
#define IDS_NO_DEVICE_PALETTE 2820
#define IDS_NO_MOVING_CLOUDS_MEMORY 2821
#define IDS_NOT_ENOUGH_MEMORY 2822
#define IDS_NO_BITMAP_MEMORY 2823

/* Shown when the configuration dialog's OK finds that control.ini cannot
 * take the settings. */
#define IDS_SETTINGS_NOT_SAVED 2824

/* The configuration dialog, which the screen saver library shows by this
 * number. */
#define DLG_SCRNSAVECONFIGURE 2003

/* Its controls, in the dialog's order. IDOK and IDCANCEL are the platform's. */
#define IDC_STATIC (-1)
#define IDC_SECONDS_LABEL 3
#define IDC_SECONDS 2560
#define IDC_INFINITE 3586
#define IDC_GRANULARITY_LABEL 73
#define IDC_GRANULARITY 2561
#define IDC_RANDOM_GRANULARITY 3585
#define IDC_EXCLUDE_ZERO 3593
#define IDC_NO_BLANK 3592
#define IDC_RANDOM_PALETTE 3584
#define IDC_PREDEF_PALETTE 3589
#define IDC_FIXED_PALETTE_LABEL 0
#define IDC_PALETTE_INDEX_LABEL 75
#define IDC_PALETTE_INDEX 2562
#define IDC_USE_OPTIONS 3456
#define IDC_FIXED_PALETTE 3457
#define IDC_EFFECTS_GROUP 3717
#define IDC_NO_EFFECT 3458
#define IDC_MOVING_CLOUDS 3459
#define IDC_PSYCHEDELIC 3460
#define IDC_DELAY_LABEL 3716
#define IDC_DELAY 2567
#define IDC_DELAY_SCROLL 2688
#define IDC_PSYCHE_EXTRA 3200
#define IDC_PSYCHE_EXTRA_LABEL 3723

/* The screen saver library's password dialogs and their fields, which the
 * saver's resources carry; the library's header gives them the same
 * numbers. */
#define DLG_ENTERPASSWORD 2000
#define DLG_CHANGEPASSWORD 2001
#define IDC_PASSWORD 2100
#define IDC_OLD_PASSWORD 2101
#define IDC_NEW_PASSWORD 2102
#define IDC_RETYPE_PASSWORD 2103
#define IDC_OLD_PASSWORD_LABEL 2104

#endif /* SELVANE_RESOURCE_H */
