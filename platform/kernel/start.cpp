// The platform's start-up: the options it takes from the command line, the
// backend it installs, and the program's life from entry to exit code.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "backend/headless/headless.h"
#include "crt/crt_testing.h"
#include "gdi/dc.h"
#include "kernel/kernel.h"
#include "platform.h"
#include "user/user.h"
#ifdef SELVANE_HAVE_SDL
#include "backend/sdl/sdl_backend.h"
#endif

namespace platform {

namespace {

// Applies to each side, so the largest screen is 16384 x 16384 = 2^28 pixels, a count that still
// fits a 32-bit int.
constexpr int maxSide = 16384;
// Used for a bare --window; --headless has no default size and must name one.
constexpr int defaultWindowWidth = 800, defaultWindowHeight = 600;
// The year 9999 is far enough for a start time, and keeps milliseconds far
// from overflow.
constexpr int64_t maxStartSeconds = 253402300799;
// In milliseconds this is 10^12, far inside int64_t.
constexpr int64_t maxRunSeconds = 1000000000;

// Accepts decimal digits alone: a sign, a space or an empty text fails. Twenty characters are
// enough for UINT64_MAX, and leading zeros count towards them. The result is written on success
// only, so a caller's value survives a failure.
bool ParseWhole(std::string_view text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so v cannot wrap even when max is UINT64_MAX. With max 16384
        // and v 1638, a digit 4 passes (16380 / 10 = 1638) and a digit 5 fails (16379 / 10 =
        // 1637). The subtraction needs max to be at least 9; the smallest one passed here is 999.
        if (v > (max - digit) / 10) return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

// Splits at the first 'x', which must be lower case. In "640x480x2" the second part is "480x2",
// which ParseWhole refuses. Both sides are checked before either output is written.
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
    // Without a dot, substr(0, npos) is the whole text. Digits are required before the dot, so
    // ".5" fails and "0.5" passes. The limit is on the whole seconds: a fraction may still follow
    // the largest one.
    if (!ParseWhole(text.substr(0, dot), static_cast<uint64_t>(maxSeconds), seconds)) return false;
    if (dot != std::string_view::npos) {
        std::string_view digits = text.substr(dot + 1);
        if (digits.empty() || digits.size() > 3 || !ParseWhole(digits, 999, fraction)) return false;
        // Scales the decimals to thousandths by how many were typed: "5" becomes 500, "25" becomes
        // 250 and "05" becomes 50, while three digits stay as they are.
        for (size_t k = digits.size(); k < 3; ++k) fraction *= 10;
    }
    ms = static_cast<int64_t>(seconds) * 1000 + static_cast<int64_t>(fraction);
    return true;
}

// The name that starts each error line: "/usr/bin/demo" gives "demo". An argument list may be
// empty or hold an empty first entry, hence the fallback.
std::string ProgramName(int argc, char** argv) {
    if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "program";
    const char* slash = std::strrchr(argv[0], '/');
    return slash ? slash + 1 : argv[0];
}

}  // namespace

// Works in two stages: the loop reads each argument by itself, then the checks below it judge the
// combination, so the order of options does not matter. A repeated option overwrites the earlier
// value. On false, error is set and options may be half filled, so the caller must not use them.
bool ParseStartOptions(int argc, char** argv, StartOptions& options, std::string& error) {
    options = StartOptions();
    std::vector<std::string_view> rest;
    bool programsOwn = false;  // after "--" everything is the program's
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        // Arguments such as "/a" or "-x" go to the program without complaint; an unknown name is
        // an error only when it begins with "--".
        if (programsOwn || arg.substr(0, 2) != "--") {
            rest.push_back(arg);
            continue;
        }
        // The first "--" is dropped. A later one is caught by the test above and reaches the
        // program.
        if (arg == "--") {
            programsOwn = true;
            continue;
        }
        // Splits at the first '=', so a value may contain more of them: --snapshot=a=b.png names
        // the file "a=b.png".
        size_t eq = arg.find('=');
        std::string_view name = arg.substr(0, eq);
        // Tells "--window" from "--window=": the first takes the default size, the second has an
        // empty value that ParseSize refuses.
        bool hasValue = eq != std::string_view::npos;
        std::string_view value = hasValue ? arg.substr(eq + 1) : std::string_view();
        std::string shown(arg);
        // Returns false so that a branch can set the message and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = shown + ": " + why;
            return false;
        };
        if (name == "--help") {
            if (hasValue) return fail("--help takes no value");
            options.help = true;
        } else if (name == "--headless") {
            if (!ParseSize(value, options.width, options.height))
                return fail("the screen size is WIDTHxHEIGHT, each 1 to 16384 (such as --headless=640x480)");
            options.headless = true;
        } else if (name == "--window") {
            if (hasValue) {
                if (!ParseSize(value, options.width, options.height))
                    return fail("the window size is WIDTHxHEIGHT, each 1 to 16384 (such as --window=800x600)");
            } else {
                options.width = defaultWindowWidth;
                options.height = defaultWindowHeight;
            }
            options.window = true;
        } else if (name == "--display") {
            // Without '=' the view has no characters behind it at all; the copy turns that into a
            // proper empty C string for ParseDisplayKind.
            std::string kind(value);
            if (!ParseDisplayKind(kind.c_str(), options.display))
                return fail("the display kind is palette256, colors16 or truecolor");
        } else if (name == "--start-time") {
            int64_t ms = 0;
            if (!ParseSeconds(value, maxStartSeconds, ms))
                return fail("the start time is seconds since 1970 with up to three decimals (such as 1700000000.250)");
            options.startTimeMs = ms;
        } else if (name == "--run-for") {
            int64_t ms = 0;
            if (!ParseSeconds(value, maxRunSeconds, ms))
                return fail("the run's length is seconds with up to three decimals (such as 2 or 0.5)");
            options.runForMs = ms;
        } else if (name == "--snapshot") {
            if (value.empty()) return fail("the snapshot needs a file name (such as --snapshot=out.png)");
            options.snapshot = std::string(value);
        } else if (name == "--events") {
            if (value.empty()) return fail("the events option needs a file name (such as --events=input.txt)");
            options.events = std::string(value);
        } else if (name == "--memory-limit") {
            uint64_t bytes = 0;
            if (!ParseWhole(value, UINT64_MAX, bytes) || bytes == 0)
                return fail("the memory limit is a whole number of bytes, at least 1");
            options.memoryLimit = bytes;
        } else {
            return fail("unknown option (--help lists the platform's options)");
        }
    }
    if (options.headless && options.window) {
        error = "--headless and --window exclude each other: a headless run has no real screen";
        return false;
    }
    if (!options.headless) {
        // Names one offending option, the first in this order, even when several were given. The
        // display kind, start time and memory limit are not tested, since they are accepted on a
        // real screen too.
        const char* needsHeadless = options.runForMs        ? "--run-for"
                                    : !options.snapshot.empty() ? "--snapshot"
                                    : !options.events.empty()   ? "--events"
                                                                : nullptr;
        if (needsHeadless) {
            error = std::string(needsHeadless) + " belongs to a headless run: add --headless=WIDTHxHEIGHT";
            return false;
        }
        // Neither mode was named, so no size was asked for; 0 x 0 stands for that in what the
        // real-screen backend receives.
        if (!options.window) options.width = options.height = 0;
    }
    // Joins with single spaces and adds no quotes: the arguments --headless=640x480, /s and "a b"
    // leave the command line "/s a b".
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i) options.commandLine += ' ';
        options.commandLine += rest[i];
    }
    return true;
}

