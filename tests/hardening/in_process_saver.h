// The saver run inside the test's own process on a headless screen, so that
// a test can arm faults in KERNEL and GDI before the window is made and look
// at what is still held once it is gone.
#pragma once

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <scrnsave.h>

#include "backend/headless/headless.h"
#include "clouds/clouds.h"
#include "colour/colours.h"
#include "display/display.h"
#include "gdi/gdi_controls.h"
#include "kernel/kernel_controls.h"
#include "kernel/resources.h"
#include "kernel/trace.h"
#include "scrnsave/password.h"
#include "scrnsave/scrnsave_controls.h"
#include "settings/settings.h"
#include "start/start.h"
#include "user/user_controls.h"

namespace hardening {

// A fixed start, so that every run draws the same pictures.
constexpr int64_t startTimeMs = 1700000000250;

struct Screen {
    int width = 32, height = 24;
    platform::DisplayKind display = platform::DisplayKind::palette256;
};

// Installs `backend` and puts the platform and the saver back to their state
// at process start: what a fresh selvane.scr process would find.
template <typename B>
B& InstallFresh(std::unique_ptr<B> backend) {
    B& installed = *backend;
    platform::InstallBackend(std::move(backend));
    platform::ResetPlatform();
    platform::trace::Start();
    platform::user::RefuseTimers(false);
    platform::UseModuleResources(&ProgramResources);
    platform::scrnsave::Reset();
    ResetSettings();
    ResetPaletteSets();
    ResetDisplayState();
    CloudGenerator.needsSeed = TRUE;
    return installed;
}

// Without `runForMs` the run goes on until its input ends it.
inline platform::HeadlessOptions Options(const Screen& screen, std::optional<int64_t> runForMs) {
    platform::HeadlessOptions options;
    options.width = screen.width;
    options.height = screen.height;
    options.display = screen.display;
    options.startTimeMs = startTimeMs;
    options.runForMs = runForMs;
    return options;
}

inline platform::HeadlessBackend& InstallHeadless(const Screen& screen, int64_t runForMs) {
    return InstallFresh(std::make_unique<platform::HeadlessBackend>(Options(screen, runForMs)));
}

// The saver's entry with "/s", as Windows starts it.
inline int RunSaver() {
    char commandLine[] = "/s";
    return WinMain(platform::ProgramInstance, 0, commandLine, SW_SHOW);
}

// What the saver window held, and whether any of it is still held.
struct Held {
    uint64_t bytes = 0;
    uint32_t blocks = 0, gdiObjects = 0, deviceContexts = 0;
    bool operator==(const Held&) const = default;
};

inline Held HeldNow() {
    return Held{platform::kernel::BytesInUse(), platform::kernel::BlocksInUse(), platform::gdi::ObjectsInUse(),
                platform::gdi::DeviceContextsInUse()};
}

inline std::ostream& operator<<(std::ostream& out, const Held& h) {
    return out << h.bytes << " bytes in " << h.blocks << " blocks, " << h.gdiObjects << " GDI objects, "
               << h.deviceContexts << " device contexts";
}

// The saver's own record of its memory after WM_DESTROY: every handle gone.
inline bool DisplayMemoryReleased() {
    return DisplayState.PaletteBlockHandle == 0 && DisplayState.PaletteBlock == nullptr &&
           DisplayState.FrameBufferHandle == 0 && DisplayState.FrameBuffer == nullptr &&
           DisplayState.BitmapInfoHandle == 0 && DisplayState.BitmapInfo == nullptr &&
           DisplayState.PaletteHandle == 0 && DisplayState.TimerArmed == 0;
}

// A sanitized build holds shadow memory and keeps freed memory in
// quarantine: its resident size says nothing of the saver's (LeakSanitizer
// has the last word on leaks there).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentSizeMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool residentSizeMeaningful = false;
#else
constexpr bool residentSizeMeaningful = true;
#endif
#else
constexpr bool residentSizeMeaningful = true;
#endif

// ----------------------------------------------------------------- files

inline std::filesystem::path WindowsDirectory() {
    char dir[512];
    UINT length = GetWindowsDirectory(dir, sizeof dir);
    return length > 0 && length < sizeof dir ? std::filesystem::path(dir) : std::filesystem::path();
}

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A Windows directory of the test's own, named by WINDIR while it lives.
class PrivateWindows {
public:
    explicit PrivateWindows(const std::string& name) {
        if (const char* old = std::getenv("WINDIR")) saved_ = old;
        dir_ = std::filesystem::temp_directory_path() /
               ("selvane-hardening-" + name + "-" + std::to_string(::getpid()));
        Remove();
        std::filesystem::create_directories(dir_);
        ::setenv("WINDIR", dir_.c_str(), 1);
    }
    ~PrivateWindows() {
        Remove();
        if (saved_)
            ::setenv("WINDIR", saved_->c_str(), 1);
        else
            ::unsetenv("WINDIR");
    }
    PrivateWindows(const PrivateWindows&) = delete;
    PrivateWindows& operator=(const PrivateWindows&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    // WINDIR names something else for the rest of this test.
    void point(const std::filesystem::path& windir) const { ::setenv("WINDIR", windir.c_str(), 1); }

private:
    void Remove() {
        std::error_code ec;
        // Read-only parts must be writable again before they can go.
        if (std::filesystem::exists(dir_, ec)) {
            for (auto& entry : std::filesystem::recursive_directory_iterator(dir_, ec))
                ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
            ::chmod(dir_.c_str(), 0755);
        }
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
    std::optional<std::string> saved_;
};

}  // namespace hardening
