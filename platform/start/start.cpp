// A program's life: the backend the options choose, every subsystem reset,
// the program's entry, and what is left to do once it has ended.
#include "start/start.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "backend/program_name.h"
#include "backend/run_kind.h"
#include "crt/crt_controls.h"
#include "gdi/dc.h"
#include "kernel/kernel_controls.h"
#include "kernel/profile_overrides.h"
#include "start/backends.h"
#include "user/user_controls.h"

namespace platform {

namespace {

// Each line of a message for the user, after the program's name.
void Report(const std::string& program, std::string_view message) {
    size_t start = 0;
    for (;;) {
        size_t end = message.find('\n', start);
        std::string_view line = message.substr(start, end - start);
        std::fprintf(stderr, "%s: %.*s\n", program.c_str(), static_cast<int>(line.size()), line.data());
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

const BackendDriver* ChooseDriver(const StartOptions& options) {
    for (const BackendDriver& driver : BackendDrivers())
        if (driver.headless == options.headless) return &driver;
    return nullptr;
}

// The mode on the real screen through SDL, decided once.
SdlMode SdlModeOf(const StartOptions& options) {
    if (options.follower) return SdlMode::follower;
    if (options.hostWindow) return SdlMode::hostWindow;
    return options.window ? SdlMode::trialWindow : SdlMode::desktopWindows;
}

// The kind of run, decided once: it tells the screen saver library which
// world the program lives in.
RunKind KindOfRun(const StartOptions& options, SdlMode sdlMode) {
    if (options.headless) return options.exportFile.empty() ? RunKind::headless : RunKind::pictures;
    switch (sdlMode) {
    case SdlMode::hostWindow: return RunKind::hostWindow;
    case SdlMode::follower: return RunKind::follower;
    case SdlMode::desktopWindows:
    case SdlMode::trialWindow: break;
    }
    return RunKind::realScreen;
}

// What --version says of the licence, under the copyright.
constexpr const char* licence =
    "Licence: MIT (the Expat licence): you may use, copy, change and share it;\n"
    "it comes with no warranty.";

void PrintHelp(const std::string& program, const char* programHelp) {
    std::string_view help = programHelp ? programHelp : "";
    const size_t firstLineEnd = std::min(help.find('\n'), help.size());
    const std::string_view arguments = help.substr(0, firstLineEnd);
    std::printf("Usage: %s [OPTION]...%s%.*s\n", program.c_str(), arguments.empty() ? "" : " ",
                static_cast<int>(arguments.size()), arguments.data());
    help.remove_prefix(std::min(firstLineEnd + 1, help.size()));
    if (!help.empty()) {
        std::fwrite(help.data(), 1, help.size(), stdout);
        if (help.back() != '\n') std::fputc('\n', stdout);
    }
    std::fputc('\n', stdout);
    std::fputs(StartOptionsHelp().c_str(), stdout);
}

}  // namespace

void ResetPlatform() {
    user::Reset();
    gdi::Reset();
    kernel::Reset();
    crt::Reset();
}

int RunProgram(int argc, char** argv, WinMainProc entry, const ModuleResources* resources, const char* programHelp) {
    NameProgram(argc > 0 ? argv[0] : nullptr);
    const std::string program = ProgramName();
    StartOptions options;
    std::string error;
    if (!ParseStartOptions(argc, argv, options, error)) {
        Report(program, error);
        return 2;
    }
    if (options.help) {
        PrintHelp(program, programHelp);
        return 0;
    }
    if (options.version) {
        std::printf("%s (%s) %s\nCopyright (c) %s\n%s\n", program.c_str(), SELVANE_PRODUCT, SELVANE_VERSION,
                    SELVANE_COPYRIGHT, licence);
        return 0;
    }

    const BackendDriver* driver = ChooseDriver(options);
    if (!driver) {
        Report(program,
               "this build has no real-screen backend (SDL2 was not found when it was built);\n"
               "run on a screen in memory with --headless=WIDTHxHEIGHT");
        return 1;
    }
    const SdlMode sdlMode = SdlModeOf(options);
    OpenedBackend opened = driver->open(options, sdlMode);
    if (!opened.backend) {
        Report(program, opened.error);
        return opened.exitCode;
    }
    Backend& backend = *opened.backend;
    InstallBackend(std::move(opened.backend));
    SetRunKind(KindOfRun(options, sdlMode));
    int result = 0;
    // A window given by another program may take a new size: the program
    // then starts again at that size, as a program started anew would.
    do {
        ResetPlatform();
        if (options.memoryLimit) kernel::SetMemoryLimit(*options.memoryLimit);
        kernel::SetProfileOverrides(options.settings);
        kernel::SetProfileOverrideSection("");
        UseModuleResources(resources);

        // The program may write into its command line, as it could on the original.
        std::vector<char> commandLine(options.commandLine.begin(), options.commandLine.end());
        commandLine.push_back('\0');
        result = entry(ProgramInstance, 0, commandLine.data(), SW_SHOW);
        // The task has ended: the windows it left are destroyed, as the
        // original platform destroys them.
        user::EndTask();
        // And the profile writes it kept reach their files.
        kernel::FlushProfiles();
    } while (backend.takeNewSize());

    // Each failure of what is left to do was reported when it failed.
    if (driver->finish && !driver->finish(backend, error) && result == 0) result = 1;
    return result;
}

}  // namespace platform
