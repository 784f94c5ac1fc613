// The platform's command-line options: one table, from which both the
// parsing and the --help text are made.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "start/start.h"

namespace platform {

namespace {

// The help and the error texts below spell this limit out as 16384, so they have to change along
// with it.
constexpr int maxSide = Screen::largestSide;
constexpr int defaultWindowWidth = 800, defaultWindowHeight = 600;
// The year 9999 is far enough for a start time, and keeps milliseconds far
// from overflow.
constexpr int64_t maxStartSeconds = 253402300799;
// In milliseconds this is 1000000000000, well within int64_t.
constexpr int64_t maxRunSeconds = 1000000000;
// The bound also lets --frames narrow its number to int without loss; its error text repeats the
// figure.
constexpr uint64_t maxExportFrames = 100000;
// The monitors that a saver over each monitor gives copies of their own.
constexpr uint64_t maxFollower = 64;
// A value given with --set stays a line of a profile file, within the
// profile's own limit of a line.
constexpr size_t maxSettingText = 4000;

// Takes decimal digits alone: no sign, blank or point. `value` is written only on success, so a
// caller's default outlives a refusal. Twenty characters are enough for the largest uint64_t.
bool ParseWhole(std::string_view text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests v * 10 + digit against max without computing it, so nothing can overflow even when
        // max is UINT64_MAX. The digit is compared first because max - digit would wrap otherwise.
        // With max 64, "64" passes as 6 is not above (64 - 4) / 10 = 6, while "65" fails as 6 is
        // above (64 - 5) / 10 = 5.
        if (digit > max || v > (max - digit) / 10) return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

// Splits at the first small 'x'. A second one, as in "1x2x3", falls into the height and is refused
// there as no digit. Both results are written together at the end, so a refused text changes
// neither.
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
    // Without a point, `dot` is npos and substr gives the whole text. ".5" is refused, since the
    // part before the point may not be empty.
    if (!ParseWhole(text.substr(0, dot), static_cast<uint64_t>(maxSeconds), seconds)) return false;
    if (dot != std::string_view::npos) {
        std::string_view digits = text.substr(dot + 1);
        if (digits.empty() || digits.size() > 3 || !ParseWhole(digits, 999, fraction)) return false;
        // Scales one or two decimals up to thousandths: "0.5" reads 5, which becomes 50 and then
        // 500 ms, while "1.05" reads 5, which becomes 50 and makes 1050 ms.
        for (size_t k = digits.size(); k < 3; ++k) fraction *= 10;
    }
    // The limit was checked on the whole seconds, so up to 999 ms may come on top of it.
    ms = static_cast<int64_t>(seconds) * 1000 + static_cast<int64_t>(fraction);
    return true;
}

// ParseStartOptions itself refuses just a value given to a `none` option. For a `required` one
// without its value, `apply` is called with an empty text and has to refuse that itself.
enum class Value { none, required, optional };

// One option: its name, how it takes a value, its help, and what it does.
// `apply` returns null when it took the value, else why it could not.
struct Option {
    // Spelled with its dashes and compared whole with the text before '=', so abbreviations are
    // not accepted.
    const char* name;
    Value value;
    const char* shown;  // the option as the help shows it
    const char* help;   // lines of help, separated by '\n'
    // A plain function pointer, so the lambdas of the table capture nothing and work through
    // `options` alone. The reason returned is a string literal, and ParseStartOptions puts the
    // argument in front of it.
    const char* (*apply)(StartOptions& options, std::string_view value, bool hasValue);
    // An option that also takes the argument after it (null: none), given
    // that argument or null when there is none; with `followsUnlessGiven`
    // only when the option has no value of its own.
    const char* (*following)(StartOptions& options, const char* next) = nullptr;
    // Set for --window-id, which takes its id either as --window-id=ID or as the next argument.
    // --export leaves it false: its own value is the size, and the file follows all the same.
    bool followsUnlessGiven = false;
};

// A line break or a NUL would split or cut the line that the setting stands for. The length limit
// holds for the key and the value separately.
bool IsSettingText(std::string_view text) {
    if (text.size() > maxSettingText) return false;
    for (char c : text)
        if (c == '\n' || c == '\r' || c == '\0') return false;
    return true;
}

// "--" ends the platform's options: everything after it is the program's.
constexpr std::string_view endOfOptions = "--";

// The help lists the options in this order. An option given twice overwrites its earlier value,
// except --set, which collects.
constexpr Option options[] = {
    {"--headless", Value::required, "--headless=WxH",
     "run on a screen in memory of W x H pixels (1 to 16384\n"
     "each) with a virtual clock: for tests, snapshots and\n"
     "machines without a display",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         // --headless, --window and --export share width and height. ParseStartOptions refuses
         // them together, so one never runs with the size of another.
         if (!ParseSize(v, o.width, o.height))
             return "the screen size is WIDTHxHEIGHT, each 1 to 16384 (such as --headless=640x480)";
         o.headless = true;
         return nullptr;
     }},
    {"--display", Value::required, "--display=KIND",
     "palette256 (the default: a 256-entry hardware palette),\n"
     "colors16 (the 16 standard colours) or truecolor",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         // A string_view promises no terminating NUL, hence the copy before c_str().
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
         // ParseWhole checks the upper end alone, so 0 gets through it and is refused here.
         if (!ParseWhole(v, Screen::maxScale, n) || n < 1) return "the scale is a whole number from 1 to 4";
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
         // Zero is a valid time, the beginning of 1970; the optional keeps it apart from an option
         // that was not given.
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
         // --run-for=0 is accepted and counts as given in the later checks, because those test the
         // optional and not its number.
         o.runForMs = ms;
         return nullptr;
     }},
    {"--snapshot", Value::required, "--snapshot=FILE.png", "headless: write the screen as it stands at the end",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         // An empty name has to be refused, because an empty string in StartOptions means that no
         // snapshot was asked for. The same holds for the events file.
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
     "  T type TEXT      each character typed in turn (UTF-8)\n"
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
         // With UINT64_MAX as the limit, ParseWhole refuses just what does not fit 64 bits.
         if (!ParseWhole(v, UINT64_MAX, bytes) || bytes == 0)
             return "the memory limit is a whole number of bytes, at least 1";
         o.memoryLimit = bytes;
         return nullptr;
     }},
    {"--window", Value::optional, "--window[=WxH]",
     "on the real screen: an ordinary window (default\n"
     "800x600) in place of the full screen",
     [](StartOptions& o, std::string_view v, bool hasValue) -> const char* {
         // A plain --window takes the default size, whereas "--window=" has a value, an empty one,
         // and fails in ParseSize.
         if (!hasValue) {
             o.width = defaultWindowWidth;
             o.height = defaultWindowHeight;
         } else if (!ParseSize(v, o.width, o.height)) {
             return "the size is WIDTHxHEIGHT, each 1 to 16384 (such as --window=800x600)";
         }
         o.window = true;
         return nullptr;
     }},
    {"--set", Value::required, "--set=KEY=VALUE",
     "for this run, VALUE in place of the program's setting\n"
     "KEY (in its own section of its settings file); the\n"
     "file keeps its own value, and writes to KEY never\n"
     "reach it. May be given again for other keys",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         // The first '=' ends the key, so the value may hold more of them: "A=b=c" sets A to
         // "b=c". The value may be empty, the key may not.
         const size_t eq = v.find('=');
         if (eq == std::string_view::npos || eq == 0) return "a setting is KEY=VALUE (such as --set=TimeOnScreen=10)";
         const std::string_view key = v.substr(0, eq), value = v.substr(eq + 1);
         // At the start of a line in a profile file, '[' opens a section and ';' a comment, so a
         // key beginning with either could not be a key there. front() and back() are valid
         // because eq == 0 was refused above.
         if (key.front() == ' ' || key.back() == ' ' || key.front() == '[' || key.front() == ';' ||
             !IsSettingText(key) || !IsSettingText(value))
             return "a setting's key and value are text of one line, the key without blanks around it";
         o.settings.emplace_back(std::string(key), std::string(value));
         return nullptr;
     }},
    {"--root", Value::none, "--root",
     "as a screen saver daemon's saver (xscreensaver): draw\n"
     "into the window that $XSCREENSAVER_WINDOW names, else\n"
     "the root window, at its size; the daemon keeps the\n"
     "input and the lock, and SIGTERM ends the program",
     [](StartOptions& o, std::string_view, bool) -> const char* {
         // An unset variable leaves the id empty, which stands for the root window. A malformed id
         // is not noticed here but in OpenSdl, when the window is opened.
         const char* named = std::getenv("XSCREENSAVER_WINDOW");
         o.hostWindowId = named ? named : "";
         o.hostWindow = true;
         return nullptr;
     }},
    {"--window-id", Value::optional, "--window-id ID",
     "likewise into the window ID (hexadecimal 0x... or\n"
     "decimal), such as a settings panel's preview",
     [](StartOptions& o, std::string_view v, bool hasValue) -> const char* {
         // Without a value of its own the option just marks the run here, and the function after
         // this one fetches the id from the next argument.
         if (hasValue) {
             if (v.empty()) return "the window's id is a number (such as --window-id 0x1a00007)";
             o.hostWindowId = std::string(v);
         }
         o.hostWindow = true;
         return nullptr;
     },
     [](StartOptions& o, const char* next) -> const char* {
         // An empty id must not get through, since hostWindowId would then mean the root window.
         if (!next || !*next) return "the window's id follows (such as --window-id 0x1a00007)";
         o.hostWindowId = next;
         return nullptr;
     },
     true},
    {"--export", Value::required, "--export=WxH FILE",
     "write the first picture the program shows on a screen\n"
     "of W x H pixels as PNG, without a display, and end",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         // This takes the size alone. It leaves `headless` unset, so that ParseStartOptions can
         // still tell an explicit --headless from an export; the file name, taken next, is what
         // marks the run as an export.
         if (!ParseSize(v, o.width, o.height))
             return "the picture's size is WIDTHxHEIGHT, each 1 to 16384 (such as --export=1920x1080 out.png)";
         return nullptr;
     },
     [](StartOptions& o, const char* next) -> const char* {
         if (!next || !*next) return "the file follows the size (such as --export=1920x1080 out.png)";
         // The argument is taken as it stands, even if it begins with dashes.
         o.exportFile = next;
         return nullptr;
     }},
    {"--frames", Value::required, "--frames=N",
     "with --export: N pictures in turn, as FILE-1.png to\n"
     "FILE-N.png",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         uint64_t n = 0;
         if (!ParseWhole(v, maxExportFrames, n) || n == 0) return "the number of pictures is 1 to 100000";
         o.exportFrames = static_cast<int>(n);
         return nullptr;
     }},
    {"--monitors", Value::required, "--monitors=WHICH",
     "on the real screen, full screen: all (the default: one\n"
     "picture over the bounding box of every monitor),\n"
     "primary (the primary monitor alone, the others black)\n"
     "or each (each monitor a picture of its own, made and\n"
     "timed on its own; input on any ends them all)",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         // The words are compared exactly, in small letters; an empty value falls through to the
         // error.
         if (v == "all")
             o.monitors = MonitorChoice::all;
         else if (v == "primary")
             o.monitors = MonitorChoice::primary;
         else if (v == "each")
             o.monitors = MonitorChoice::each;
         else
             return "the monitors are all, primary or each";
         return nullptr;
     }},
    {"--follower", Value::required, "--follower=N",
     "what --monitors=each starts for monitor N (2, 3, ...):\n"
     "full screen on it alone, showing only; its input goes\n"
     "to the saver on the primary monitor, connected on\n"
     "standard input, and it ends when that saver ends",
     [](StartOptions& o, std::string_view v, bool) -> const char* {
         uint64_t n = 0;
         // Counting starts at 2 because monitor 1 belongs to the saver that starts the followers,
         // and 0 in StartOptions means no follower.
         if (!ParseWhole(v, maxFollower, n) || n < 2) return "the monitor is a whole number from 2 to 64";
         o.follower = static_cast<int>(n);
         return nullptr;
     }},
    {"--help", Value::none, "--help", "this text",
     [](StartOptions& o, std::string_view, bool) -> const char* {
         o.help = true;
         return nullptr;
     }},
    {"--version", Value::none, "--version", "the program's name and version",
     [](StartOptions& o, std::string_view, bool) -> const char* {
         o.version = true;
         return nullptr;
     }},
};