// The limits, defaults and exit codes in this text are written out by hand, so a change to the
// constants above, to the option parser or to RunProgram's return values must be repeated here.
const char* StartOptionsHelp() {
    return "Options of the platform (anywhere on the command line; the rest is the program's):\n"
           "  --headless=WxH        run on a screen in memory of W x H pixels (1 to 16384\n"
           "                        each) with a virtual clock: for tests, snapshots and\n"
           "                        machines without a display\n"
           "  --display=KIND        palette256 (the default: a 256-entry hardware palette),\n"
           "                        colors16 (the 16 standard colours) or truecolor\n"
           "  --start-time=S.MMM    the clock at the start, in seconds since 1970 with up\n"
           "                        to three decimals (default: the time now)\n"
           "  --run-for=S           headless: end the run after S seconds of virtual time,\n"
           "                        as a key press would\n"
           "  --snapshot=FILE.png   headless: write the screen as it stands at the end\n"
           "  --events=FILE         headless: scripted input, one line each:\n"
           "                          T move DX DY     the mouse moves by DX, DY pixels\n"
           "                          T key [NAME]     a key is pressed and released: a\n"
           "                                           character, or ESCAPE, RETURN, TAB, ...\n"
           "                          T type TEXT      each character typed in turn\n"
           "                          T click [X Y]    the left button is clicked (at X, Y)\n"
           "                          T right-click [X Y]\n"
           "                          T snapshot FILE  the screen then, written as PNG\n"
           "                          answer BUTTON    the next message box's answer:\n"
           "                                           OK, CANCEL, YES or NO\n"
           "                        T is seconds of virtual time (such as 1.5); blank lines\n"
           "                        and lines starting with # are ignored\n"
           "  --memory-limit=BYTES  at most this many bytes in memory blocks at once\n"
           "  --window[=WxH]        on the real screen: an ordinary window (default\n"
           "                        800x600) in place of the full screen\n"
           "  --help                this text\n"
           "  --                    everything after it is the program's\n"
           "\n"
           "A headless run writes each message box to standard error as one line,\n"
           "\"message box: CAPTION: TEXT\", and takes the box's default button when no\n"
           "answer is left. Without --run-for it ends when the program would wait for\n"
           "ever. The exit code is the program's; 2 for a malformed option or events\n"
           "file; 1 when the display cannot be opened or a snapshot cannot be written.\n";
}

