/*
 * scrnsave.h on Windows: the headers that Windows itself does not give a
 * program of this platform are the platform's own, the same ones as on
 * every other system. Only this folder stands before the Windows headers,
 * so <windows.h> is the system's.
 */
#include "../../../include/scrnsave.h"
