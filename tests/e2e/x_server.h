// The X screen that the real-screen tests run on: the one in DISPLAY, or a
// private Xvfb started for them (when DISPLAY is unset, or when
// SELVANE_E2E_XVFB=1 asks for it) and ended with the test program.
#pragma once

#include <memory>
#include <string>

#include "support/child_process.h"

namespace e2e {

struct XScreen {
    bool available = false;
    std::string display;     // ":N"
    std::string whyMissing;  // when not available
    bool installed = true;   // false: there is no Xvfb to start
};

// Starts the private Xvfb (1024 x 768, 24-bit) on first use.
const XScreen& TestXScreen();

// An Xvfb of the caller's own, held in `server`, which ends it (a test that
// ends the X server under a program).
XScreen StartXvfb(std::unique_ptr<test_support::ChildProcess>& server);

}  // namespace e2e

// In a test or its SetUp: `screen` names the test's X screen. The test is
// skipped in a build without the real-screen backend or on a machine
// without Xvfb, and fails when the X screen cannot be had.
#ifdef SELVANE_HAVE_SDL
#define SELVANE_E2E_NEEDS_SDL() ((void)0)
#else
#define SELVANE_E2E_NEEDS_SDL() \
    GTEST_SKIP() << "this build has no real-screen backend: SDL2 (libsdl2-dev) was not found"
#endif
#define SELVANE_E2E_X_SCREEN(screen)                          \
    SELVANE_E2E_NEEDS_SDL();                                  \
    const ::e2e::XScreen& screen = ::e2e::TestXScreen();      \
    if (!screen.installed) GTEST_SKIP() << screen.whyMissing; \
    ASSERT_TRUE(screen.available) << screen.whyMissing
