// The password check of a protected saver: a seam that the password dialog
// fills. Until it does, the check accepts only a saver without a password.
#pragma once

#include <windows.h>

namespace platform::scrnsave {

// Asks for the password; TRUE when it was given correctly (or none is set).
using PasswordCheck = BOOL (*)(HWND saverWindow);
void SetPasswordCheck(PasswordCheck check);
BOOL CheckPassword(HWND saverWindow);

// The library's state back to process start: the first mouse position
// forgotten, the single-copy lock released.
void Reset();

}  // namespace platform::scrnsave