constexpr const char* helpIntro =
    "Options of the platform (anywhere on the command line; the rest is the program's):\n";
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

// Writes the option in the left column and its help in the right one. Lines of help after the
// first get a blank left column.
void AddHelpEntry(std::string& text, std::string_view shown, std::string_view help) {
    std::string line = "  " + std::string(shown);
    // At least two blanks follow the option. "--headless=WxH" makes a line of 16 characters,
    // padded to 24; an option of more than 20 characters would push its first line of help beyond
    // the column.
    line.resize(std::max(line.size() + 2, helpColumn), ' ');
    size_t start = 0;
    for (;;) {
        size_t end = help.find('\n', start);
        text += line;
        // On the last line `end` is npos, and substr cuts the huge count down to what is left.
        text += help.substr(start, end - start);
        text += '\n';
        if (end == std::string_view::npos) break;
        start = end + 1;
        line.assign(helpColumn, ' ');
    }
}

// The pointer leads into the constant table, so it stays valid for the whole run; null means that
// no option has this name.
const Option* FindOption(std::string_view name) {
    for (const Option& option : options)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

// Works in two stages: the loop applies each option by itself, then the checks after it judge the
// combination, so the order of options on the command line does not decide what is allowed. When
// it returns false, `result` may be partly filled.
bool ParseStartOptions(int argc, char** argv, StartOptions& result, std::string& error) {
    result = StartOptions();
    std::vector<std::string_view> rest;
    bool programsOwn = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        // Arguments with a single dash or none belong to the program. One with two dashes is taken
        // for the platform's, so an unknown name is an error unless "--" came before it.
        if (programsOwn || arg.substr(0, 2) != "--") {
            rest.push_back(arg);
            continue;
        }
        // The separator itself is dropped. A second "--" reaches the program, because programsOwn
        // is tested first.
        if (arg == endOfOptions) {
            programsOwn = true;
            continue;
        }
        // The first '=' separates name and value: "--set=A=b" gives the name "--set" and the value
        // "A=b". Without one, substr below yields the whole argument as the name.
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
        // The next argument is looked at just when `apply` succeeded, so the first error is the
        // one reported.
        if (!why && option->following && !(option->followsUnlessGiven && hasValue)) {
            const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
            why = option->following(result, next);
            // Steps over the argument just taken, which would otherwise be read again as an option
            // or handed to the program.
            if (!why) ++i;
        }
        if (why) {
            error = std::string(arg) + ": " + why;
            return false;
        }
    }
    if (result.headless && result.window) {
        error = "--headless and --window exclude each other: a headless run has no real screen";
        return false;
    }
    const bool exporting = !result.exportFile.empty();
    // Has to be worked out before an export sets `headless` further down; otherwise each export
    // would be refused as if --headless had been given with it.
    const char* beside = result.headless ? "--headless" : result.window ? "--window" : nullptr;
    if (result.follower && (beside || exporting || result.hostWindow)) {
        error = std::string(exporting ? "--export"
                            : beside  ? beside
                                      : "--root or --window-id") +
                " and --follower exclude each other: a follower is full screen on its monitor";
        return false;
    }
    // One of the two is set here, so `beside` is not null when the message falls back on it.
    if (result.hostWindow && (beside || exporting)) {
        error = std::string(exporting ? "--export" : beside) +
                " and --root or --window-id exclude each other: the program draws into the window it is given";
        return false;
    }
    if (exporting) {
        // Names the first option in the way, in this order; the others are reported once that one
        // is gone. --scale is not among them and works with an export.
        const char* notHere = beside                     ? beside
                              : result.runForMs          ? "--run-for"
                              : !result.snapshot.empty() ? "--snapshot"
                              : !result.events.empty()   ? "--events"
                                                         : nullptr;
        if (notHere) {
            error = std::string(notHere) +
                    " has no place in a picture export, which ends once its pictures are written";
            return false;
        }
        // From here on an export counts as a headless run: it passes by the real-screen checks
        // below, and ChooseDriver picks the backend in memory.
        result.headless = true;
    } else if (result.exportFrames != 1) {
        error = "--frames belongs to a picture export: add --export=WIDTHxHEIGHT FILE.png";
        return false;
    }
    if (!result.headless) {
        // Options are recognised by a value other than the default, so --scale=1 passes on a real
        // screen too.
        const char* needsHeadless = result.runForMs            ? "--run-for"
                                    : !result.snapshot.empty() ? "--snapshot"
                                    : !result.events.empty()   ? "--events"
                                    : result.scale != 1        ? "--scale"
                                                               : nullptr;
        if (needsHeadless) {
            error = std::string(needsHeadless) + " belongs to a headless run: add --headless=WIDTHxHEIGHT";
            return false;
        }
        // A full screen, a host window and a follower take no size from the command line; 0 by 0
        // says so.
        if (!result.window) result.width = result.height = 0;
    }
    // The boundaries between arguments are lost in the joining: "a b" in quotes followed by c
    // becomes a b c. An empty argument still adds its blank.
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i) result.commandLine += ' ';
        result.commandLine += rest[i];
    }
    return true;
}

// The text is put together on the first call and kept, so the reference stays valid for later
// callers.
const std::string& StartOptionsHelp() {
    static const std::string text = [] {
        std::string t = helpIntro;
        for (const Option& option : options) AddHelpEntry(t, option.shown, option.help);
        // "--" is handled by the parsing loop and has no entry in the table, so its line of help
        // is added by hand.
        AddHelpEntry(t, endOfOptions, helpEndOfOptions);
        return t + helpOutro;
    }();
    return text;
}

}  // namespace platform
