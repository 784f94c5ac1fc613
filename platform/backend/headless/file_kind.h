// What stands at a path, in the words an error message uses.
#pragma once

#include <sys/stat.h>

namespace platform {

// "a FIFO", "a directory", ... for a file that is not a regular one; null
// for a regular file.
inline const char* NotRegularFileKind(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "an unknown kind of file";
}

}  // namespace platform
