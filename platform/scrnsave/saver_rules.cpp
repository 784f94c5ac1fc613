// What every build of the screen saver library decides alike.
#include "scrnsave/saver_rules.h"

#include <windowsx.h>

#include <cctype>
#include <cstdlib>

namespace platform::scrnsave {

SaverOption ReadSaverOption(const char* commandLine) {
    const char* p = commandLine ? commandLine : "";
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '/' || *p == '-') p++;
    SaverOption option;
    const bool alone = p[0] != '\0' && (p[1] == '\0' || p[1] == ' ' || p[1] == '\t' || p[1] == ':');
    if (alone) {
        option.letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        option.rest = p + 1;
    }
    return option;
}

SaverInput ReadSaverInput(UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;  // where WPARAM is 16-bit the activation's state is all in it
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return SaverInput::ends;
    case WM_MOUSEMOVE: return SaverInput::mouseMoved;
    case WM_ACTIVATE:
        return GET_WM_ACTIVATE_STATE(wParam, lParam) == WA_INACTIVE ? SaverInput::activationLost : SaverInput::other;
    case WM_ACTIVATEAPP: return wParam == FALSE ? SaverInput::activationLost : SaverInput::other;
    case WM_SYSCOMMAND:
        // Both the system command to start a saver and the one to close are
        // swallowed.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE) return SaverInput::refused;
        return SaverInput::other;
    case WM_CLOSE: return SaverInput::closeAsked;
    default: return SaverInput::other;
    }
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
