// What every build of the screen saver library decides alike.
#include "scrnsave/saver_rules.h"

#include <cctype>
#include <cstdlib>

namespace platform::scrnsave {

SaverOption ReadSaverOption(const char* commandLine) {
    const char* p = commandLine ? commandLine : "";
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p == '/' || *p == '-')
        p++;
    SaverOption option;
    // "/c:12" gives 'c' with rest ":12", while "/config" leaves the letter 0 because 'o' follows
    // the 'c'.
    const bool alone = p[0] != '\0' && (p[1] == '\0' || p[1] == ' ' || p[1] == '\t' || p[1] == ':');
    if (alone) {
        // The cast keeps tolower defined for bytes that are negative as plain char.
        option.letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        option.rest = p + 1;
    }
    return option;
}

bool MoveWatch::movedFarEnough(int x, int y) {
    if (!seen_) {
        seen_ = true;
        firstX_ = x;
        firstY_ = y;
        return false;
    }
    // From (100, 100), (102, 101) adds up to 3 and is not enough; (98, 102) adds up to 4 and is.
    return std::abs(x - firstX_) + std::abs(y - firstY_) >= moveThreshold;
}

}  // namespace platform::scrnsave
