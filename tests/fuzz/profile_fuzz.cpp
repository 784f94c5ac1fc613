// The profile service over any file: read, write, read again, through the
// public calls only. The written key reads back as its value trimmed, every
// other key keeps its value, and every line that the edit did not touch
// stays as it was; no read ever writes past the caller's buffer. The file is
// kept in memory (the service's hook for tests), so that a run reaches
// millions of inputs; that the disk gets the same text is the kernel
// tests' part.
//
// The input is four lines and then the file:
//   OP SIZE     OP: w writes the value, k deletes the key, s the section;
//               SIZE: the reader's buffer, 1 to 1024 bytes (256 if absent)
//   SECTION
//   KEY
//   VALUE
//   ...         the profile file's bytes, whatever they are
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/kernel_controls.h"
#include "kernel/profile_controls.h"

namespace {

constexpr char fileName[] = "fuzz.ini";
// Room for anything a read of the input can answer; one buffer for every
// read, since a fresh one each time would cost more than the read.
std::vector<char>& BigBuffer() {
    static std::vector<char> buffer(1 << 16);
    return buffer;
}

std::map<std::string, std::string>& Files() {
    static std::map<std::string, std::string>* files = [] {
        auto* made = new std::map<std::string, std::string>;
        platform::kernel::UseMemoryProfiles(made);
        return made;
    }();
    return *files;
}

// The file as another process would find it now.
std::string FileNow() {
    platform::kernel::FlushProfiles();
    auto it = Files().find(fileName);
    return it != Files().end() ? it->second : std::string();
}

std::string_view TakeLine(std::string_view& rest) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    return line;
}

// Names and texts reach the service as C strings.
std::string CString(std::string_view s) { return std::string(s.substr(0, s.find('\0'))); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trimmed(std::string s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string> SplitList(const std::vector<char>& buffer) {
    std::vector<std::string> names;
    for (size_t i = 0; i < buffer.size() && buffer[i] != '\0';) {
        std::string name(&buffer[i]);
        i += name.size() + 1;
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> List(const char* section) {
    std::vector<char>& buffer = BigBuffer();
    GetPrivateProfileString(section, nullptr, "", buffer.data(), static_cast<int>(buffer.size()), fileName);
    return SplitList(buffer);
}

std::string Read(const std::string& section, const std::string& key, const char* fallback = "") {
    std::vector<char>& buffer = BigBuffer();
    GetPrivateProfileString(section.c_str(), key.c_str(), fallback, buffer.data(), static_cast<int>(buffer.size()),
                            fileName);
    return std::string(buffer.data());
}

// Every section, key and value the calls can reach, in a map keyed by the
// names as listed.
using Values = std::map<std::pair<std::string, std::string>, std::string>;

Values Everything() {
    Values values;
    for (const std::string& section : List(nullptr))
        for (const std::string& key : List(section.c_str())) values[{section, key}] = Read(section, key);
    return values;
}

// A line ends at "\r\n", "\n" or a lone "\r", as the service reads it.
size_t LineEnd(std::string_view text, size_t at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return 2;
    return text[at] == '\r' || text[at] == '\n' ? 1 : 0;
}

size_t LineEnds(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (size_t eol = LineEnd(text, i)) {
            ++n;
            i += eol - 1;
        }
    }
    return n;
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool HasMark(std::string_view text) { return text.substr(0, byteOrderMark.size()) == byteOrderMark; }

std::string_view WithoutMark(std::string_view text) { return HasMark(text) ? text.substr(byteOrderMark.size()) : text; }

// The lines of a text, without their endings.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (size_t eol = LineEnd(text, i)) {
            lines.push_back(text.substr(begin, i - begin));
            i += eol - 1;
            begin = i + 1;
        }
    }
    if (begin < text.size()) lines.push_back(text.substr(begin));
    return lines;
}

// A read into a buffer of exactly `size` bytes: the sanitizer sees any byte
// written past it. The result is the length, terminated inside the buffer.
void CheckSmallRead(const std::string& section, const std::string& key, int size) {
    char* buffer = new char[static_cast<size_t>(size)];
    int n = GetPrivateProfileString(section.c_str(), key.c_str(), "a default", buffer, size, fileName);
    if (n < 0 || n >= size || buffer[n] != '\0' || std::strlen(buffer) != static_cast<size_t>(n)) abort();
    n = GetPrivateProfileString(section.c_str(), nullptr, "", buffer, size, fileName);
    if (n < 0 || n > size - 1) abort();
    n = GetPrivateProfileString(nullptr, nullptr, "", buffer, size, fileName);
    if (n < 0 || n > size - 1) abort();
    delete[] buffer;
}

}  // namespace

