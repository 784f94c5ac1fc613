// The palette text of control.ini: parse, format, parse again. No overrun,
// and the set is stable after one round.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "colour/colours.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The settings store hands over at most 499 characters, terminated.
    std::string text(reinterpret_cast<const char*>(data), size < 499 ? size : 499);
    text = text.c_str();

    PALETTESET set = PaletteSets[0];
    ParsePaletteText(text.c_str(), &set);
    if (set.count < 1 || set.count > MAX_STOPS)
        abort();

    char written[500];
    FormatPaletteText(&set, written, sizeof written);
    PALETTESET once = set;
    ParsePaletteText(written, &once);
    char rewritten[500];
    FormatPaletteText(&once, rewritten, sizeof rewritten);
    PALETTESET twice = once;
    ParsePaletteText(rewritten, &twice);

    // After one round the set no longer changes.
    if (strcmp(written, rewritten) != 0 && once.count != 0) {
        char again[500];
        FormatPaletteText(&twice, again, sizeof again);
        if (strcmp(rewritten, again) != 0)
            abort();
    }
    if (memcmp(&once, &twice, sizeof once) != 0)
        abort();
    return 0;
}
