/*
 * Turns the text of an events file into the timed input events and dialog answers of a
 * HeadlessScript, and translates between names and keys or buttons. LoadEventsFile reads the bytes
 * and hands them to ParseEvents, which splits them into lines; ParseLine then picks the reader for
 * each event's name from eventForms. A line may make several events, as a drag does. Everything is
 * gathered in a script of its own and joined to the caller's only once every line has passed, so a
 * failure leaves the caller's script as it was.
 */
#include "backend/headless/events.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include "backend/code_page.h"
#include "backend/headless/file_kind.h"

namespace platform {

namespace {

// Far beyond any run, and small enough that milliseconds fit with room.
constexpr int64_t maxSeconds = 1000000000;
// Bounds coordinates, distances and control identifiers alike, so that the arithmetic on them,
// such as the steps of a drag, stays well inside an int.
constexpr long long maxDistance = 1000000;

struct ButtonNameEntry {
    const char* name;
    int button;
};
// AnswerButton uses 0 for an unknown name, which works because none of these identifiers is 0.
constexpr ButtonNameEntry buttonNames[] = {
    {"OK", IDOK},       {"CANCEL", IDCANCEL}, {"YES", IDYES},       {"NO", IDNO},
    {"ABORT", IDABORT}, {"RETRY", IDRETRY},   {"IGNORE", IDIGNORE},
};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    // The casts keep bytes above 0x7F from reaching toupper as negative values, which it does not
    // allow.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

struct KeyNameEntry {
    const char* name;
    uint16_t key;
    char character;
};
// Several names may share a key. A character of 0 marks a key that types nothing. No name here is
// a single character, so none can hide a key that KeyByName finds by its character.
constexpr KeyNameEntry keyNames[] = {
    {"ESCAPE", VK_ESCAPE, 0x1B},
    {"ESC", VK_ESCAPE, 0x1B},
    {"RETURN", VK_RETURN, '\r'},
    {"ENTER", VK_RETURN, '\r'},
    {"TAB", VK_TAB, '\t'},
    {"SPACE", VK_SPACE, ' '},
    {"BACKSPACE", VK_BACK, '\b'},
    {"LEFT", VK_LEFT, 0},
    {"RIGHT", VK_RIGHT, 0},
    {"UP", VK_UP, 0},
    {"DOWN", VK_DOWN, 0},
    {"HOME", VK_HOME, 0},
    {"END", VK_END, 0},
    {"DELETE", VK_DELETE, 0},
    {"F1", VK_F1, 0},
    {"F2", VK_F2, 0},
    {"F3", VK_F3, 0},
    {"F4", VK_F4, 0},
    {"F5", VK_F5, 0},
    {"F6", VK_F6, 0},
    {"F7", VK_F7, 0},
    {"F8", VK_F8, 0},
    {"F9", VK_F9, 0},
    {"F10", VK_F10, 0},
    {"F11", VK_F11, 0},
    {"F12", VK_F12, 0},
};

// The line's words; a word that begins with '#' begins a comment.
std::vector<std::string_view> Words(std::string_view line) {
    // The words are views into the line, so they are valid only as long as the text of the file
    // is.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A '#' inside a word is part of it: 'shot#1.png' stays whole, while '2 key #' ends after
        // 'key'.
        if (i >= line.size() || line[i] == '#') break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Works in whole numbers, without rounding: '1.25' gives 1 second and the fraction '25', padded to
// 250, so 1250 ms. `ms` is written only on success.
bool ParseTime(std::string_view word, int64_t& ms) {
    size_t dot = word.find('.');
    std::string_view whole = word.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : word.substr(dot + 1);
    // At most ten digits, so that the sum cannot overflow before it is compared with maxSeconds.
    // An empty whole part refuses '.5'; the next check refuses '2.' and a fourth decimal.
    if (whole.empty() || whole.size() > 10) return false;
    if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > 3)) return false;
    int64_t seconds = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return false;
        seconds = seconds * 10 + (c - '0');
    }
    if (seconds > maxSeconds) return false;
    int64_t millis = 0;
    for (size_t k = 0; k < 3; ++k) {
        char c = k < fraction.size() ? fraction[k] : '0';
        if (c < '0' || c > '9') return false;
        millis = millis * 10 + (c - '0');
    }
    ms = seconds * 1000 + millis;
    return true;
}

