#include "backend/input_queue.h"

#include "backend/code_page.h"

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

void InputQueue::typed(std::string_view utf8) {
    for (char32_t c : TypedCharacters(utf8)) {
        if (keyAwaitsText_) {
            SetTyped(events_.back(), c);
            keyAwaitsText_ = false;
            continue;
        }
        // Text of no key of its own (composed, or the key already taken).
        InputEvent down;
        down.kind = InputEvent::Kind::keyDown;
        down.key = 0;
        SetTyped(down, c);
        push(down);
        InputEvent up;
        up.kind = InputEvent::Kind::keyUp;
        push(up);
    }
    keyAwaitsText_ = false;
}

}  // namespace platform
