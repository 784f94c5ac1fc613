// The password of a protected saver: asked before the saver ends, changed
// with "/a", kept in control.ini as a salted yescrypt hash (libxcrypt).
#pragma once

#include <windows.h>

#include <cstddef>

namespace platform::scrnsave {

// The longest password the dialogs take, in characters.
constexpr int maxPasswordLength = 64;
// Room for a stored hash read back (a yescrypt hash is about 73 characters).
constexpr size_t hashBufferSize = 256;

// A new salted hash of `password` into `hash`; false when none can be made.
bool HashPassword(const char* password, char* hash, size_t size);
// What a stored value is: a whole hash that libxcrypt recognises and that
// costs no more to check than the saver allows; not such a hash; or such a
// hash that costs more to check.
enum class HashVerdict { usable, notAHash, tooCostly };
HashVerdict JudgeHash(const char* hash);
// Whether a check of `hash` costs no more than the saver allows (yescrypt at
// the cost that "/a" makes, at most 1,000,000 rounds of "$6$", bcrypt cost
// 12, scrypt with N * r * p at most 2^19); false for a method whose cost is
// not known. Costs nothing itself.
bool HashAffordable(const char* hash);
// Whether `password` gives `hash` again; compared in constant time. False
// without a check when the check would cost too much.
bool PasswordMatches(const char* password, const char* hash);
// Whether two texts are the same, in a time that tells nothing of where
// they differ.
bool ConstantTimeEqual(const char* a, const char* b);

// The library's texts of the password (strings 1000 to 1006) that the saver
// has not loaded yet, from its string table, or their usual values.
void LoadPasswordTexts(HINSTANCE instance);
// True when the saver's flag is set and a usable password is stored. With
// the flag set, a stored value that is empty, not a hash or too costly to
// check counts as none, and says so once on standard error.
bool PasswordProtected();
// The prompt, on the saver's screen: TRUE when the saver may end (the right
// password, or none is needed). While it is open, or during the pause after
// a wrong answer, it answers FALSE at once.
BOOL CheckPassword(HWND saverWindow);
// "/a": the dialog that sets, changes or removes the password. 0.
int ChangePassword(HINSTANCE instance, HWND owner);

// The prompt's pauses forgotten, as at process start.
void ResetPassword();

}  // namespace platform::scrnsave