// A whole number with an optional sign; a sign alone is refused. `value` is left untouched on
// failure.
bool ParseDistance(std::string_view word, int& value) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    if (i >= word.size()) return false;
    long long v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        v = v * 10 + (word[i] - '0');
        // Tested after each digit, so that a long row of digits is refused before it can overflow.
        if (v > maxDistance) return false;
    }
    value = static_cast<int>(negative ? -v : v);
    return true;
}

// Makes a word from the file fit for a one-line message: unprintable bytes become '?', and only
// the first 40 bytes are shown.
std::string Quoted(std::string_view word) {
    std::string out = "'";
    for (char c : word.substr(0, 40)) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    if (word.size() > 40) out += "...";
    return out + "'";
}

// A key name after any of shift+, ctrl+ and alt+.
bool KeyWithModifiers(std::string_view word, ScriptedEvent& e) {
    struct Prefix {
        const char* name;
        unsigned flag;
    };
    static constexpr Prefix prefixes[] = {
        {"shift+", modifierShift}, {"ctrl+", modifierControl}, {"control+", modifierControl}, {"alt+", modifierAlt}};
    bool found = true;
    // Each round strips what prefixes it can, and the rounds go on until one finds none, so the
    // order of the modifiers does not matter: 'alt+shift+a' loses 'alt+' in the first round and
    // 'shift+' in the second. A prefix with nothing after it is not stripped, so 'shift+' alone
    // fails as a key name.
    while (found && word.size() > 1) {
        found = false;
        for (const Prefix& p : prefixes) {
            std::string_view name(p.name);
            if (word.size() > name.size() && EqualIgnoringCase(word.substr(0, name.size()), name)) {
                e.modifiers |= p.flag;
                word.remove_prefix(name.size());
                found = true;
            }
        }
    }
    if (!KeyByName(word, e.key, e.character)) return false;
    // Shift types the capital; Control and Alt type nothing of their own
    // here (USER makes the character of a key held with Alt a system one).
    if ((e.modifiers & modifierShift) && e.character >= 'a' && e.character <= 'z')
        e.character = static_cast<char>(e.character - 'a' + 'A');
    // Comes after the capital is made, so Control wins over Shift: 'ctrl+shift+a' keeps the key
    // 'A' and both modifiers but types nothing.
    if (e.modifiers & modifierControl) e.character = 0;
    return true;
}

// The words of an event's line: words[0] the time, words[1] the event.
struct EventLine {
    // Both the words and the message pointer are references to ParseLine's own variables, so an
    // EventLine must not outlive the call to the reader. A reader that assigns `why` replaces the
    // usage message that ParseLine set beforehand.
    const std::vector<std::string_view>& words;
    std::string_view text;  // the whole line
    const char*& why;       // the message when the line does not fit: its event's usage unless the reader says
};

bool ReadMove(const EventLine& line, ScriptedEvent& e, HeadlessScript&) {
    const auto& w = line.words;
    if (w.size() != 4 || !ParseDistance(w[2], e.dx) || !ParseDistance(w[3], e.dy)) return false;
    e.kind = ScriptedEvent::Kind::move;
    return true;
}

bool ReadKey(const EventLine& line, ScriptedEvent& e, HeadlessScript&) {
    const auto& w = line.words;
    // Without a name the key and character keep the values that ScriptedEvent starts with.
    if (w.size() > 3 || (w.size() == 3 && !KeyWithModifiers(w[2], e))) return false;
    e.kind = ScriptedEvent::Kind::key;
    return true;
}

// The rest of the line as it stands, single spaces and all.
std::string_view TypedText(std::string_view line) {
    // The first 'type' in the line is the event's name, since the word before it has passed as a
    // time and holds only digits and a dot. The text is cut from the whole line, not from the
    // words, so a '#' in it begins no comment: '1 type a  #b' types 'a  #b'.
    size_t at = line.find("type");
    std::string_view rest = line.substr(at + 4);
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    return rest;
}

