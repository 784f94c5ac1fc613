// System metrics: the sizes of the screen and of the parts USER draws.
#include <windows.h>

#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace platform::user {

// Answers size queries from the backend's screen and from fixed sizes multiplied by its scale.
// Without a backend the scale is 1, while the screen's width and height are 0.
int ScreenScale() {
    Backend* backend = TheBackend();
    return backend ? backend->screen().scale() : 1;
}

}  // namespace platform::user

extern "C" {

int WINAPI GetSystemMetrics(int nIndex) {
    Backend* backend = TheBackend();
    switch (nIndex) {
    case SM_CXSCREEN: return backend ? backend->screen().width() : 0;
    case SM_CYSCREEN: return backend ? backend->screen().height() : 0;
    case SM_CXVSCROLL: return Scaled(17);
    case SM_CYHSCROLL: return Scaled(17);
    case SM_CYCAPTION: return Scaled(20);
    case SM_CXBORDER: return Scaled(1);
    case SM_CYBORDER: return Scaled(1);
    case SM_CXDLGFRAME: return Scaled(4);
    case SM_CYDLGFRAME: return Scaled(4);
    case SM_CXICON: return Scaled(32);
    case SM_CYICON: return Scaled(32);
    // The cursor's size stays 32 at any scale, unlike the icon's.
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_MOUSEPRESENT: return 1;
    // An index not listed above gives 0, the same answer as a screen size without a backend.
    default: return 0;
    }
}

}  // extern "C"
