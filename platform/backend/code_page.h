// Typed text in the programs' character set, code page 1252 (the ANSI one,
// whose upper half is Latin-1 but for 0x80 to 0x9F). Every backend turns
// what the user types into key presses through this, so that a character
// the code page cannot hold is never lost without a word: its key press
// carries no character and is marked untypable, and a field that takes
// text refuses it with a beep, as it does a character past its limit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "backend/backend.h"

namespace platform {

// The byte of the code page for a Unicode character (a control character
// as itself); nothing for a character that the code page cannot hold.
std::optional<char> CodePageCharacter(char32_t c);

// The characters of UTF-8 text as typed: control characters and malformed
// bytes are left out, and `whole`, when given, tells whether anything was.
std::u32string TypedCharacters(std::string_view utf8, bool* whole = nullptr);

// The key press `key` types the character `c`: its byte, or none and
// untypable.
void SetTyped(InputEvent& key, char32_t c);

}  // namespace platform
