// What a host of desktop windows hears of the top-level windows, so that it
// can show each one as a window of the desktop's own: the visible ones,
// the topmost first, with their rectangles and where their captions drag
// them. Told as USER takes the input, whenever the list has changed since.
#include "backend/desktop_host.h"
#include "user/state.h"

namespace platform::user {

namespace {

struct Told {
    DesktopHost* host = nullptr;
    std::vector<TopLevelWindow> windows;
};

Told& LastTold() {
    static Told told;
    return told;
}

}  // namespace

void TellHostOfWindows(DesktopHost& host) {
    std::vector<TopLevelWindow> windows;
    for (HWND hwnd : State().topLevel) {
        const Window* w = WindowOf(hwnd);
        if (!w || !IsShown(*w) || (w->style & WS_CHILD)) continue;
        const ScreenRect rect = WindowOnScreen(*w);
        if (rect.empty()) continue;
        windows.push_back(TopLevelWindow{static_cast<uintptr_t>(hwnd), rect, DragAreaOf(*w)});
    }
    Told& told = LastTold();
    if (told.host == &host && told.windows == windows) return;
    told.host = &host;
    told.windows = windows;
    host.topLevelWindowsChanged(windows);
}

}  // namespace platform::user
