// The resource compiler: a resource script and a module definition in, the
// C++ source of the program's resources out. A pure function of its inputs
// (files that the script names come through the loader), which never ends
// the process, so that tests and a fuzzer can call it directly.
#pragma once

#include <string>

#include "resource_model.h"
#include "script_parser.h"

namespace rc {

struct CompileInput {
    std::string scriptPath;  // as it appears in messages; icons are found relative to it
    std::string scriptText;
    std::string definitionPath;
    std::string definitionText;
};

struct CompileResult {
    bool ok = false;
    std::string source;  // the generated C++ source, when ok
    std::string error;   // FILE:LINE: message, when not
    ResourceScript script;
    ModuleDefinition module;
};

CompileResult CompileResources(const CompileInput& input, const FileLoader& load);

}  // namespace rc
