/*
 * Keeps one X connection with one window on it; a failed connection leaves both members at their
 * defaults, so made() is false and the destructor has nothing to release.
 */
#include "e2e/x_window.h"

#ifdef SELVANE_E2E_XLIB

#include <cstdio>

namespace e2e {

TestWindow::TestWindow(const std::string& display, int x, int y, int width, int height) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_) return;
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, BlackPixel(display_, screen),
                                  BlackPixel(display_, screen));
    XMapWindow(display_, window_);
    XSync(display_, False);
}

TestWindow::~TestWindow() {
    if (!display_) return;
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

std::string TestWindow::id() const {
    char text[32];
    // Window 4194305, for example, becomes "0x400001".
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(window_));
    return text;
}

void TestWindow::resize(int width, int height) {
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The server has handled the resize before the caller goes on; the call needs made() to be
    // true.
    XSync(display_, False);
}

}  // namespace e2e

#endif
