// USER back to its state at process start.
#include "user/state.h"
#include "user/user.h"

namespace platform::user {

void Reset() {
    // Dropped without a word to any procedure: the programs those windows
    // belonged to are gone.
    ResetWindows();
    ResetClasses();
    ResetQueue();
    ResetTimers();
    ResetInput();
    ResetCursor();
    // A scripted run finds controls by their identifiers through USER.
    if (Backend* backend = TheBackend()) backend->setControlLocator(LocateControl);
}

}  // namespace platform::user
