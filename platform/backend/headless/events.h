// The script of a headless run: input at virtual times and the answers that
// message boxes take, as an events file gives them:
//
//   # a comment; blank lines are allowed
//   1.5 move 10 -3        the cursor moves by (10, -3) at 1.5 s
//   2 key                 a key is pressed and released, typing a character
//   2.25 click            the left button is pressed and released
//   3 snapshot out.png    the screen as it stands then, written as PNG
//   answer YES            the next message box is answered YES
//
// Times are seconds of virtual time from the start, with at most three
// decimals (milliseconds).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptedEvent {
    enum class Kind { move, key, click, snapshot };
    Kind kind = Kind::key;
    int64_t timeMs = 0;
    int dx = 0, dy = 0;  // move
    std::string file;    // snapshot
    int line = 0;        // where the script gave it
};

struct HeadlessScript {
    std::vector<ScriptedEvent> events;  // in time order; events at the same time keep the script's order
    std::vector<int> answers;           // IDOK, IDCANCEL, IDYES, ... in the order the boxes take them
};

// Parses the text of an events file into `script` (added to what it holds).
// On a malformed line returns false with "FILE:LINE: message" in `error`.
bool ParseEvents(std::string_view text, const std::string& fileName, HeadlessScript& script, std::string& error);
// Reads and parses an events file.
bool LoadEventsFile(const std::string& path, HeadlessScript& script, std::string& error);

// The button named by an answer ("OK", "cancel", ...), 0 for no button.
int AnswerButton(std::string_view name);
// The name of a button, as answer lines spell it.
const char* ButtonName(int button);

}  // namespace platform
