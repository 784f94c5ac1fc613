// The screen saver library's controls for the start-up and tests. Programs
// never see these.
#pragma once

namespace platform::scrnsave {

// The library's state back to process start: the first mouse position
// forgotten, the single-copy lock released, the prompt's pauses forgotten.
void Reset();

}  // namespace platform::scrnsave
