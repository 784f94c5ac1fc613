// Keys: SDL's key symbols turned into the virtual-key codes that the
// programs compare with, and characters into their 8-bit ones (typed text
// goes through backend/code_page.h).
#include "backend/sdl/input.h"

#include <windows.h>

namespace platform::sdl {

namespace {

// Virtual-key codes of the original keyboard that windows.h does not name,
// because no program here compares with them.
constexpr uint16_t vkNumpad0 = 0x60;
constexpr uint16_t vkMultiply = 0x6A;
constexpr uint16_t vkAdd = 0x6B;
constexpr uint16_t vkSubtract = 0x6D;
constexpr uint16_t vkDecimal = 0x6E;
constexpr uint16_t vkDivide = 0x6F;
constexpr uint16_t vkNumLock = 0x90;
constexpr uint16_t vkScroll = 0x91;
constexpr uint16_t vkSemicolon = 0xBA;
constexpr uint16_t vkEquals = 0xBB;
constexpr uint16_t vkComma = 0xBC;
constexpr uint16_t vkMinus = 0xBD;
constexpr uint16_t vkPeriod = 0xBE;
constexpr uint16_t vkSlash = 0xBF;
constexpr uint16_t vkBackquote = 0xC0;
constexpr uint16_t vkLeftBracket = 0xDB;
constexpr uint16_t vkBackslash = 0xDC;
constexpr uint16_t vkRightBracket = 0xDD;
constexpr uint16_t vkQuote = 0xDE;

// 'a' is 97, so this is 96: Ctrl+C gives 99 - 96 = 3.
constexpr char ctrlOffset = 'a' - 1;  // Ctrl+A types 1, Ctrl+Z 26

}  // namespace

// Runs of consecutive symbols are reckoned by their distance from the first, the rest looked up
// one by one. Letters give the code of the capital whatever Shift is: SDLK_c is 'A' + 2, 'C'.
uint16_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint16_t>(VK_F1 + (key - SDLK_F1));
    // SDL numbers the keypad 1 to 9 and then 0, so 0 lies outside this run and has its own case
    // below. Keypad 5 gives 0x60 + 1 + 4 = 0x65.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint16_t>(vkNumpad0 + 1 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_KP_0: return vkNumpad0;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_CLEAR: return VK_CLEAR;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    // The left and right keys of a pair share one code, so a program cannot tell them apart by it.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_MULTIPLY: return vkMultiply;
    case SDLK_KP_PLUS: return vkAdd;
    case SDLK_KP_MINUS: return vkSubtract;
    case SDLK_KP_PERIOD: return vkDecimal;
    case SDLK_KP_DIVIDE: return vkDivide;
    case SDLK_NUMLOCKCLEAR: return vkNumLock;
    case SDLK_SCROLLLOCK: return vkScroll;
    case SDLK_SEMICOLON: return vkSemicolon;
    case SDLK_EQUALS: return vkEquals;
    case SDLK_COMMA: return vkComma;
    case SDLK_MINUS: return vkMinus;
    case SDLK_PERIOD: return vkPeriod;
    case SDLK_SLASH: return vkSlash;
    case SDLK_BACKQUOTE: return vkBackquote;
    case SDLK_LEFTBRACKET: return vkLeftBracket;
    case SDLK_BACKSLASH: return vkBackslash;
    case SDLK_RIGHTBRACKET: return vkRightBracket;
    case SDLK_QUOTE: return vkQuote;
    default: return anyKey;
    }
}

char ControlCharacter(const SDL_Keysym& key) {
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return '\r';
    case SDLK_TAB: return '\t';
    case SDLK_BACKSPACE: return '\b';
    case SDLK_ESCAPE: return '\x1B';
    default: break;
    }
    // Ctrl is tested before Alt, so a letter with both gives the control character. Shift and Caps
    // Lock play no part: Alt with a letter gives the small one.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
        if (key.mod & KMOD_CTRL) return static_cast<char>(key.sym - ctrlOffset);
        if (key.mod & KMOD_ALT) return static_cast<char>(key.sym);
    }
    return 0;
}

// Goes from the special to the general: letters, then control characters, then plain symbols. A
// letter with Ctrl passes the first test by and gets its character from ControlCharacter.
char KeyCharacter(const SDL_Keysym& key) {
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    const bool caps = (key.mod & KMOD_CAPS) != 0;
    // Shift and Caps Lock cancel each other, hence the test that they differ: 'g' with one of them
    // is 103 - 97 + 65 = 71, 'G', and with both stays 'g'.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z && !(key.mod & KMOD_CTRL))
        return static_cast<char>(shift != caps ? key.sym - 'a' + 'A' : key.sym);
    if (char c = ControlCharacter(key)) return c;
    // Must follow ControlCharacter, or Ctrl with a letter would type nothing. Here it stops such
    // keys as Ctrl+1.
    if (key.mod & (KMOD_CTRL | KMOD_ALT)) return 0;
    // The symbol is the unshifted one, so Shift+1 gives '1'. Function and arrow keys have symbols
    // far above '~' and type nothing.
    if (key.sym >= ' ' && key.sym <= '~') return static_cast<char>(key.sym);
    return 0;
}

// Looks at the first character alone. For the bytes C3 A9, 3 << 6 is 0xC0 and A9 & 3F is 0x29,
// together 0xE9. Text cut off after C3 has the closing zero as its second byte, which fails the
// continuation test and gives 0.
char CharacterFromUtf8(const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    if (!s || s[0] == 0) return 0;
    if (s[0] < 0x80) return static_cast<char>(s[0]);
    // Two-byte sequences up to U+00FF are the Latin-1 upper half.
    if ((s[0] == 0xC2 || s[0] == 0xC3) && (s[1] & 0xC0) == 0x80)
        return static_cast<char>(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
    return 0;
}

// The reverse of CharacterFromUtf8, for a whole text: 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, the
// bytes C3 A9. The result may be up to twice as long as the text.
std::string Utf8FromText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Read as unsigned: where char is signed, a byte of the upper half would be negative and pass
    // for ASCII.
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace platform::sdl
