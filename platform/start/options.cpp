// The platform's command-line options: one table, from which both the
// parsing and the --help text are made.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "start/start.h"

namespace platform {

namespace {

constexpr int maxSide = 16384;
constexpr int defaultWindowWidth = 800, defaultWindowHeight = 600;
// The year 9999 is far enough for a start time, and keeps milliseconds far
// from overflow.
constexpr int64_t maxStartSeconds = 253402300799;
constexpr int64_t maxRunSeconds = 1000000000;

bool ParseWhole(std::string_view text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        if (v > (max - digit) / 10) return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

bool ParseSize(std::string_view text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    uint64_t w = 0, h = 0;
    if (!ParseWhole(text.substr(0, x), maxSide, w) || !ParseWhole(text.substr(x + 1), maxSide, h)) return false;
    if (w < 1 || h < 1) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// SECONDS or SECONDS.MMM (one to three decimals) as milliseconds.
bool ParseSeconds(std::string_view text, int64_t maxSeconds, int64_t& ms) {
    size_t dot = text.find('.');
    uint64_t seconds = 0, fraction = 0;
    if (!ParseWhole(text.substr(0, dot), static_cast<uint64_t>(maxSeconds), seconds)) return false;
    if (dot != std::string_view::npos) {
        std::string_view digits = text.substr(dot + 1);
        if (digits.empty() || digits.size() > 3 || !ParseWhole(digits, 999, fraction)) return false;
        for (size_t k = digits.size(); k < 3; ++k) fraction *= 10;
    }
    ms = static_cast<int64_t>(seconds) * 1000 + static_cast<int64_t>(fraction);
    return true;
}

enum class Value { none, required, optional };

// One option: its name, how it takes a value, its help, and what it does.
// `apply` returns null when it took the value, else why it could not.
struct Option {
    const char* name;
    Value value;
    const char* shown;  // the option as the help shows it
    const char* help;   // lines of help, separated by '\n'
    const char* (*apply)(StartOptions& options, std::string_view value, bool hasValue);
};

// "--" ends the platform's options: everything after it is the program's.
constexpr std::string_view endOfOptions = "--";

constexpr Option options[] = {
    {"--headless", Value::required, "--headless=WxH",
     "run on a screen in memory of W x H pixels (1 to 16384\n"
     "each) with a virtual clock: for tests, snapshots and\n"
     "machines without a display",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         if (!ParseSize(v, o.width, o.height))
             return "the screen size is WIDTHxHEIGHT, each 1 to 16384 (such as --headless=640x480)";
         o.headless = true;
         return nullptr;
     }},
    {"--display", Value::required, "--display=KIND",
     "palette256 (the default: a 256-entry hardware palette),\n"
     "colors16 (the 16 standard colours) or truecolor",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         if (!ParseDisplayKind(std::string(v).c_str(), o.display))
             return "the display kind is palette256, colors16 or truecolor";
         return nullptr;
     }},
    {"--scale", Value::required, "--scale=N",
     "headless: a screen of N times the pixels of 96 DPI (1,\n"
     "the default, to 4): text, and the dialogs that follow\n"
     "it, are drawn N times as large",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         uint64_t n = 0;
         if (!ParseWhole(v, UINT64_MAX, n) || n < 1 || n > Screen::maxScale)
             return "the scale is a whole number from 1 to 4";
         o.scale = static_cast<int>(n);
         return nullptr;
     }},
    {"--start-time", Value::required, "--start-time=S.MMM",
     "the clock at the start, in seconds since 1970 with up\n"
     "to three decimals (default: the time now)",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         int64_t ms = 0;
         if (!ParseSeconds(v, maxStartSeconds, ms))
             return "the start time is seconds since 1970 with up to three decimals (such as 1700000000.250)";
         o.startTimeMs = ms;
         return nullptr;
     }},
    {"--run-for", Value::required, "--run-for=S",
     "headless: end the run after S seconds of virtual time,\n"
     "as a key press would",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         int64_t ms = 0;
         if (!ParseSeconds(v, maxRunSeconds, ms))
             return "the run's length is seconds with up to three decimals (such as 2 or 0.5)";
         o.runForMs = ms;
         return nullptr;
     }},
    {"--snapshot", Value::required, "--snapshot=FILE.png", "headless: write the screen as it stands at the end",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         if (v.empty()) return "the snapshot needs a file name (such as --snapshot=out.png)";
         o.snapshot = std::string(v);
         return nullptr;
     }},
    {"--events", Value::required, "--events=FILE",
     "headless: scripted input, one line each:\n"
     "  T move DX DY     the mouse moves by DX, DY pixels\n"
     "  T key [NAME]     a key is pressed and released: a\n"
     "                   character, or ESCAPE, RETURN, TAB, ...,\n"
     "                   after shift+, ctrl+ or alt+ (alt+s)\n"
     "  T type TEXT      each character typed in turn\n"
     "  T click [X Y]    the left button is clicked (at X, Y)\n"
     "  T right-click [X Y]\n"
     "  T click-id ID    a click on the control with that id\n"
     "  T drag X1 Y1 X2 Y2  press at X1, Y1, move, let go at X2, Y2\n"
     "  T hold X Y SECS  the left button held at X, Y that long\n"
     "  T snapshot FILE  the screen then, written as PNG\n"
     "  answer BUTTON    the next message box's answer, a click\n"
     "                   on OK, CANCEL, YES, NO, ABORT, RETRY or\n"
     "                   IGNORE (none left: Enter, the default)\n"
     "T is seconds of virtual time (such as 1.5); blank lines\n"
     "and lines starting with # are ignored; the file is a\n"
     "regular file of at most 1 MiB, 100000 lines and 4096\n"
     "bytes a line",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         if (v.empty()) return "the events option needs a file name (such as --events=input.txt)";
         o.events = std::string(v);
         return nullptr;
     }},
    {"--memory-limit", Value::required, "--memory-limit=BYTES", "at most this many bytes in memory blocks at once",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         uint64_t bytes = 0;
         if (!ParseWhole(v, UINT64_MAX, bytes) || bytes == 0)
             return "the memory limit is a whole number of bytes, at least 1";
         o.memoryLimit = bytes;
         return nullptr;
     }},
    {"--window", Value::optional, "--window[=WxH]",
     "on the real screen: an ordinary window (default\n"
     "800x600) in place of the full screen",
     [](StartOptions& o, std::string_view v, bool hasValue) -> const char* {
         if (!hasValue) {
             o.width = defaultWindowWidth;
             o.height = defaultWindowHeight;
         } else if (!ParseSize(v, o.width, o.height)) {
             return "the window size is WIDTHxHEIGHT, each 1 to 16384 (such as --window=800x600)";
         }
         o.window = true;
         return nullptr;
     }},
    {"--help", Value::none, "--help", "this text",
     [](StartOptions& o, std::string_view, bool) -> const char* {
         o.help = true;
         return nullptr;
     }},
};

