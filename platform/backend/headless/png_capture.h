// The screen captured as a PNG file: RGB, 8 bits per channel, through libpng.
#pragma once

#include <string>

#include "backend/screen.h"

namespace platform {

// Writes the colours the screen shows now. The file appears whole or not at
// all (it is written beside its place and renamed). False with a message for
// the user in `error` when it cannot be written.
bool WriteScreenPng(const Screen& screen, const std::string& path, std::string& error);

}  // namespace platform
