// Files by handle: _lopen, _lcreat, _lread, _lwrite and _lclose.
//
// A handle is the host's file descriptor. A handle that was written to is
// synced on _lclose, so that a program that closes a file without an error
// knows its data is on the disk, as the close of DOS promised.
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

namespace {

// The handles opened for writing, which _lclose syncs.
std::mutex writableLock;
std::set<int> writable;

// The descriptor as a handle, or HFILE_ERROR (closing it) when it is not a
// regular file or does not fit a handle.
HFILE AsHandle(int fd, bool forWriting) {
    if (fd < 0) return HFILE_ERROR;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || fd > INT16_MAX) {
        ::close(fd);
        return HFILE_ERROR;
    }
    if (forWriting) {
        std::lock_guard<std::mutex> hold(writableLock);
        writable.insert(fd);
    }
    return static_cast<HFILE>(fd);
}

}  // namespace

extern "C" {

HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite) {
    if (lpPathName == nullptr || lpPathName[0] == '\0') return HFILE_ERROR;
    int flags = O_RDONLY;
    switch (iReadWrite & 0x3) {
    case OF_WRITE: flags = O_WRONLY; break;
    case OF_READWRITE: flags = O_RDWR; break;
    case OF_READ: break;
    default: return HFILE_ERROR;
    }
    int fd;
    do fd = ::open(lpPathName, flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return AsHandle(fd, flags != O_RDONLY);
}

HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute) {
    if (lpPathName == nullptr || lpPathName[0] == '\0') return HFILE_ERROR;
    // A read-only file is made so, but the handle that made it can write it.
    const mode_t mode = (iAttribute & 1) != 0 ? 0444 : 0666;
    int fd;
    do fd = ::open(lpPathName, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return AsHandle(fd, true);
}

UINT WINAPI _lread(HFILE hFile, void FAR *lpBuffer, UINT uBytes) {
    if (hFile < 0 || (lpBuffer == nullptr && uBytes > 0)) return static_cast<UINT>(HFILE_ERROR);
    size_t done = 0;
    auto* bytes = static_cast<char*>(lpBuffer);
    while (done < uBytes) {
        const ssize_t n = ::read(hFile, bytes + done, uBytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? static_cast<UINT>(done) : static_cast<UINT>(HFILE_ERROR);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

UINT WINAPI _lwrite(HFILE hFile, const void FAR *lpBuffer, UINT uBytes) {
    if (hFile < 0 || (lpBuffer == nullptr && uBytes > 0)) return static_cast<UINT>(HFILE_ERROR);
    size_t done = 0;
    const auto* bytes = static_cast<const char*>(lpBuffer);
    while (done < uBytes) {
        const ssize_t n = ::write(hFile, bytes + done, uBytes - done);
        if (n < 0 && errno == EINTR) continue;
        // A full disk after some bytes went: the count says how many.
        if (n <= 0) return done > 0 ? static_cast<UINT>(done) : static_cast<UINT>(HFILE_ERROR);
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

HFILE WINAPI _lclose(HFILE hFile) {
    if (hFile < 0) return HFILE_ERROR;
    bool wasWritable;
    {
        std::lock_guard<std::mutex> hold(writableLock);
        wasWritable = writable.erase(hFile) > 0;
    }
    bool ok = true;
    // A device that cannot be synced (EINVAL) keeps nothing to write out;
    // any other failure means the data may not be on the disk.
    if (wasWritable && ::fsync(hFile) != 0 && errno != EINVAL) ok = false;
    if (::close(hFile) != 0 && errno != EINTR) ok = false;
    return ok ? 0 : HFILE_ERROR;
}

}  // extern "C"
