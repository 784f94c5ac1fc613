// Runs the built saver as its own process, as a user or Windows would.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace saver_test {

struct SaverRun {
    int exitCode = -1;
    std::string out, err;
};

// A Windows directory of its own for one test.
class PrivateWindows {
public:
    explicit PrivateWindows(const std::string& name) {
        dir_ = std::filesystem::temp_directory_path() / ("selvane-" + name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~PrivateWindows() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }

private:
    std::filesystem::path dir_;
};

inline std::string SaverPath() { return std::string(SELVANE_BUILD_DIR) + "/selvane.scr"; }

// Runs selvane.scr with these arguments and WINDIR set to `windows`, on no
// screen but the headless one. A saver that does not end is killed after
// two minutes: its exit code is then 128 + SIGKILL, and its standard error
// says so.
inline SaverRun RunSaver(const std::vector<std::string>& args, const std::filesystem::path& windows) {
    std::vector<std::string> argv{SaverPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const test_support::RunResult r = test_support::RunProgram(
        argv,
        {.environment = {{"WINDIR", windows.string()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
         .timeout = std::chrono::minutes(2)});
    SaverRun run;
    run.exitCode = r.exitCode ? *r.exitCode : 128 + r.signal;
    run.out = r.out;
    run.err = r.err;
    if (r.timedOut) run.err += "\n(" + r.describe() + ")";
    return run;
}

}  // namespace saver_test
