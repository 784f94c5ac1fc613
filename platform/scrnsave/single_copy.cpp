// The single-copy lock's place and name.
#include "scrnsave/single_copy.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform::scrnsave {

namespace {

// A lone "/" stays, so the root never becomes an empty path.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A directory that only this user may write in: not a link, not another
// user's, not writable by group or others. `make`: created 0700 if missing.
bool PrivateDirectory(const std::string& path, bool make, std::string& why) {
    // Anything already at the path gets past this step, even a file or a link; the checks below
    // decide whether it will do.
    if (make && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        why = path + " cannot be made (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st;
    // lstat describes a link itself; stat would follow it, and the link test below could never be
    // true.
    if (lstat(path.c_str(), &st) != 0) {
        why = path + " cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        why = path + " is a link";
    } else if (!S_ISDIR(st.st_mode)) {
        why = path + " is not a directory";
    } else if (st.st_uid != geteuid()) {
        why = path + " belongs to another user";
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        why = path + " is open to others' writes";
    } else {
        return true;
    }
    return false;
}

// FNV-1a, 64 bits: the same name for the same path in every build.
uint64_t PathHash(const std::string& path) {
    uint64_t hash = 0xcbf29ce484222325u;
    // Unsigned bytes keep the hash the same whether plain char is signed or not.
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::string CanonicalPath(const std::string& path) {
    struct FreeDeleter {
        void operator()(char* p) const { free(p); }
    };
    std::unique_ptr<char, FreeDeleter> resolved(realpath(path.c_str(), nullptr));
    // A path that cannot be resolved, such as a missing directory, keeps its spelling but for the
    // trailing slashes, so it still gives a name.
    return resolved ? std::string(resolved.get()) : WithoutTrailingSlashes(path);
}

}  // namespace

std::optional<std::string> LockDirectory(const char* runtimeDir, const std::string& fallbackRoot, std::string& why) {
    std::string runtimeWhy;
    if (runtimeDir == nullptr || runtimeDir[0] == '\0') {
        runtimeWhy = "XDG_RUNTIME_DIR is not set";
    } else if (runtimeDir[0] != '/') {
        runtimeWhy = "XDG_RUNTIME_DIR is not an absolute path";
    } else {
        // With a trailing slash, lstat would follow a link and the link test would miss it.
        const std::string base = WithoutTrailingSlashes(runtimeDir);
        const std::string dir = (base == "/" ? "" : base) + "/selvane";
        // The base is checked first and never created, so the folder is made only inside a base
        // that passed. Either failure leads on to the fallback.
        if (PrivateDirectory(base, false, runtimeWhy) && PrivateDirectory(dir, true, runtimeWhy)) return dir;
    }
    const std::string fallback = WithoutTrailingSlashes(fallbackRoot) + "/selvane-" + std::to_string(geteuid());
    std::string fallbackWhy;
    if (PrivateDirectory(fallback, true, fallbackWhy)) return fallback;
    // Set only when both places fail: a fallback that works leaves `why` untouched, even though
    // the run-time directory was refused.
    why = runtimeWhy + "; " + fallbackWhy;
    return std::nullopt;
}

std::string LockFileName(const std::string& windowsDirectory, RunKind kind) {
    // Sixteen hex digits, zero-padded, and the terminator.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(PathHash(CanonicalPath(windowsDirectory))));
    // The kind is part of the name, so a headless run and a screen run for one directory lock
    // different files.
    return std::string("scrnsave-") + hash + (kind == RunKind::headless ? "-headless" : "-screen") + ".lock";
}

const char* RunKindText(RunKind kind) { return kind == RunKind::headless ? "headless" : "on the real screen"; }

}  // namespace platform::scrnsave
