// Profile files on disk: whole-file reads, and updates that are crash-safe
// and serialised between processes.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace platform::kernel {

// One version of a file's text as it was read: the file's identity, size and
// times. Any change to the text, made in place or by putting another file in
// its place, changes the size or a time (the change time, which no program
// can set back), unless it falls in the same tick of the file system's clock
// as the read: only a stamp whose times were settled when it was read, some
// seconds in the past, vouches for the text.
struct ProfileFileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool settled = false;
};

// A file's bytes (text), and the stamp they were read at; no text when the
// file does not exist, cannot be read or is no regular file (a file that
// is there but cannot be read, with the reason, and a FIFO, a device, a
// directory: reported once per file on the standard error).
// Given the stamp of an earlier read, the file is read again only when it
// may have changed since: unchanged, and no text, when it is still at that
// stamp and the stamp is settled.
struct ProfileFileRead {
    bool unchanged = false;
    std::optional<std::string> text;
    std::optional<ProfileFileStamp> stamp;
};
ProfileFileRead ReadProfileFile(const std::string& path, const std::optional<ProfileFileStamp>& known = std::nullopt);

// Whether UpdateProfileFile could replace the file now: its directory may be
// written, and the file is a regular file this process may write, or does
// not exist yet.
bool CanUpdateProfileFile(const std::string& path);

// Applies `edit` to the file's current text (empty when the file does not
// exist yet) while holding the directory's lock, and when it reports a
// change puts the new text in place: a temporary file in the same directory,
// flushed to the disk, renamed over the old one. The file therefore always
// holds the old text or the new, and two processes updating it at once
// each see the other's change. The new file keeps the old one's owner,
// group and mode. False, with the old file untouched, when the update cannot
// be made.
using ProfileEdit = std::function<bool(std::string& text)>;
bool UpdateProfileFile(const std::string& path, const ProfileEdit& edit);

}  // namespace platform::kernel