bool ReadType(const EventLine& line, ScriptedEvent& e, HeadlessScript&) {
    std::string_view rest = TypedText(line.text);
    if (rest.empty()) return false;
    bool whole = false;
    // Called only to learn whether anything would be left out; the event keeps the UTF-8 text
    // itself. Refusing here means that a control character, even a tab, stops the script from
    // loading instead of vanishing from the typed text.
    TypedCharacters(rest, &whole);
    if (!whole) {
        line.why = "'T type' takes printable characters only, in UTF-8";
        return false;
    }
    e.kind = ScriptedEvent::Kind::type;
    e.text = std::string(rest);
    return true;
}

bool ReadClick(const EventLine& line, ScriptedEvent& e, HeadlessScript&) {
    const auto& w = line.words;
    if (w.size() != 2 &&
        !(w.size() == 4 && ParseDistance(w[2], e.x) && ParseDistance(w[3], e.y) && e.x >= 0 && e.y >= 0))
        return false;
    e.kind = ScriptedEvent::Kind::click;
    // `at` tells a click at a given place from one without, whose x and y were not read. Both
    // click events share this reader, so the name decides the button.
    e.at = w.size() == 4;
    e.button = w[1] == "click" ? 0 : 1;
    return true;
}

bool ReadClickId(const EventLine& line, ScriptedEvent& e, HeadlessScript&) {
    const auto& w = line.words;
    int id = 0;
    // Takes an identifier in its signed or its unsigned 16-bit form; the casts below bring both to
    // one value, so 65535 and -1 both become -1.
    if (w.size() != 3 || !ParseDistance(w[2], id) || id < -32768 || id > 65535) return false;
    e.kind = ScriptedEvent::Kind::clickId;
    e.id = static_cast<int16_t>(static_cast<uint16_t>(id));
    return true;
}

// Pressed at the start, moved a step every 10 ms, let go 10 ms after.
bool ReadDrag(const EventLine& line, ScriptedEvent& e, HeadlessScript& script) {
    // A drag at 1.000 gives a press at 1000 ms, moves from 1010 to 1080 ms and a release at 1090
    // ms. All words are checked before the first event is pushed.
    const auto& w = line.words;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (w.size() != 6 || !ParseDistance(w[2], x1) || !ParseDistance(w[3], y1) || !ParseDistance(w[4], x2) ||
        !ParseDistance(w[5], y2) || x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0)
        return false;
    e.kind = ScriptedEvent::Kind::press;
    e.x = x1;
    e.y = y1;
    script.events.push_back(e);
    constexpr int steps = 8, stepMs = 10;
    for (int i = 1; i <= steps; ++i) {
        ScriptedEvent step = e;
        step.kind = ScriptedEvent::Kind::moveTo;
        step.timeMs = e.timeMs + i * stepMs;
        // Multiplied before it is divided, so that the last step lands exactly on the end: from 0
        // to 100 the steps are at 12, 25, 37 and so on up to 100.
        step.x = x1 + (x2 - x1) * i / steps;
        step.y = y1 + (y2 - y1) * i / steps;
        script.events.push_back(step);
    }
    e.kind = ScriptedEvent::Kind::release;
    e.timeMs += (steps + 1) * stepMs;
    e.x = x2;
    e.y = y2;
    return true;
}

bool ReadHold(const EventLine& line, ScriptedEvent& e, HeadlessScript& script) {
    const auto& w = line.words;
    int64_t heldMs = 0;
    if (w.size() != 5 || !ParseDistance(w[2], e.x) || !ParseDistance(w[3], e.y) || e.x < 0 || e.y < 0 ||
        !ParseTime(w[4], heldMs))
        return false;
    e.kind = ScriptedEvent::Kind::press;
    // The press goes in first. With a time of 0 both events fall on the same millisecond, and the
    // stable sort in ParseEvents then keeps the press ahead of the release.
    script.events.push_back(e);
    e.kind = ScriptedEvent::Kind::release;
    e.timeMs += heldMs;
    return true;
}

bool ReadSnapshot(const EventLine& line, ScriptedEvent& e, HeadlessScript&) {
    if (line.words.size() != 3) return false;
    e.kind = ScriptedEvent::Kind::snapshot;
    e.file = std::string(line.words[2]);
    return true;
}

