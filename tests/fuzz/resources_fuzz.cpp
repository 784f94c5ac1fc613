// The resource compiler over any text: no crash, no hang, no overrun. A
// script it refuses gets a message that names the file and a line of it.
//
// The input is the resource script; after a NUL byte comes the module
// definition (the saver's own when there is none), after a second NUL the
// text of every header that the script includes in quotes (none can be read
// when there is none), and after a third the bytes of every icon file that
// the script names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "rc_compiler.h"

namespace {

const char savedDefinition[] =
    "NAME SELVANE\n"
    "DESCRIPTION 'SCRNSAVE :Selvane'\n"
    "EXETYPE WINDOWS\n"
    "EXPORTS\n"
    "    SCREENSAVERPROC @1\n";

// A well-formed icon file: one 16 x 16 image of 48 bytes.
std::string SmallIcon() {
    std::string icon = {0, 0, 1, 0, 1, 0};
    std::string entry = {16, 16, 0, 0, 1, 0, 8, 0, 48, 0, 0, 0, 22, 0, 0, 0};
    icon += entry;
    icon += std::string(48, '\x7f');
    return icon;
}

std::string_view TakePart(std::string_view& rest, bool& found) {
    size_t nul = rest.find('\0');
    found = nul != std::string_view::npos;
    std::string_view part = rest.substr(0, nul);
    rest = found ? rest.substr(nul + 1) : std::string_view();
    return part;
}

// "FILE:LINE: message" with one of the files read and a line from 1 on. A
// file's name may begin with another's and a colon ("a.rc" and "a.rc:1.h"),
// so every file read is tried, not only the first whose name fits.
bool NamesFileAndLine(const std::string& error, const std::set<std::string>& files) {
    for (const std::string& file : files) {
        const std::string prefix = file + ":";
        if (error.compare(0, prefix.size(), prefix) != 0) continue;
        size_t at = prefix.size(), digits = 0;
        long line = 0;
        while (at < error.size() && error[at] >= '0' && error[at] <= '9' && digits < 9) {
            line = line * 10 + (error[at++] - '0');
            ++digits;
        }
        if (digits > 0 && line >= 1 && error.compare(at, 2, ": ") == 0 && error.size() > at + 2) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    bool haveDefinition = false, haveHeader = false, haveIcon = false;
    rc::CompileInput input;
    input.scriptPath = "fuzz/selvane.rc";
    input.scriptText = std::string(TakePart(rest, haveDefinition));
    input.definitionPath = "fuzz/selvane.def";
    input.definitionText = haveDefinition ? std::string(TakePart(rest, haveHeader)) : std::string(savedDefinition);
    std::optional<std::string> header;
    if (haveHeader) header = std::string(TakePart(rest, haveIcon));
    const std::string icon = haveIcon ? std::string(rest) : SmallIcon();

    // Icons and headers are read relative to the file that names them; any
    // other file cannot be read. A message may name any file that was read.
    std::set<std::string> files = {input.scriptPath, input.definitionPath};
    auto load = [&](const std::string& path) -> std::optional<std::string> {
        auto endsWith = [&](const char* end) {
            const std::string_view e(end);
            return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
        };
        std::optional<std::string> text;
        if (endsWith(".ico")) text = icon;
        if (endsWith(".h")) text = header;
        if (text) files.insert(path);
        return text;
    };

    rc::CompileResult result = rc::CompileResources(input, load);
    if (result.ok) {
        if (result.source.empty() || !result.error.empty()) abort();
    } else if (!NamesFileAndLine(result.error, files)) {
        // An error at line 0 is a failure the compiler did not foresee.
        std::fprintf(stderr, "unexpected message: %s\n", result.error.c_str());
        abort();
    }
    return 0;
}
