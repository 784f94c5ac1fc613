// Reading and replacing profile files.
//
// Writers lock the directory that holds the file (flock on the directory
// itself, so no lock file is left beside the user's files) for the whole
// read-modify-write; readers take no lock, since the rename that publishes
// a new text is atomic. A writer killed half-way leaves only its temporary
// file behind, which the next writer, holding the lock, removes.
//
// Only a regular file is a profile. Every open is made without waiting (a
// FIFO would hold the open until a writer came) and checked before a byte
// is read, so that a FIFO, a device or a directory in the file's place is
// refused at once: nothing is read from it and nothing written to it.
#include "kernel/profile_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

namespace platform::kernel {

namespace {

constexpr const char* kTempMarker = ".new-";

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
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
    timespec now{};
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

const char* KindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Files already reported as refused: each is named once per process. At
// namespace scope, so that it outlives a flush made as the process exits.
std::set<std::string> refusedFiles;

void ReportRefused(const std::string& path, mode_t mode) {
    if (!refusedFiles.insert(path).second) return;
    std::fprintf(stderr, "profile: %s is %s, not a regular file; it is neither read nor written\n", path.c_str(),
                 KindOfFile(mode));
    std::fflush(stderr);
}

// A file that is there but that this process may not open or read (no
// permission, a loop of links, a fault of the disk), named once per process
// with the reason.
void ReportUnreadable(const std::string& path, int error) {
    if (!refusedFiles.insert(path).second) return;
    std::fprintf(stderr, "profile: %s cannot be read (%s); it is neither read nor written\n", path.c_str(),
                 std::strerror(error));
    std::fflush(stderr);
}

// Opens a profile file to read it, without waiting, and checks that it is a
// regular file; `st` is then its status. An invalid descriptor when the file
// cannot be opened (errno tells why; reported unless the file does not
// exist) or is no regular file (errno is EINVAL, and it has been reported).
FileDescriptor OpenProfile(const std::string& path, int extraFlags, struct stat& st) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags));
    if (!fd.valid()) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR) ReportUnreadable(path, error);
        errno = error;
        return fd;
    }
    if (::fstat(fd.get(), &st) != 0) return FileDescriptor();
    if (!S_ISREG(st.st_mode)) {
        ReportRefused(path, st.st_mode);
        errno = EINVAL;
        return FileDescriptor();
    }
    return fd;
}

std::optional<std::string> ReadAll(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// The file that an update of `requested` replaces, split into its directory
// and name. Through a symbolic link the file it names is updated, not the
// link; nothing for a link that leads nowhere.
struct Target {
    std::string path, dir, base;
};

std::optional<Target> TargetOf(const std::string& requested) {
    Target t;
    t.path = requested;
    struct stat lst {};
    if (::lstat(t.path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(t.path.c_str(), resolved) == nullptr) return std::nullopt;
        t.path = resolved;
    }
    SplitPath(t.path, t.dir, t.base);
    if (t.base.empty()) return std::nullopt;
    return t;
}

// The directory, open, when this process may create and rename files in it.
FileDescriptor OpenWritableDirectory(const std::string& dir) {
    FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !Writable(dir, st)) return FileDescriptor();
    return fd;
}

// The file as it stands, checked for an update: its text and status, or, when
// it does not exist, an empty text and no status. Nothing when it is there
// but cannot be read or written. The resolved path is opened without
// following a link, so that a link put in its place meanwhile is refused.
struct Existing {
    std::string text;
    std::optional<struct stat> status;
};

std::optional<Existing> ExistingFile(const std::string& path, bool readText) {
    struct stat st {};
    FileDescriptor fd = OpenProfile(path, O_NOFOLLOW, st);
    if (!fd.valid()) {
        if (errno == ENOENT) return Existing{};
        return std::nullopt;
    }
    if (!Writable(path, st)) return std::nullopt;
    Existing existing;
    existing.status = st;
    if (readText) {
        std::optional<std::string> text = ReadAll(fd.get());
        if (!text) return std::nullopt;  // a file we cannot read, we cannot keep
        existing.text = std::move(*text);
    }
    return existing;
}

// Gives the new file the old one's owner, group and mode. The owner first:
// a change of owner clears the set-id bits, which the mode then puts back.
// Only root can give a file away; anyone else keeps at least the group
// where they may, and the file becomes theirs, as a file they write anew
// would.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0 &&
        now.st_gid != old.st_gid) {
        // Where even that is refused, the file is the writer's alone.
        [[maybe_unused]] const bool groupKept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Whether a file time lies far enough before `now` that a change made from
// now on gets a later one: past the coarsest tick of the clocks that file
// systems keep (two seconds), and past the lag of the kernel's coarse clock.
bool Before(const timespec& time, const timespec& now) {
    constexpr time_t kSettleSeconds = 3;
    return time.tv_sec < now.tv_sec - kSettleSeconds;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameStamp(const ProfileFileStamp& a, const ProfileFileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified) &&
           SameTime(a.changed, b.changed);
}

}  // namespace

ProfileFileRead ReadProfileFile(const std::string& path, const std::optional<ProfileFileStamp>& known) {
    ProfileFileRead read;
    struct stat st {};
    FileDescriptor fd = OpenProfile(path, 0, st);
    if (!fd.valid()) return read;
    // The status is taken before the text is read: a change made in between
    // is then seen by the next read, as a stamp that differs.
    ProfileFileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    stamp.settled = Before(stamp.modified, now) && Before(stamp.changed, now);
    if (known && known->settled && SameStamp(*known, stamp)) {
        read.unchanged = true;
        return read;
    }
    read.text = ReadAll(fd.get());
    if (read.text)
        read.stamp = stamp;
    else
        ReportUnreadable(path, errno);
    return read;
}

bool CanUpdateProfileFile(const std::string& requested) {
    std::optional<Target> target = TargetOf(requested);
    return target && OpenWritableDirectory(target->dir).valid() && ExistingFile(target->path, false);
}

bool UpdateProfileFile(const std::string& requested, const ProfileEdit& edit) {
    std::optional<Target> target = TargetOf(requested);
    if (!target) return false;
    FileDescriptor dirFd = OpenWritableDirectory(target->dir);
    if (!dirFd.valid()) return false;

    DirectoryLock lock(dirFd.get());
    if (!lock.locked()) return false;
    RemoveLeftovers(target->dir, target->base);

    std::optional<Existing> existing = ExistingFile(target->path, true);
    if (!existing) return false;
    std::string text = std::move(existing->text);
    if (!edit(text)) return true;

    std::string temp;
    FileDescriptor out(CreateTemporary(target->dir, target->base, temp));
    if (!out.valid()) return false;
    bool ok = WriteAll(out.get(), text) && (!existing->status || KeepOwnerAndMode(out.get(), *existing->status)) &&
              ::fsync(out.get()) == 0;
    ok = out.close() && ok;
    ok = ok && ::rename(temp.c_str(), target->path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    ::fsync(dirFd.get());
    return true;
}

}  // namespace platform::kernel
