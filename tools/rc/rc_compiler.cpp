/*
 * Runs the whole compilation: it parses the module definition, then the script, and hands both to
 * the source writer. A mistake in either input becomes the result's error text instead of leaving
 * as an exception.
 */
#include "rc_compiler.h"

#include <exception>

#include "module_definition.h"
#include "source_writer.h"

namespace rc {

namespace {

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CompileResult CompileResources(const CompileInput& input, const FileLoader& load) {
    CompileResult result;
    try {
        result.module = ParseModuleDefinition(input.definitionText, input.definitionPath);
        result.script = ParseScript(input.scriptText, input.scriptPath, load);
        result.source = WriteResourceSource(result.script, result.module,
                                            BaseName(input.scriptPath) + " and " + BaseName(input.definitionPath));
        result.ok = true;
    } catch (const CompileError& e) {
        result.error = e.text();
    } catch (const std::exception& e) {
        // Other exceptions, such as memory running out, carry no line, so 0 stands in its place.
        result.error = input.scriptPath + ":0: " + e.what();
    }
    return result;
}

}  // namespace rc
