// Profile files on disk: whole-file reads, and updates that are crash-safe
// and serialised between processes.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform::kernel {

// The file's bytes; nothing when it does not exist, cannot be read or is no
// regular file (a FIFO, a device, a directory: reported once per file on
// the standard error).
std::optional<std::string> ReadProfileFile(const std::string& path);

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