constexpr const char* helpIntro = "Options of the platform (anywhere on the command line; the rest is the program's):\n";
constexpr const char* helpEndOfOptions = "everything after it is the program's";
constexpr const char* helpOutro =
    "\n"
    "A headless run writes each message box to standard error as one line,\n"
    "\"message box: CAPTION: TEXT\", and takes the box's default button when no\n"
    "answer is left. Without --run-for it ends when the program would wait for\n"
    "ever. The exit code is the program's; 2 for a malformed option or events\n"
    "file; 1 when the display cannot be opened or a snapshot cannot be written.\n";
// The help's column of explanations.
constexpr size_t helpColumn = 24;

void AddHelpEntry(std::string& text, std::string_view shown, std::string_view help) {
    std::string line = "  " + std::string(shown);
    line.resize(std::max(line.size() + 2, helpColumn), ' ');
    size_t start = 0;
    for (;;) {
        size_t end = help.find('\n', start);
        text += line;
        text += help.substr(start, end - start);
        text += '\n';
        if (end == std::string_view::npos) break;
        start = end + 1;
        line.assign(helpColumn, ' ');
    }
}

const Option* FindOption(std::string_view name) {
    for (const Option& option : options)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

bool ParseStartOptions(int argc, char** argv, StartOptions& result, std::string& error) {
    result = StartOptions();
    std::vector<std::string_view> rest;
    bool programsOwn = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (programsOwn || arg.substr(0, 2) != "--") {
            rest.push_back(arg);
            continue;
        }
        if (arg == endOfOptions) {
            programsOwn = true;
            continue;
        }
        const size_t eq = arg.find('=');
        const bool hasValue = eq != std::string_view::npos;
        const std::string_view value = hasValue ? arg.substr(eq + 1) : std::string_view();
        const Option* option = FindOption(arg.substr(0, eq));
        const char* why = nullptr;
        if (!option)
            why = "unknown option (--help lists the platform's options)";
        else if (option->value == Value::none && hasValue)
            why = "this option takes no value";
        else
            why = option->apply(result, value, hasValue);
        if (why) {
            error = std::string(arg) + ": " + why;
            return false;
        }
    }
    if (result.headless && result.window) {
        error = "--headless and --window exclude each other: a headless run has no real screen";
        return false;
    }
    if (!result.headless) {
        const char* needsHeadless = result.runForMs          ? "--run-for"
                                    : !result.snapshot.empty() ? "--snapshot"
                                    : !result.events.empty()   ? "--events"
                                    : result.scale != 1        ? "--scale"
                                                               : nullptr;
        if (needsHeadless) {
            error = std::string(needsHeadless) + " belongs to a headless run: add --headless=WIDTHxHEIGHT";
            return false;
        }
        if (!result.window) result.width = result.height = 0;
    }
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i) result.commandLine += ' ';
        result.commandLine += rest[i];
    }
    return true;
}

const std::string& StartOptionsHelp() {
    static const std::string text = [] {
        std::string t = helpIntro;
        for (const Option& option : options) AddHelpEntry(t, option.shown, option.help);
        AddHelpEntry(t, endOfOptions, helpEndOfOptions);
        return t + helpOutro;
    }();
    return text;
}

}  // namespace platform
