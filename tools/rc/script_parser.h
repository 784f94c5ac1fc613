// Reading a resource script: STRINGTABLE, ICON and DIALOG statements.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "resource_model.h"

namespace rc {

// Gives the bytes of a file that the script names (an icon), the path
// already joined to the script's directory; nothing when it cannot be read.
using FileLoader = std::function<std::optional<std::string>(const std::string& path)>;

// Throws CompileError, naming `file` and the line, on any mistake.
ResourceScript ParseScript(std::string_view text, const std::string& file, const FileLoader& load);

}  // namespace rc
