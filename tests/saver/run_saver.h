// Runs the built saver as its own process, as a user or Windows would.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs selvane.scr with these arguments and WINDIR set to `windows`.
inline SaverRun RunSaver(const std::vector<std::string>& args, const std::filesystem::path& windows) {
    std::filesystem::path out = windows / ".stdout", err = windows / ".stderr";
    pid_t pid = fork();
    if (pid == 0) {
        setenv("WINDIR", windows.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
            _exit(127);
        std::vector<char*> argv;
        std::string program = SaverPath();
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (auto& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    SaverRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

}  // namespace saver_test
