/*
 * windows.h -- the programming interface of our small Windows.
 *
 * The programs include this header and nothing of the host system. It brings
 * in the basic types (windef.h), then KERNEL (winbase.h), GDI (wingdi.h) and
 * USER (winuser.h), in the order the original platform's headers take them.
 * The message crackers of windowsx.h are included on their own.
 */
#ifndef SELVANE_WINDOWS_H
#define SELVANE_WINDOWS_H

#include <windef.h>
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#endif /* SELVANE_WINDOWS_H */
