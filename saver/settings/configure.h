/*
 * configure.h -- the configuration dialog and the picture it shows in the
 * band above its controls.
 */
#ifndef SELVANE_CONFIGURE_H
#define SELVANE_CONFIGURE_H

#include <windows.h>

/* The options as the dialog's controls hold them, into SaverSettings; what
 * OK stores (configure.cpp). */
void SettingsFromControls(HWND hDlg);

/* The picture of the band (preview.cpp): made ready when the dialog has
 * been filled, drawn anew whenever an option of its look changes, painted
 * with the dialog, and let go with it. */
void CreatePreview(HWND hDlg);
void UpdatePreview(HWND hDlg);
void PaintPreview(HWND hDlg);
void DestroyPreview(HWND hDlg);

#endif /* SELVANE_CONFIGURE_H */
