// SDL's keyboard in the terms of the programs: virtual-key codes and the
// character a key types.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace platform::sdl {

// The virtual-key code of a key; keys that the original keyboard did not
// have get anyKey, so that they still count as a key press.
constexpr uint16_t anyKey = 0xFF;
uint16_t VirtualKey(SDL_Keycode key);

// The character that a key typed when no text came with it: the control
// characters of Return, Tab, Backspace and Escape, Ctrl with a letter, and
// the key's own symbol; 0 when it types none.
char KeyCharacter(const SDL_Keysym& key);

// The control character that a key types whatever the layout, which SDL's
// text does not carry: Return, Tab, Backspace, Escape, Ctrl with a letter;
// Alt with a letter types the letter (a mnemonic). 0 for any other key,
// whose text comes from SDL's text input.
char ControlCharacter(const SDL_Keysym& key);

// The first character of UTF-8 text in the programs' character set, whose
// upper half is Latin-1; 0 for text outside it.
char CharacterFromUtf8(const char* text);
// Text in the programs' character set, as UTF-8 for SDL.
std::string Utf8FromText(const std::string& text);

}  // namespace platform::sdl
