// Typed text in code page 1252.
#include "backend/code_page.h"

namespace platform {

namespace {

// Code page 1252 from 0x80 to 0x9F; 0 where it has no character.
constexpr char32_t upperControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// These are Unicode control characters, not bytes of the code page: the euro sign, U+20AC, passes
// although its byte is 0x80.
bool Control(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

}  // namespace

std::optional<char> CodePageCharacter(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // Code points from 0x80 to 0x9F get here too and match nothing, since the filled entries all
    // lie above 0xFF. The empty slots match nothing either, because 0 has already returned. U+2122
    // is entry 25, so it gives 0x99.
    for (int i = 0; i < 32; ++i)
        if (upperControls[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

std::u32string TypedCharacters(std::string_view utf8, bool* whole) {
    std::u32string out;
    bool all = true;
    size_t i = 0;
    while (i < utf8.size()) {
        // One code point; a malformed sequence is left out a byte at a time.
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80             ? 1
                              : (lead & 0xE0) == 0xC0 ? 2
                              : (lead & 0xF0) == 0xE0 ? 3
                              : (lead & 0xF8) == 0xF0 ? 4
                                                      : 0;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        // Checked before the loop, so that a sequence cut off by the end of the text is never read
        // past it.
        bool ok = length > 0 && i + length <= utf8.size();
        for (size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // The shortest form only, and no surrogates or values past Unicode.
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // Length 0 has already cleared `ok`, so it never counts as a shortest form. The bytes C0
        // 80 decode to 0, below the 0x80 that two bytes need, and are refused.
        ok = ok && c >= least[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!ok) {
            all = false;
            // Only one byte is skipped, so that a good character after a broken one survives: C3
            // 41 loses C3 and keeps 'A'.
            ++i;
            continue;
        }
        i += length;
        if (Control(c)) {
            all = false;
            continue;
        }
        out += c;
    }
    if (whole) *whole = all;
    return out;
}

void SetTyped(InputEvent& key, char32_t c) {
    const std::optional<char> byte = CodePageCharacter(c);
    key.character = byte ? *byte : 0;
    key.untypable = !byte;
}

}  // namespace platform