// The events of a line "T EVENT ...": each one's name, its form as the list
// of events shows it, what a line of it is (the message when its words do
// not fit), and how its words are read: false when they do not fit; the
// events it makes before the last go into the script, the last is left in
// `e`.
struct EventForm {
    const char* name;
    const char* shown;
    const char* usage;
    bool (*read)(const EventLine& line, ScriptedEvent& e, HeadlessScript& script);
};

// A new event needs only an entry here and a reader: the lookup and the lists in the error
// messages are all made from this table.
constexpr EventForm eventForms[] = {
    {"move", "move DX DY", "a move is 'T move DX DY' with two whole numbers of pixels", ReadMove},
    {"key", "key",
     "a key is 'T key' or 'T key NAME', NAME a character or one of ESCAPE, RETURN, TAB, SPACE, BACKSPACE, LEFT, "
     "RIGHT, UP, DOWN, HOME, END, DELETE, F1 to F12, after shift+, ctrl+ or alt+ as held",
     ReadKey},
    {"type", "type TEXT", "'T type TEXT' needs the text to type", ReadType},
    {"click", "click", "click is 'T click' or 'T click X Y' with a place on the screen", ReadClick},
    {"right-click", "right-click", "right-click is 'T right-click' or 'T right-click X Y' with a place on the screen",
     ReadClick},
    {"click-id", "click-id ID", "a click on a control is 'T click-id ID' with the control's identifier", ReadClickId},
    {"drag", "drag", "a drag is 'T drag X1 Y1 X2 Y2' with two places on the screen", ReadDrag},
    {"hold", "hold", "a hold is 'T hold X Y SECONDS': the left button held at a place for that long", ReadHold},
    {"snapshot", "snapshot FILE.png", "a snapshot is 'T snapshot FILE.png' with one file name", ReadSnapshot},
};

// The events, each as `field` gives it, in a list ending in "... or X".
std::string ListOfEvents(const char* EventForm::*field, const char* last) {
    std::string list;
    const size_t n = std::size(eventForms);
    for (size_t i = 0; i < n; ++i) {
        // `last` replaces the comma before the final entry only, and brings its own spaces.
        if (i > 0) list += i + 1 == n ? last : ", ";
        list += eventForms[i].*field;
    }
    return list;
}

const EventForm* FindEvent(std::string_view name) {
    for (const EventForm& form : eventForms)
        if (name == form.name) return &form;
    return nullptr;
}

bool ParseAnswer(const std::vector<std::string_view>& words, HeadlessScript& script, std::string& message) {
    // A line with more or fewer than two words gets the same 0 as an unknown button, so one
    // message serves both.
    int button = words.size() == 2 ? AnswerButton(words[1]) : 0;
    if (!button) {
        message = "an answer line is 'answer OK', 'answer CANCEL', 'answer YES' or 'answer NO'";
        return false;
    }
    script.answers.push_back(button);
    return true;
}

// Checks one line; false with the message (without its place) when it is malformed.
bool ParseLine(std::string_view line, int lineNumber, HeadlessScript& script, std::string& message) {
    std::vector<std::string_view> words = Words(line);
    // Blank lines and lines that are only a comment are valid and add nothing.
    if (words.empty()) return true;
    // Tried before the time, because an answer line has none: answers are kept in the order of the
    // file, apart from the events.
    if (EqualIgnoringCase(words[0], "answer")) return ParseAnswer(words, script, message);
    ScriptedEvent e;
    e.line = lineNumber;
    if (!ParseTime(words[0], e.timeMs)) {
        message = Quoted(words[0]) + " is not a time in seconds (such as 2 or 1.250) or an answer line";
        return false;
    }
    if (words.size() < 2) {
        message = "the time needs an event after it: " + ListOfEvents(&EventForm::shown, " or ");
        return false;
    }
    const EventForm* form = FindEvent(words[1]);
    if (!form) {
        message = "unknown event " + Quoted(words[1]) + ": the events are " + ListOfEvents(&EventForm::name, " and ");
        return false;
    }
    const char* why = form->usage;
    if (!form->read(EventLine{words, line, why}, e, script)) {
        message = why;
        return false;
    }
    // Pushed after the events that the reader added itself, so a line's events stand in the order
    // in which they happen.
    script.events.push_back(std::move(e));
    return true;
}

}  // namespace

