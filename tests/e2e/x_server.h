// The X screen that the real-screen tests run on: the one in DISPLAY, or a
// private Xvfb started for them (when DISPLAY is unset, or when
// SELVANE_E2E_XVFB=1 asks for it) and ended with the test program.
#pragma once

#include <string>

namespace e2e {

struct XScreen {
    bool available = false;
    std::string display;     // ":N"
    std::string whyMissing;  // when not available
    bool installed = true;   // false: there is no Xvfb to start
};

// Starts the private Xvfb (1024 x 768, 24-bit) on first use.
const XScreen& TestXScreen();

}  // namespace e2e
