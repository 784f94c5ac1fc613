// Reading and replacing profile files.
//
// Writers lock the directory that holds the file (flock on the directory
// itself, so no lock file is left beside the user's files) for the whole
// read-modify-write; readers take no lock, since the rename that publishes
// a new text is atomic. A writer killed half-way leaves only its temporary
// file behind, which the next writer, holding the lock, removes.
#include "kernel/profile_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform::kernel {

namespace {

constexpr const char* kTempMarker = ".new-";

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting whether the close succeeded.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Holds an exclusive flock until it goes out of scope (closing the
// descriptor releases it).
class DirectoryLock {
public:
    explicit DirectoryLock(int fd) : fd_(fd) {
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        locked_ = rc == 0;
    }
    ~DirectoryLock() {
        if (locked_) ::flock(fd_, LOCK_UN);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writable as Windows means it: the mode carries a write bit (the read-only
// attribute is clear) and this process may write. The mode test makes a
// read-only file read-only for root too.
bool Writable(const std::string& path, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// Creates a temporary file beside the profile, named so that RemoveLeftovers
// knows it. A new profile gets 0666 less the umask, as any new file does.
int CreateTemporary(const std::string& dir, const std::string& base, std::string& name) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static uint32_t counter = 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t seed = static_cast<uint64_t>(::getpid()) * 2654435761u ^ static_cast<uint64_t>(now.tv_nsec);
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t v = seed + 40503u * ++counter;
        std::string suffix;
        for (int i = 0; i < 6; ++i, v /= 36) suffix += kDigits[v % 36];
        name = dir + "/." + base + kTempMarker + suffix;
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void SplitPath(const std::string& path, std::string& dir, std::string& base) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        base = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
}

// Temporary files of writers that died before their rename. Only called with
// the directory's lock held, when no living writer has one open.
void RemoveLeftovers(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    const std::string prefix = "." + base + kTempMarker;
    while (dirent* e = ::readdir(d)) {
        const size_t len = std::strlen(e->d_name);
        if (len == prefix.size() + 6 && std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) {
            ::unlinkat(::dirfd(d), e->d_name, 0);
        }
    }
    ::closedir(d);
}

}  // namespace

std::optional<std::string> ReadProfileFile(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

bool UpdateProfileFile(const std::string& requested, const ProfileEdit& edit) {
    // Through a symbolic link the file it names is updated, not the link.
    std::string path = requested;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) return false;
        path = resolved;
    }

    std::string dir, base;
    SplitPath(path, dir, base);
    if (base.empty()) return false;

    FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.valid()) return false;
    struct stat dirSt {};
    if (::fstat(dirFd.get(), &dirSt) != 0 || !Writable(dir, dirSt)) return false;

    DirectoryLock lock(dirFd.get());
    if (!lock.locked()) return false;

    std::string text;
    std::optional<mode_t> mode;  // an existing file's, kept
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || !Writable(path, st)) return false;
        std::optional<std::string> old = ReadProfileFile(path);
        if (!old) return false;  // a file we cannot read, we cannot keep
        text = std::move(*old);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    if (!edit(text)) return true;

    RemoveLeftovers(dir, base);
    std::string temp;
    FileDescriptor out(CreateTemporary(dir, base, temp));
    if (!out.valid()) return false;
    bool ok = WriteAll(out.get(), text) && (!mode || ::fchmod(out.get(), *mode) == 0) && ::fsync(out.get()) == 0;
    ok = out.close() && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    ::fsync(dirFd.get());
    return true;
}

}  // namespace platform::kernel
