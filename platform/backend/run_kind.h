// The kind of run, which the start-up decides once, before the program,
// and which the screen saver library goes by: what the program's screen
// is, and whether anyone is at it.
#pragma once

namespace platform {

enum class RunKind {
    headless,    // a screen in memory with a clock of its own: a world apart
    realScreen,  // the real screen (or a browser's page), with a user at it
    // The run only shows what the program draws, and no input reaches it:
    hostWindow,  // into a window that a screen saver daemon gave, which keeps the input and the lock
    pictures,    // into pictures that it writes
    // onto one monitor of several, beside the copy of the saver on the
    // primary monitor, which keeps the input and the lock (--monitors=each)
    follower,
};

// On the real screen through SDL, the mode, which the start-up decides
// once beside the kind of run: which windows show the program, and what of
// the input reaches it.
enum class SdlMode {
    // A dialog program's windows each a window of the desktop, which become
    // full screen when the program takes the whole screen (a saver at work).
    desktopWindows,
    trialWindow,  // --window: an ordinary window to try a saver in
    hostWindow,   // --root, --window-id: a screen saver daemon's window
    follower,     // --follower=N: one monitor of a saver over each monitor
};

// A test's run is headless unless it says otherwise.
RunKind TheRunKind();
void SetRunKind(RunKind kind);

}  // namespace platform
