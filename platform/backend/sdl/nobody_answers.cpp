/*
 * Answers a message box without waiting, after writing its caption and text behind the program's
 * name.
 */
#include "backend/sdl/nobody_answers.h"

#include <cstdio>

#include "backend/sdl/run_state.h"

namespace platform::sdl {

int NobodyAnswers::answerMessageBox(const MessageBoxShown& box) {
    std::fprintf(stderr, "%s: %s: %s\n", ProgramName(), box.caption.c_str(), box.text.c_str());
    return box.defaultButton;
}

}  // namespace platform::sdl