// Letters give the same key in either case, 'a' and 'A' both 'A'; the case lives on in the
// character alone. Control characters and bytes beyond ASCII give 0, which KeyByName takes as no
// key.
uint16_t KeyForCharacter(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return static_cast<uint16_t>(c);
    // The other printable characters: a key of their own (the original's
    // keyboard layouts differ; programs read the character, not the key).
    if (c > ' ' && c < 0x7F) return 0xBA;
    return 0;
}

bool KeyByName(std::string_view name, uint16_t& key, char& character) {
    for (const KeyNameEntry& entry : keyNames) {
        if (EqualIgnoringCase(name, entry.name)) {
            key = entry.key;
            character = entry.character;
            return true;
        }
    }
    // Reached only when no name matched. The character keeps its case, so 'a' gives the key 'A'
    // and types 'a'.
    if (name.size() == 1 && KeyForCharacter(name[0])) {
        key = KeyForCharacter(name[0]);
        character = name[0];
        return true;
    }
    return false;
}

int AnswerButton(std::string_view name) {
    for (const ButtonNameEntry& entry : buttonNames)
        if (EqualIgnoringCase(name, entry.name)) return entry.button;
    return 0;
}

const char* ButtonName(int button) {
    for (const ButtonNameEntry& entry : buttonNames)
        if (entry.button == button) return entry.name;
    return "?";
}

bool ParseEvents(std::string_view text, const std::string& fileName, HeadlessScript& script, std::string& error) {
    HeadlessScript parsed;
    int lineNumber = 0;
    size_t start = 0;
    // The empty rest after a last newline is no line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++lineNumber;
        std::string message;
        if (lineNumber > maxEventsLines) {
            message = "more than " + std::to_string(maxEventsLines) + " lines";
        } else if (end - start > maxEventsLineBytes) {
            message = "the line is longer than " + std::to_string(maxEventsLineBytes) + " bytes";
        }
        // A message already set by the limits skips ParseLine, so a line that is too long is never
        // split into words.
        if (!message.empty() || !ParseLine(text.substr(start, end - start), lineNumber, parsed, message)) {
            error = fileName + ":" + std::to_string(lineNumber) + ": " + message;
            return false;
        }
        // Without a final newline `end` is the size of the text, so `start` passes it and the loop
        // ends.
        start = end + 1;
    }
    script.events.insert(script.events.end(), parsed.events.begin(), parsed.events.end());
    script.answers.insert(script.answers.end(), parsed.answers.begin(), parsed.answers.end());
    // Lines may stand in any order of time. Events of the same time keep the order of the file,
    // after those the script already held, so several texts can be loaded into one script.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.timeMs < b.timeMs; });
    return true;
}

bool LoadEventsFile(const std::string& path, HeadlessScript& script, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = path + ": cannot read the events file: " + why;
        return false;
    };
    // Without blocking, so that a FIFO no one writes to is refused at once
    // rather than waited on.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    std::string text;
    std::string why;
    struct stat status {};
    // Asked of the open descriptor, not of the path, so that the file checked is the one read.
    if (fstat(fd, &status) != 0) {
        why = std::strerror(errno);
    } else if (const char* kind = NotRegularFileKind(status.st_mode)) {
        why = std::string("it is ") + kind + ", not a regular file";
    } else {
        // One byte beyond the limit tells a file that is too large, even
        // one that grows as it is read.
        text.resize(maxEventsFileBytes + 1);
        size_t got = 0;
        while (got < text.size()) {
            ssize_t n = read(fd, text.data() + got, text.size() - got);
            // A signal may interrupt the read before any byte arrives; that is no error, so it is
            // tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        // Cuts off the part of the buffer that was not filled, which would otherwise be parsed as
        // zero bytes.
        text.resize(got);
        if (why.empty() && got > maxEventsFileBytes)
            why = "it is larger than " + std::to_string(maxEventsFileBytes >> 20) + " MiB (" +
                  std::to_string(maxEventsFileBytes) + " bytes)";
    }
    // Failures after the opening only set `why`, so that each path comes through this one close.
    close(fd);
    if (!why.empty()) return fail(why);
    return ParseEvents(text, path, script, error);
}

}  // namespace platform
