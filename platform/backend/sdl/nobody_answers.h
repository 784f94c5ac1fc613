// Where nobody can answer a message box (a daemon's window, a follower of a
// saver over each monitor): its text goes to standard error, and its
// default button answers it.
#pragma once

#include "backend/scripted_run.h"

namespace platform::sdl {

class NobodyAnswers final : public ScriptedRun {
public:
    int answerMessageBox(const MessageBoxShown& box) override;
    bool inputOver() const override { return true; }
};

}  // namespace platform::sdl
