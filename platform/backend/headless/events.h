// The script of a headless run: input at virtual times and the answers that
// message boxes take, as an events file gives them:
//
//   # a comment; blank lines are allowed
//   1.5 move 10 -3        the cursor moves by (10, -3) at 1.5 s
//   2 key                 a key is pressed and released, typing a space
//   2 key ESCAPE          a named key (ESCAPE, RETURN, TAB, SPACE, BACKSPACE,
//                         LEFT, RIGHT, UP, DOWN, HOME, END, DELETE, F1..F12)
//                         or one that types a character: key a, key 7
//   2.1 type 12 Seconds   each character of the rest of the line typed in turn
//                         (UTF-8; one that the programs' code page cannot
//                         hold types as a key marked untypable)
//   2.25 click            the left button is pressed and released where the cursor is
//   2.5 click 100 40      the cursor moves to (100, 40) first; `right-click` likewise
//   2.6 click-id 3586     a click in the middle of the control with that
//                         identifier in the active window
//   2.7 key alt+s         a key with modifiers held: shift+, ctrl+, alt+
//                         (alt+down, shift+tab, ...)
//   2.8 drag 10 20 60 20  press at (10, 20), move to (60, 20) in steps of
//                         10 ms, release 10 ms after the last
//   2.9 hold 30 40 0.5    press at (30, 40) and release half a second later
//   3 snapshot out.png    the screen as it stands then, written as PNG
//   answer YES            the next message box is answered YES, by a click
//                         on its Yes button
//
// Times are seconds of virtual time from the start, with at most three
// decimals (milliseconds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptedEvent {
    // drag and hold become moveTo, press and release at their times.
    enum class Kind { move, key, type, click, clickId, moveTo, press, release, snapshot };
    Kind kind = Kind::key;
    int64_t timeMs = 0;
    int dx = 0, dy = 0;      // move
    uint16_t key = 0;        // key: the virtual key (0: the default, a space)
    char character = 0;      // key: the character it types, 0 for none
    unsigned modifiers = 0;  // key: modifierShift | modifierControl | modifierAlt
    std::string text;        // type: UTF-8
    bool at = false;         // click: at (x, y) rather than where the cursor is
    int x = 0, y = 0;
    int button = 0;    // click, press, release: 0 left, 1 right
    int id = 0;        // clickId: the control's identifier
    std::string file;  // snapshot
    int line = 0;      // where the script gave it
};

constexpr unsigned modifierShift = 1, modifierControl = 2, modifierAlt = 4;

// The virtual key and character of a key name as `key` lines take it;
// false for a name that is none.
bool KeyByName(std::string_view name, uint16_t& key, char& character);
// The virtual key that types a character (0 for none the keyboard has).
uint16_t KeyForCharacter(char c);

struct HeadlessScript {
    std::vector<ScriptedEvent> events;  // in time order; events at the same time keep the script's order
    std::vector<int> answers;           // IDOK, IDCANCEL, IDYES, ... in the order the boxes take them
};

// The most an events file holds: far beyond any script, and small enough
// that reading one costs nothing. A file beyond them is refused, as is a
// line longer than a snapshot's file name may be.
constexpr size_t maxEventsFileBytes = 1 << 20;  // 1 MiB
constexpr int maxEventsLines = 100000;
constexpr size_t maxEventsLineBytes = 4096;

// Parses the text of an events file into `script` (added to what it holds).
// On a malformed line, a line longer than maxEventsLineBytes or more lines
// than maxEventsLines returns false with "FILE:LINE: message" in `error`.
bool ParseEvents(std::string_view text, const std::string& fileName, HeadlessScript& script, std::string& error);
// Reads and parses an events file: a regular file of at most
// maxEventsFileBytes. Anything else (a FIFO, a device, a directory) is
// refused at once with "FILE: cannot read the events file: why" in `error`.
bool LoadEventsFile(const std::string& path, HeadlessScript& script, std::string& error);

// The button named by an answer ("OK", "cancel", ...), 0 for no button.
int AnswerButton(std::string_view name);
// The name of a button, as answer lines spell it.
const char* ButtonName(int button);

}  // namespace platform