// What the service holds of one input goes with it: an input whose memory
// outlived it would look like a leak and be run again to make sure.
struct ForgetTheFile {
    ~ForgetTheFile() { platform::kernel::UseMemoryProfiles(&Files()); }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ForgetTheFile forget;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string head(TakeLine(rest));
    const std::string section = CString(TakeLine(rest));
    const std::string key = CString(TakeLine(rest));
    const std::string value = CString(TakeLine(rest));
    const std::string before(rest);
    const char op = !head.empty() && (head[0] == 's' || head[0] == 'k') ? head[0] : 'w';
    int bufferSize = head.size() > 2 ? std::atoi(head.c_str() + 2) : 256;
    if (bufferSize < 1 || bufferSize > 1024) bufferSize = 256;

    Files().clear();
    Files()[fileName] = before;

    const Values old = Everything();
    CheckSmallRead(section, key, bufferSize);
    const UINT oldNumber = GetPrivateProfileInt(section.c_str(), key.c_str(), 12345, fileName);
    (void)oldNumber;

    BOOL written;
    if (op == 's')
        written = WritePrivateProfileString(section.c_str(), nullptr, nullptr, fileName);
    else if (op == 'k')
        written = WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, fileName);
    else
        written = WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), fileName);

    const std::string after = FileNow();
    if (!written) {
        // A refused write leaves the file exactly as it was.
        if (after != before) abort();
        return 0;
    }

    // What the write itself promises. Names are looked up as given, while
    // the names in the file are read trimmed: a name with blanks around it
    // can be written but not found again, so the read-back is checked for
    // names without them (the saver's are fixed texts without).
    const bool namesTrimmed = Trimmed(section) == section && Trimmed(key) == key;
    if (!namesTrimmed) {
    } else if (op == 's') {
        if (!List(section.c_str()).empty() || Read(section, key, "absent") != "absent") abort();
    } else if (op == 'k') {
        if (Read(section, key, "absent") != "absent") abort();
    } else {
        if (Read(section, key, "absent") != Trimmed(value)) abort();
        // A value of digits alone reads back as that number.
        const std::string number = Trimmed(value);
        if (!number.empty() && number.size() <= 4 && number.find_first_not_of("0123456789") == std::string::npos &&
            GetPrivateProfileInt(section.c_str(), key.c_str(), 12345, fileName) !=
                static_cast<UINT>(std::atoi(number.c_str())))
            abort();
    }
    CheckSmallRead(section, key, bufferSize);

    // Every other key keeps its value.
    const Values now = Everything();
    for (const auto& [name, text] : old) {
        // Names reach the service trimmed, those written and those read:
        // a name listed with blanks around it ("x " of a key "x \0") is the
        // written one when they are alike once trimmed.
        const bool touched = SameName(Trimmed(name.first), Trimmed(section)) &&
                             (op == 's' || SameName(Trimmed(name.second), Trimmed(key)));
        if (touched) continue;
        auto found = now.find(name);
        if (found == now.end() || found->second != text) abort();
    }

    // A byte-order mark stays in front.
    if (HasMark(before) && !HasMark(after)) abort();

    // Every line the edit did not touch is still there, byte for byte.
    if (op == 'w') {
        // What differs lies inside one line (a value replaced) or is at most
        // three lines added in one place (a blank line, the section's header,
        // the key), a newline included for a last line that had none.
        size_t prefix = 0;
        while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
        size_t suffix = 0;
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        const std::string_view removed = std::string_view(before).substr(prefix, before.size() - prefix - suffix);
        const std::string_view added = std::string_view(after).substr(prefix, after.size() - prefix - suffix);
        if (removed.find_first_of("\r\n") != std::string_view::npos) abort();
        if (LineEnds(added) > 3) abort();
    } else {
        // A deletion only takes whole lines away (a blank line between two
        // that end differently may go with them: "\r" and "\n" meet as one
        // line end).
        const std::vector<std::string_view> a = Lines(WithoutMark(before)), b = Lines(WithoutMark(after));
        size_t i = 0;
        for (std::string_view line : b) {
            while (i < a.size() && a[i] != line) ++i;
            if (i == a.size()) abort();
            ++i;
        }
    }
    return 0;
}
