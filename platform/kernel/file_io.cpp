// Files: their attributes, files by handle (CreateFile and its kin),
// renaming, deleting and finding them.
//
// A file handle holds the host's descriptor, a search handle an open
// directory, both in one table of 16-bit handles. Opens never wait: a file
// is opened with O_NONBLOCK, which is cleared once it is open. The share
// mode that keeps a file to one handle is a flock(2) lock, so that it holds
// between processes and goes with the process that held it.
#include <windows.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

BOOL Fail(DWORD error) {
    lastError = error;
    return FALSE;
}

HANDLE FailHandle(DWORD error) {
    lastError = error;
    return INVALID_HANDLE_VALUE;
}

// The code a failure of the host's call with `e` has; `otherwise` for one
// that has none of its own.
DWORD ErrorFrom(int e, DWORD otherwise) {
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENXIO: return ERROR_PIPE_NOT_CONNECTED;
    default: return otherwise;
    }
}

DWORD AttributesOf(const struct stat& st) {
    DWORD attributes = 0;
    // Read-only as the owner sees it from the mode, so that it holds for
    // every user alike (root can write anything).
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

struct OpenFile {
    int fd;
};
struct Search {
    DIR* directory;
    std::string pattern;
};

std::mutex handlesLock;
std::map<HANDLE, std::variant<OpenFile, Search>> handles;
HANDLE lastHandle = 0;

// A new handle for the object; 0 when every handle is taken.
HANDLE AddHandle(std::variant<OpenFile, Search> object) {
    std::lock_guard<std::mutex> hold(handlesLock);
    for (unsigned tries = 0; tries < 0xFFFEu; ++tries) {
        lastHandle = static_cast<HANDLE>(lastHandle % 0xFFFEu + 1);  // 1 to 0xFFFE
        if (handles.emplace(lastHandle, object).second) return lastHandle;
    }
    return 0;
}

std::optional<int> Descriptor(HANDLE h) {
    std::lock_guard<std::mutex> hold(handlesLock);
    auto it = handles.find(h);
    if (it == handles.end() || !std::holds_alternative<OpenFile>(it->second)) return std::nullopt;
    return std::get<OpenFile>(it->second).fd;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Takes the share mode's lock on the file: false (sharing violation) when
// another handle's lock is in the way. A file system without locks keeps
// no sharing.
bool TakeShareLock(int fd, bool alone) {
    int r;
    do r = ::flock(fd, (alone ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r == 0 || errno != EWOULDBLOCK;
}

// The new descriptor's right to run, from the template's: for each of
// owner, group and others that may read the new file and may run the
// template.
bool TakeRunBits(int fd, int templateFd) {
    struct stat made {};
    struct stat model {};
    if (::fstat(fd, &made) != 0 || ::fstat(templateFd, &model) != 0) return false;
    mode_t run = 0;
    if ((made.st_mode & S_IRUSR) && (model.st_mode & S_IXUSR)) run |= S_IXUSR;
    if ((made.st_mode & S_IRGRP) && (model.st_mode & S_IXGRP)) run |= S_IXGRP;
    if ((made.st_mode & S_IROTH) && (model.st_mode & S_IXOTH)) run |= S_IXOTH;
    return run == 0 || ::fchmod(fd, (made.st_mode & 07777) | run) == 0;
}

// Opens what is there, for the access in `flags`; -1 with lastError set.
int OpenExisting(const char* name, int flags, bool alone) {
    int fd;
    do fd = ::open(name, flags | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lastError = ErrorFrom(errno, ERROR_GEN_FAILURE);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        lastError = ERROR_ACCESS_DENIED;
        return -1;
    }
    if (!TakeShareLock(fd, alone)) {
        ::close(fd);
        lastError = ERROR_SHARING_VIOLATION;
        return -1;
    }
    return fd;
}

// Makes a new file of the name and opens it; -1 with lastError set.
int CreateNew(const char* name, int flags, mode_t mode, bool alone) {
    using namespace std::chrono_literals;
    // Another process may open the new file before it is held (one that
    // looks for files left behind, say), hold it for a moment and remove
    // it: the lock is waited for, and a file taken away is made again.
    for (int made = 0; made < 100; ++made) {
        int fd;
        do fd = ::open(name, flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            lastError = ErrorFrom(errno, ERROR_GEN_FAILURE);
            return -1;
        }
        bool held = TakeShareLock(fd, alone);
        for (int wait = 0; !held && wait < 1000; ++wait) {
            std::this_thread::sleep_for(1ms);
            held = TakeShareLock(fd, alone);
        }
        if (!held) {
            ::close(fd);
            lastError = ERROR_SHARING_VIOLATION;
            return -1;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(name, &named) == 0 && SameFile(opened, named)) return fd;
        ::close(fd);
    }
    lastError = ERROR_SHARING_VIOLATION;
    return -1;
}

// The directory a path's last name is in, to be opened.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a directory's names out to the disk. A directory that cannot be
// synced (EINVAL) keeps nothing to write out.
bool SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

// Whether a name matches a pattern of * and ?, ignoring case.
bool Matches(const char* pattern, const char* name) {
    const char* star = nullptr;  // the last * seen, and where its match ends
    const char* after = nullptr;
    for (;;) {
        if (*pattern == '*') {
            star = pattern++;
            after = name;
        } else if (*name == '\0') {
            while (*pattern == '*') ++pattern;
            return *pattern == '\0';
        } else if (*pattern == '?' || (*pattern != '\0' && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                                               std::tolower(static_cast<unsigned char>(*name)))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++after;
        } else {
            return false;
        }
    }
}

void PutTime(FILETIME& time, const struct timespec& t) {
    // From 1970 to 100 ns steps from 1601.
    constexpr uint64_t secondsFrom1601To1970 = 11644473600u;
    const uint64_t steps = (static_cast<uint64_t>(t.tv_sec) + secondsFrom1601To1970) * 10000000u +
                           static_cast<uint64_t>(t.tv_nsec) / 100u;
    time.dwLowDateTime = static_cast<DWORD>(steps);
    time.dwHighDateTime = static_cast<DWORD>(steps >> 32);
}

// The search's next matching name, into `data`.
bool NextMatch(Search& search, LPWIN32_FIND_DATA data) {
    while (const dirent* entry = ::readdir(search.directory)) {
        const size_t length = std::strlen(entry->d_name);
        if (length >= sizeof data->cFileName || !Matches(search.pattern.c_str(), entry->d_name)) continue;
        struct stat st {};
        const int dirFd = ::dirfd(search.directory);
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since
        const bool link = S_ISLNK(st.st_mode);
        if (link) {
            struct stat target {};
            if (::fstatat(dirFd, entry->d_name, &target, 0) == 0) st = target;
        }
        std::memset(data, 0, sizeof *data);
        data->dwFileAttributes = AttributesOf(st);
        if (link)
            data->dwFileAttributes = (data->dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL)) |
                                     FILE_ATTRIBUTE_REPARSE_POINT;
        PutTime(data->ftCreationTime, st.st_mtim);
        PutTime(data->ftLastAccessTime, st.st_atim);
        PutTime(data->ftLastWriteTime, st.st_mtim);
        const uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
        std::memcpy(data->cFileName, entry->d_name, length + 1);
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

DWORD WINAPI GetLastError(void) { return lastError; }

DWORD WINAPI GetFileAttributes(LPCSTR lpFileName) {
    if (lpFileName == nullptr || lpFileName[0] == '\0') return INVALID_FILE_ATTRIBUTES;
    struct stat st {};
    if (::stat(lpFileName, &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(st);
}

HANDLE WINAPI CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                         LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                         DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    (void)lpSecurityAttributes;
    if (lpFileName == nullptr || lpFileName[0] == '\0') return FailHandle(ERROR_PATH_NOT_FOUND);
    int flags;
    switch (dwDesiredAccess) {
    case GENERIC_READ: flags = O_RDONLY; break;
    case GENERIC_WRITE: flags = O_WRONLY; break;
    case GENERIC_READ | GENERIC_WRITE: flags = O_RDWR; break;
    default: return FailHandle(ERROR_INVALID_PARAMETER);
    }
    if ((dwShareMode & ~static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) != 0)
        return FailHandle(ERROR_INVALID_PARAMETER);
    const bool alone = (dwShareMode & FILE_SHARE_READ) == 0;

    int fd;
    if (dwCreationDisposition == OPEN_EXISTING) {
        fd = OpenExisting(lpFileName, flags, alone);
    } else if (dwCreationDisposition == CREATE_NEW) {
        std::optional<int> model;
        if (hTemplateFile != 0 && !(model = Descriptor(hTemplateFile))) return FailHandle(ERROR_INVALID_HANDLE);
        const mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
        fd = CreateNew(lpFileName, flags, mode, alone);
        if (fd >= 0 && model && !TakeRunBits(fd, *model)) {
            const DWORD error = ErrorFrom(errno, ERROR_ACCESS_DENIED);
            ::unlink(lpFileName);  // the name leads to this new file, which holds nothing yet
            ::close(fd);
            return FailHandle(error);
        }
    } else {
        return FailHandle(ERROR_INVALID_PARAMETER);
    }
    if (fd < 0) return INVALID_HANDLE_VALUE;

    // Open: from now on reads and writes wait as they do on any file.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    const HANDLE h = AddHandle(OpenFile{fd});
    if (h == 0) {
        if (dwCreationDisposition == CREATE_NEW) ::unlink(lpFileName);
        ::close(fd);
        return FailHandle(ERROR_GEN_FAILURE);
    }
    lastError = ERROR_SUCCESS;
    return h;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
    if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const std::optional<int> fd = Descriptor(hFile);
    if (!fd) return Fail(ERROR_INVALID_HANDLE);
    auto* bytes = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToRead) {
        const ssize_t n = ::read(*fd, bytes + done, nNumberOfBytesToRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
            return Fail(ErrorFrom(errno, ERROR_READ_FAULT));
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
    if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    const std::optional<int> fd = Descriptor(hFile);
    if (!fd) return Fail(ERROR_INVALID_HANDLE);
    const auto* bytes = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        const ssize_t n = ::write(*fd, bytes + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk after some bytes went: the count says how many.
            if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
            return Fail(n == 0 ? ERROR_DISK_FULL : ErrorFrom(errno, ERROR_WRITE_FAULT));
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    const std::optional<int> fd = Descriptor(hFile);
    if (!fd) return Fail(ERROR_INVALID_HANDLE);
    // A device or FIFO that cannot be synced (EINVAL) keeps nothing to
    // write out.
    if (::fsync(*fd) != 0 && errno != EINVAL) return Fail(ErrorFrom(errno, ERROR_WRITE_FAULT));
    return TRUE;
}

DWORD WINAPI GetFileType(HANDLE hFile) {
    const std::optional<int> fd = Descriptor(hFile);
    struct stat st {};
    if (!fd || ::fstat(*fd, &st) != 0) {
        lastError = ERROR_INVALID_HANDLE;
        return FILE_TYPE_UNKNOWN;
    }
    if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    int fd;
    {
        std::lock_guard<std::mutex> hold(handlesLock);
        auto it = handles.find(hObject);
        // A search is ended by FindClose.
        if (it == handles.end() || !std::holds_alternative<OpenFile>(it->second)) return Fail(ERROR_INVALID_HANDLE);
        fd = std::get<OpenFile>(it->second).fd;
        handles.erase(it);
    }
    ::close(fd);
    return TRUE;
}

BOOL WINAPI DeleteFile(LPCSTR lpFileName) {
    if (lpFileName == nullptr || lpFileName[0] == '\0') return Fail(ERROR_PATH_NOT_FOUND);
    if (::unlink(lpFileName) != 0) return Fail(ErrorFrom(errno, ERROR_ACCESS_DENIED));
    return TRUE;
}

BOOL WINAPI MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (lpExistingFileName == nullptr || lpExistingFileName[0] == '\0' || lpNewFileName == nullptr ||
        lpNewFileName[0] == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    if ((dwFlags & ~static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    struct stat standing {};
    if (::lstat(lpNewFileName, &standing) == 0 && S_ISDIR(standing.st_mode))
        return Fail(ERROR_ACCESS_DENIED);  // never replaced
    if (dwFlags & MOVEFILE_REPLACE_EXISTING) {
        // rename(2) replaces in one step: the new name always leads to a file.
        if (::rename(lpExistingFileName, lpNewFileName) != 0) return Fail(ErrorFrom(errno, ERROR_ACCESS_DENIED));
    } else {
        // A second name, which only a free name takes, then the first goes.
        if (::link(lpExistingFileName, lpNewFileName) != 0)
            return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFrom(errno, ERROR_ACCESS_DENIED));
        ::unlink(lpExistingFileName);
    }
    if (dwFlags & MOVEFILE_WRITE_THROUGH) {
        // The new name's directory, and the old name's when it is another.
        const std::string to = DirectoryOf(lpNewFileName), from = DirectoryOf(lpExistingFileName);
        if (!SyncDirectory(to) || (from != to && !SyncDirectory(from)))
            return Fail(ErrorFrom(errno, ERROR_WRITE_FAULT));
    }
    return TRUE;
}

HANDLE WINAPI FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData) {
    if (lpFileName == nullptr || lpFindFileData == nullptr) return FailHandle(ERROR_INVALID_PARAMETER);
    const std::string path = lpFileName;
    const size_t slash = path.rfind('/');
    const std::string directory = DirectoryOf(path);
    std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    if (pattern.empty() || directory.find_first_of("*?") != std::string::npos) return FailHandle(ERROR_PATH_NOT_FOUND);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return FailHandle(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    Search search{dir, std::move(pattern)};
    if (!NextMatch(search, lpFindFileData)) {
        ::closedir(dir);
        return FailHandle(ERROR_FILE_NOT_FOUND);
    }
    const HANDLE h = AddHandle(std::move(search));
    if (h == 0) {
        ::closedir(dir);
        return FailHandle(ERROR_GEN_FAILURE);
    }
    return h;
}

BOOL WINAPI FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData) {
    if (lpFindFileData == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> hold(handlesLock);
    auto it = handles.find(hFindFile);
    if (it == handles.end() || !std::holds_alternative<Search>(it->second)) return Fail(ERROR_INVALID_HANDLE);
    if (!NextMatch(std::get<Search>(it->second), lpFindFileData)) return Fail(ERROR_NO_MORE_FILES);
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
    DIR* dir;
    {
        std::lock_guard<std::mutex> hold(handlesLock);
        auto it = handles.find(hFindFile);
        if (it == handles.end() || !std::holds_alternative<Search>(it->second)) return Fail(ERROR_INVALID_HANDLE);
        dir = std::get<Search>(it->second).directory;
        handles.erase(it);
    }
    ::closedir(dir);
    return TRUE;
}

}  // extern "C"
