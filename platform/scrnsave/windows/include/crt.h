/*
 * crt.h on Windows: the run time's generator and clock of the platform,
 * which the pictures rely on exactly, in place of the system's C library.
 */
#include "../../../include/crt.h"
