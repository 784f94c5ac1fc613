// The input that a backend has taken from its display and the program has
// not taken yet, first in, first out. A display that tells the text a key
// types apart from the key (SDL's text input, which knows the keyboard's
// layout, Shift and the dead keys) has it paired here: the text goes to the
// key pressed just before it, or, with no such key, comes as key presses of
// its own.
#pragma once

#include <deque>
#include <string_view>

#include "backend/backend.h"

namespace platform {

class InputQueue {
public:
    // A key down that types no character (0) waits for its text until
    // anything else is pushed or it is taken.
    void push(const InputEvent& event);
    // The first event, taken out; false when none waits.
    bool take(InputEvent& event);
    bool empty() const { return events_.empty(); }
    void clear();
    // The last event pushed, still waiting, is of this kind.
    bool endsWith(InputEvent::Kind kind) const { return !events_.empty() && events_.back().kind == kind; }

    // Text typed, as UTF-8: its first character is the character of the
    // key down that waits for it; the rest, and all of it when no key
    // waits, comes as a press and a release (key 0) for each character. A
    // character that the programs' code page cannot hold comes as a press
    // marked untypable (backend/code_page.h).
    void typed(std::string_view utf8);

private:
    std::deque<InputEvent> events_;
    bool keyAwaitsText_ = false;  // the last event is a key down without its character
};

}  // namespace platform
