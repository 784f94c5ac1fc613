// Helpers for the saver's tests: a fresh saver state and a private control.ini.
#pragma once

#include <scrnsave.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "colour/colours.h"
#include "display/display.h"
#include "kernel/kernel_controls.h"
#include "kernel/resources.h"
#include "start/start.h"
#include "scrnsave/password.h"
#include "scrnsave/scrnsave_controls.h"
#include "settings/settings.h"

namespace saver_test {

inline std::filesystem::path WindowsDirectory() {
    char dir[512];
    GetWindowsDirectory(dir, sizeof dir);
    return dir;
}

inline std::filesystem::path ControlIni() { return WindowsDirectory() / "control.ini"; }

inline void WriteControlIni(const std::string& text) { std::ofstream(ControlIni(), std::ios::binary) << text; }

// The file as another process finds it: the saver has let its writes out.
inline std::string ReadControlIni() {
    platform::kernel::FlushProfiles();
    std::ifstream in(ControlIni(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The saver's and the library's module state as at process start, with the
// program's resources and the section name the library loads at entry.
inline void FreshSaverProcess() {
    platform::kernel::FlushProfiles();  // the writes of the process before
    platform::UseModuleResources(&ProgramResources);
    platform::scrnsave::Reset();
    hMainInstance = platform::ProgramInstance;
    LoadString(hMainInstance, IDS_SECTION_NAME, SectionName, sizeof SectionName);
    ResetSettings();
    ResetPaletteSets();
    ResetDisplayState();
    std::filesystem::remove(ControlIni());
}

}  // namespace saver_test
