// GetWindowsDirectory.
//
// The Windows directory is $WINDIR when it is set and not empty; otherwise a
// per-user directory under the XDG data home, so that the programs' INI
// files live with the user's other application data.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "kernel/windows_directory.h"

namespace platform::kernel {

namespace {

const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v != nullptr && v[0] != '\0') ? v : nullptr;
}

std::optional<std::string> ChosenDirectory() {
    std::string dir;
    if (const char* w = NonEmptyEnv("WINDIR")) {
        dir = w;
    } else if (const char* x = NonEmptyEnv("XDG_DATA_HOME"); x != nullptr && x[0] == '/') {
        // A relative XDG_DATA_HOME is to be ignored, as the base-directory rules say.
        dir = std::string(x) + "/selvane/windows";
    } else if (const char* h = NonEmptyEnv("HOME")) {
        dir = std::string(h) + "/.local/share/selvane/windows";
    } else {
        return std::nullopt;
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace

std::optional<std::string> WindowsDirectory() {
    std::optional<std::string> dir = ChosenDirectory();
    if (!dir) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_directory(*dir, ec)) {
        std::filesystem::create_directories(*dir, ec);
        if (!std::filesystem::is_directory(*dir, ec)) return std::nullopt;
    }
    return dir;
}

std::optional<std::string> ProfileFilePath(const char* fileName) {
    if (fileName == nullptr || fileName[0] == '\0') return std::nullopt;
    if (std::strchr(fileName, '/') != nullptr) return std::string(fileName);
    std::optional<std::string> dir = WindowsDirectory();
    if (!dir) return std::nullopt;
    return (*dir == "/" ? "" : *dir) + "/" + fileName;
}

}  // namespace platform::kernel

extern "C" {

UINT WINAPI GetWindowsDirectory(LPSTR lpBuffer, UINT uSize) {
    std::optional<std::string> dir = platform::kernel::WindowsDirectory();
    // The answer must fit the 16-bit result, the terminator included.
    if (!dir || dir->size() + 1 > 0xFFFF) return 0;
    const UINT length = static_cast<UINT>(dir->size());
    if (lpBuffer == nullptr || uSize < length + 1u) {
        if (lpBuffer != nullptr && uSize > 0) lpBuffer[0] = '\0';
        return static_cast<UINT>(length + 1);
    }
    std::memcpy(lpBuffer, dir->c_str(), length + 1u);
    return length;
}

}  // extern "C"
