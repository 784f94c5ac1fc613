// selvane_rc FILE.rc FILE.def -o OUT.cpp
//
// Compiles a program's resource script and module definition into the C++
// source of its resources. Mistakes are reported as FILE:LINE: message, and
// the exit code is then 1; the output is replaced only by a complete file.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "rc_compiler.h"

namespace {

// An empty file gives an empty string, not nullopt. Inserting an empty buffer sets failbit on
// `text`, which is not tested here, so a module definition of zero bytes still reaches the
// compiler and gets its own message there.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// The text goes to a neighbouring file first and is then renamed over `path`. Being in the same
// directory, the temporary can replace the target in one step, and a failed write leaves the old
// output untouched.
bool WriteFile(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Errors of buffered output may show only once the buffer is written, so flush comes
        // before the test.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: selvane_rc FILE.rc FILE.def -o OUT.cpp\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string script, definition, output;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o") {
            // A second -o, or one with nothing after it, is a usage error.
            if (i + 1 >= argc || !output.empty()) return Usage();
            output = argv[++i];
        } else if (script.empty()) {
            script = arg;
        } else if (definition.empty()) {
            definition = arg;
        } else {
            return Usage();
        }
    }
    if (script.empty() || definition.empty() || output.empty()) return Usage();

    rc::CompileInput input;
    input.scriptPath = script;
    input.definitionPath = definition;
    std::optional<std::string> text = ReadFile(script);
    if (!text) {
        std::fprintf(stderr, "selvane_rc: cannot read %s\n", script.c_str());
        return 1;
    }
    input.scriptText = std::move(*text);
    text = ReadFile(definition);
    if (!text) {
        std::fprintf(stderr, "selvane_rc: cannot read %s\n", definition.c_str());
        return 1;
    }
    input.definitionText = std::move(*text);

    // ReadFile serves as the loader too, so headers and icons are read as the script was.
    rc::CompileResult result = rc::CompileResources(input, ReadFile);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    if (!WriteFile(output, result.source)) {
        std::fprintf(stderr, "selvane_rc: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
