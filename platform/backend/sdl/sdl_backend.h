// The real screen through SDL2.
#pragma once

#include <memory>
#include <string>

#include "backend/backend.h"
#include "platform.h"

namespace platform {

// Opens the display: full screen at the display's own size, or an ordinary
// window with --window. Null with a message for the user in `error` when
// there is no display to open.
std::unique_ptr<Backend> CreateSdlBackend(const StartOptions& options, std::string& error);

}  // namespace platform
