// The program's name: the file name it was started as, which its messages
// on standard error begin with and its windows on the desktop bear.
#pragma once

#include <string>

namespace platform {

// The name the start-up gave, else the process's own (for code run
// without the start-up, as in tests); "program" when neither has one.
const char* ProgramName();
// The start-up's: the name from the command line's first argument (its
// file name without the folder; null or empty: none).
void NameProgram(const char* argv0);

}  // namespace platform
