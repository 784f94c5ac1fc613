// The screen captured as a PNG file: RGB, 8 bits per channel, through libpng.
#pragma once

#include <string>

#include "backend/screen.h"

namespace platform {

// Writes the colours the screen shows now. The file appears whole or not at
// all: it is written to a new file of a name no one can foresee beside its
// place, synced, and renamed over it. Only a regular file is replaced; a
// symbolic link at the place is replaced itself, never followed. A FIFO, a
// device or a directory there is refused and kept. False with a message for
// the user in `error` when it cannot be written.
bool WriteScreenPng(const Screen& screen, const std::string& path, std::string& error);

}  // namespace platform
