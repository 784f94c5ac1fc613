// Reading a module definition (.def): the module's NAME and DESCRIPTION.
#pragma once

#include <string>
#include <string_view>

#include "resource_model.h"

namespace rc {

// Throws CompileError, naming `file` and the line, on any mistake.
ModuleDefinition ParseModuleDefinition(std::string_view text, const std::string& file);

}  // namespace rc
