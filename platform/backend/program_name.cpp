/*
 * Keeps the program's name in one static string, made at first use, which NameProgram sets and
 * ProgramName reads; a later NameProgram call can invalidate a pointer that ProgramName returned
 * before.
 */
#include "backend/program_name.h"

#include <errno.h>  // program_invocation_short_name

#include <cstring>

namespace platform {

namespace {

std::string& Given() {
    static std::string name;
    return name;
}

}  // namespace

const char* ProgramName() {
    if (!Given().empty()) return Given().c_str();
    return program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name : "program";
}

void NameProgram(const char* argv0) {
    const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    Given() = slash ? slash + 1 : argv0 ? argv0 : "";
}

}  // namespace platform
