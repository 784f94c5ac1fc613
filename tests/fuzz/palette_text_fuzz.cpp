// The palette text of control.ini: parse, format, parse again. No overrun;
// a text of words gives one stop per word (up to eight), each a named colour
// or VacantStop; the written text fits its 63 characters; and the set is
// stable after one round.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "colour/colours.h"

namespace {

// Past the longest name for a colour, and past the settings store's buffer.
constexpr size_t longWord = 20;
constexpr size_t maxText = 499;
constexpr size_t longestWritten = 8 * 7 + 7;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool KnownStop(COLOURSTOP stop) {
    if (stop == VacantStop) return true;
    for (int n = 0; n < COLOUR_NAME_COUNT; n++)
        if (ColourNames[n].value == stop) return true;
    return false;
}

void CheckSet(const PALETTESET& set) {
    if (set.count < 1 || set.count > MAX_STOPS) abort();
    for (int k = 0; k < MAX_STOPS; k++) {
        if (!KnownStop(set.stops[k])) abort();
        if (k >= set.count && set.stops[k] != VacantStop) abort();
    }
}

std::string Format(const PALETTESET& set) {
    // A guard after the caller's 500 bytes shows a write past them.
    char text[500 + 16];
    memset(text, 0x5A, sizeof text);
    FormatPaletteText(&set, text, 500);
    for (size_t i = 500; i < sizeof text; i++)
        if (text[i] != 0x5A) abort();
    if (memchr(text, '\0', 500) == nullptr) abort();
    if (strlen(text) > longestWritten) abort();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The settings store hands over at most 499 characters, terminated.
    std::string text(reinterpret_cast<const char*>(data), size < maxText ? size : maxText);
    text = text.c_str();

    // The words as a formatted scan finds them, when none is long enough for
    // the implementation to cut it as it chooses.
    int words = 0;
    bool anyLong = false;
    for (size_t i = 0; i < text.size();) {
        while (i < text.size() && IsWhite(text[i])) i++;
        size_t start = i;
        while (i < text.size() && !IsWhite(text[i])) i++;
        if (i > start) {
            words++;
            if (i - start >= longWord) anyLong = true;
        }
    }

    PALETTESET set = PaletteSets[0];
    ParsePaletteText(text.c_str(), &set);
    CheckSet(set);
    if (words == 0 && memcmp(&set, &PaletteSets[0], sizeof set) != 0) abort();
    if (!anyLong && words > 0 && set.count != (words < MAX_STOPS ? words : MAX_STOPS)) abort();

    // After one round the set no longer changes.
    const std::string written = Format(set);
    PALETTESET once = set;
    ParsePaletteText(written.c_str(), &once);
    CheckSet(once);
    const std::string rewritten = Format(once);
    PALETTESET twice = once;
    ParsePaletteText(rewritten.c_str(), &twice);
    if (memcmp(&once, &twice, sizeof once) != 0) abort();
    if (Format(twice) != rewritten) abort();
    return 0;
}
