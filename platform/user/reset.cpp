// USER back to its state at process start.
#include "backend/scripted_run.h"
#include "user/controls.h"
#include "user/state.h"
#include "user/user_controls.h"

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
    ResetMenus();
    // A scripted run finds controls by their identifiers through USER.
    if (Backend* backend = TheBackend())
        if (ScriptedRun* script = backend->scriptedRun()) script->setControlLocator(LocateControl);
}

}  // namespace platform::user
