/*
 * Settles on one X screen for the test program, starting an Xvfb and reading its display number
 * from a pipe when DISPLAY is not to be used. The first TestXScreen() call makes the choice, and
 * its outcome, failure included, is kept for later calls. StartXvfb() fills whichever owner it is
 * given, the shared one or a caller's.
 */
#include "e2e/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "support/child_process.h"

namespace e2e {

namespace {

using test_support::ChildProcess;
using test_support::HaveProgram;

constexpr const char* xvfbScreen = "1024x768x24";
constexpr int startLimitMs = 10000;

std::unique_ptr<ChildProcess>& Server() {
    static std::unique_ptr<ChildProcess> server;
    return server;
}

}  // namespace

// Xvfb picks a free display number itself and writes it to the descriptor
// it is given, once it takes connections: no guessing of numbers that other
// servers on the machine may hold.
XScreen StartXvfb(std::unique_ptr<ChildProcess>& server) {
    XScreen screen;
    if (!HaveProgram("Xvfb")) {
        screen.installed = false;
        screen.whyMissing = "Xvfb is not installed (Debian package xvfb); the real-screen tests need an X screen";
        return screen;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        screen.whyMissing = "no pipe for Xvfb's display number";
        return screen;
    }
    server = std::make_unique<ChildProcess>(std::vector<std::string>{"Xvfb", "-displayfd",
                                                                     std::to_string(ChildProcess::passedFd), "-screen",
                                                                     "0", xvfbScreen, "-nolisten", "tcp", "-noreset"},
                                            test_support::EnvironmentChanges{}, "/dev/null", fds[1]);
    // The parent's copy of the write end has to go, so that read() returns 0 if Xvfb ends without
    // writing, instead of the loop waiting for the deadline.
    close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startLimitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // The short wait lets the deadline be checked again about every 100 ms.
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        // The newline ends the number: "99" and a newline become display ":99".
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        server.reset();
        screen.whyMissing = "Xvfb did not start";
        return screen;
    }
    screen.available = true;
    screen.display = ":" + number;
    return screen;
}

namespace {

XScreen Choose() {
    const char* display = std::getenv("DISPLAY");
    const char* wanted = std::getenv("SELVANE_E2E_XVFB");
    // An empty DISPLAY counts as unset, and only the exact value "1" overrides one that is set.
    if (display && *display && !(wanted && std::string(wanted) == "1")) {
        XScreen screen;
        screen.available = true;
        screen.display = display;
        return screen;
    }
    return StartXvfb(Server());
}

}  // namespace

const XScreen& TestXScreen() {
    static const XScreen screen = Choose();
    return screen;
}

}  // namespace e2e
