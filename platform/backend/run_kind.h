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

// A test's run is headless unless it says otherwise.
RunKind TheRunKind();
void SetRunKind(RunKind kind);

}  // namespace platform