void ResetPlatform() {
    user::Reset();
    gdi::Reset();
    kernel::Reset();
    crt::Reset();
}

// Every early return comes before InstallBackend, so a refused start or a help request neither
// replaces the backend nor resets the platform.
int RunProgram(int argc, char** argv, WinMainProc entry, const ModuleResources* resources,
               const char* programHelp) {
    std::string program = ProgramName(argc, argv);
    StartOptions options;
    std::string error;
    if (!ParseStartOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    // Answered before any backend is made, so help works without a display. Parsing has finished
    // by then, so --help beside a malformed option still ends with 2.
    if (options.help) {
        if (programHelp && programHelp[0]) {
            std::fputs(programHelp, stdout);
            // The test above guarantees at least one character, which keeps the index strlen - 1
            // valid.
            if (programHelp[std::strlen(programHelp) - 1] != '\n') std::fputc('\n', stdout);
            std::fputc('\n', stdout);
        }
        std::fputs(StartOptionsHelp(), stdout);
        return 0;
    }

    std::unique_ptr<Backend> backend;
    // A second, non-owning pointer: finish() is called through it after ownership has moved to the
    // installed backend. Moving a unique_ptr leaves the object where it is, so the pointer holds
    // as long as that backend stays installed.
    HeadlessBackend* headless = nullptr;
    if (options.headless) {
        HeadlessOptions h;
        h.width = options.width;
        h.height = options.height;
        h.display = options.display;
        h.startTimeMs = options.startTimeMs;
        h.runForMs = options.runForMs;
        h.snapshot = options.snapshot;
        // Read before the backend exists, so a malformed script stops the run before the program
        // has started.
        if (!options.events.empty() && !LoadEventsFile(options.events, h.script, error)) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            return 2;
        }
        auto made = std::make_unique<HeadlessBackend>(std::move(h));
        headless = made.get();
        backend = std::move(made);
    } else {
#ifdef SELVANE_HAVE_SDL
        backend = CreateSdlBackend(options, error);
        if (!backend) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            std::fprintf(stderr, "%s: without a display, run on a screen in memory with --headless=WIDTHxHEIGHT\n",
                         program.c_str());
            return 1;
        }
#else
        std::fprintf(stderr,
                     "%s: this build has no real-screen backend (SDL2 was not found when it was built);\n"
                     "%s: run on a screen in memory with --headless=WIDTHxHEIGHT\n",
                     program.c_str(), program.c_str());
        return 1;
#endif
    }

    InstallBackend(std::move(backend));
    ResetPlatform();
    // Must follow ResetPlatform, which resets the kernel and could undo a limit set earlier. The
    // parser refuses 0, so a limit given here is at least 1 byte.
    if (options.memoryLimit) kernel::SetMemoryLimit(*options.memoryLimit);
    UseModuleResources(resources);

    // The program may write into its command line, as it could on the original.
    std::vector<char> commandLine(options.commandLine.begin(), options.commandLine.end());
    // Also makes the buffer non-empty when there are no arguments, so data() points at a valid
    // empty string.
    commandLine.push_back('\0');
    // The second argument, the previous instance, is 0 as in Win32, so a program that registers
    // its window classes for a first instance does so on each run.
    int result = entry(ProgramInstance, 0, commandLine.data(), SW_SHOW);

    if (headless && !headless->finish(error)) {
        // Each failed snapshot was reported when it failed.
        if (result == 0) result = 1;
    }
    return result;
}

}  // namespace platform
