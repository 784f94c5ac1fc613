// Where the screen saver library keeps the lock that lets one saver run at a
// time: a file in the user's run-time directory, named for the Windows
// directory and for the kind of run, so that savers with different Windows
// directories run side by side, and a headless run (a screen in memory)
// never turns away a saver on the real screen, nor the other way round.
#pragma once

#include <optional>
#include <string>

#include "backend/run_kind.h"

namespace platform::scrnsave {

// The folder of the locks: "selvane" in `runtimeDir` ($XDG_RUNTIME_DIR) when
// that is an absolute path to a directory of the user's own that no one else
// may write in; otherwise "selvane-UID" under `fallbackRoot` (/tmp). The
// folder is made 0700 when missing, and refused when it is a link, not a
// directory, not the user's, or open to others' writes. Nothing when neither
// will do; `why` then says what was wrong.
std::optional<std::string> LockDirectory(const char* runtimeDir, const std::string& fallbackRoot, std::string& why);

// The lock file's name (no folder) for a Windows directory and a kind of
// run (a headless run's own, or the real screen's): a hash of the directory's canonical path, so that every spelling of
// one directory gives one name.
std::string LockFileName(const std::string& windowsDirectory, RunKind kind);

// "headless" or "on the real screen", for messages.
const char* RunKindText(RunKind kind);

}  // namespace platform::scrnsave
