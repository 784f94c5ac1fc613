// Writing the C++ source that holds a program's resources.
#pragma once

#include <string>
#include <string_view>

#include "resource_model.h"

namespace rc {

// The source defines `ProgramResources` (kernel/resources.h); `origin` names
// the inputs in its heading comment.
std::string WriteResourceSource(const ResourceScript& script, const ModuleDefinition& module, std::string_view origin);

// A C++ string literal, quotes included, that holds exactly `text`: every
// byte outside printable ASCII, and the quote, backslash and question mark,
// is written as a three-digit octal escape, which no following character
// can extend.
std::string CppStringLiteral(std::string_view text);

}  // namespace rc
