#include "backend/input_queue.h"

namespace platform {

void InputQueue::push(const InputEvent& event) {
    events_.push_back(event);
    keyAwaitsText_ = event.kind == InputEvent::Kind::keyDown && event.character == 0;
}

bool InputQueue::take(InputEvent& event) {
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    // The key that waited for its text has gone to the program: the text
    // comes as presses of its own.
    if (events_.empty()) keyAwaitsText_ = false;
    return true;
}

void InputQueue::clear() {
    events_.clear();
    keyAwaitsText_ = false;
}

void InputQueue::typed(std::string_view text) {
    for (char c : text) {
        if (keyAwaitsText_) {
            events_.back().character = c;
            keyAwaitsText_ = false;
            continue;
        }
        // Text of no key of its own (composed, or the key already taken).
        InputEvent e;
        e.kind = InputEvent::Kind::keyDown;
        e.key = 0;
        e.character = c;
        push(e);
        e.kind = InputEvent::Kind::keyUp;
        e.character = 0;
        push(e);
    }
    keyAwaitsText_ = false;
}

}  // namespace platform
