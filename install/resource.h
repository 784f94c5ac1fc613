/*
 * resource.h -- the numbers of the installer's resources: its dialog and the
 * dialog's controls. Read by install.rc and by the installer's code alike,
 * so it holds nothing but #define lines.
 */
#ifndef INSTALL_RESOURCE_H
#define INSTALL_RESOURCE_H

/* The installer's one dialog. */
#define DLG_INSTALL 2

/* Its controls. "Continue" and "Cancel" are the platform's IDOK and IDCANCEL,
 * so that Enter and Escape press them. */
#define IDC_CONTINUE 1
#define IDC_CANCEL 2
#define IDC_STATIC (-1)

#endif /* INSTALL_RESOURCE_H */
