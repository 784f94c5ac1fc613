// The platform's start-up: the options it takes from the command line, the
// backend it installs, and the program's life from entry to exit code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "backend/monitor_choice.h"
#include "backend/screen.h"
#include "kernel/resources.h"

// The program's own --help text, defined by each program beside its entry:
// its first line is the program's own arguments, as the usage line shows
// them after the platform's options (empty when it takes none), the rest
// says what the program is and does.
extern "C" const char ProgramHelp[];

namespace platform {

// The options that the platform itself takes from a program's command line.
// Everything else is handed to the program as its command line.
struct StartOptions {
    bool headless = false;                        // --headless=WxH
    int width = 0, height = 0;                    // the headless screen, or the window of --window
    bool window = false;                          // --window[=WxH]: an ordinary window on the real screen
    MonitorChoice monitors = MonitorChoice::all;  // --monitors=: the monitors the full screen covers
    // --follower=N: the copy of a saver over each monitor (--monitors=each)
    // that shows monitor N (2 on; 1 is the primary's, which started it); 0: none.
    int follower = 0;
    DisplayKind display = DisplayKind::palette256;  // --display=
    int scale = 1;                                  // --scale=N: headless, the screen's scale
    std::optional<int64_t> startTimeMs;             // --start-time=SECONDS.MMM
    std::optional<int64_t> runForMs;                // --run-for=SECONDS
    std::string snapshot;                           // --snapshot=FILE.png
    std::string events;                             // --events=FILE
    std::optional<uint64_t> memoryLimit;            // --memory-limit=BYTES
    // The host window, which a screen saver daemon gives: --root (the one
    // that $XSCREENSAVER_WINDOW names, else the root window) or --window-id ID.
    bool hostWindow = false;
    std::string hostWindowId;  // the id as given; empty: the root window
    std::string exportFile;    // --export=WxH FILE.png: a headless run that writes pictures
    int exportFrames = 1;      // --frames=N
    std::vector<std::pair<std::string, std::string>> settings;  // --set=KEY=VALUE, in order
    bool help = false;                                          // --help
    bool version = false;                                       // --version
    std::string commandLine;                                    // the rest, joined by single spaces
};

// Takes the platform's options out of argv. On a malformed option returns
// false with a message for the user in `error`.
bool ParseStartOptions(int argc, char** argv, StartOptions& options, std::string& error);

// The text that --help prints for the platform's options.
const std::string& StartOptionsHelp();

using WinMainProc = int(PASCAL*)(HINSTANCE, HINSTANCE, LPSTR, int);

// The whole life of a program: parse the options, install the backend, reset
// every subsystem, call the program's entry with its command line, and return
// its exit code. main() of every program is one call of this.
int RunProgram(int argc, char** argv, WinMainProc entry, const ModuleResources* resources, const char* programHelp);

// Every subsystem back to its state at process start: no windows, classes,
// timers, queued messages, memory blocks or GDI objects; limits and faults
// cleared. The backend stays.
void ResetPlatform();

// The instance handle that the start-up gives the program.
constexpr HINSTANCE ProgramInstance = 1;

}  // namespace platform
