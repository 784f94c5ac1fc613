// The Windows directory as KERNEL's own code needs it: the profile service
// puts bare file names there.
#pragma once

#include <optional>
#include <string>

namespace platform::kernel {

// The Windows directory, created with its parents if it does not exist yet;
// nothing when it cannot be had. Never ends in '/' (unless it is "/").
std::optional<std::string> WindowsDirectory();

// The file a profile call means: a bare name (no '/') is that file in the
// Windows directory, anything else is taken as a path. Nothing for an empty
// name or when the Windows directory cannot be had.
std::optional<std::string> ProfileFilePath(const char* fileName);

}  // namespace platform::kernel
