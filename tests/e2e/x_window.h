// A window of the test's own on the X screen, as another client makes one
// (a screen saver daemon's window, a program beside the saver): plain and
// black, mapped at once. Where the build has no Xlib there is none
// (SELVANE_E2E_XLIB unset).
#pragma once

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#define SELVANE_E2E_XLIB 1

#include <string>

namespace e2e {

class TestWindow {
public:
    TestWindow(const std::string& display, int x, int y, int width, int height);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    bool made() const { return display_ && window_; }
    Window window() const { return window_; }
    // Its id as the tools write it, 0x... .
    std::string id() const;
    void resize(int width, int height);

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

}  // namespace e2e

#endif
