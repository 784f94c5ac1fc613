// The private-profile service: GetPrivateProfileString/Int,
// WritePrivateProfileString and their win.ini forms.
//
// Every call reads the file afresh, so that a program sees what another
// process wrote a moment ago; the files are small and the calls rare.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/profile_overrides.h"
#include "kernel/profile_store.h"
#include "kernel/profile_text.h"
#include "kernel/windows_directory.h"

namespace platform::kernel {
namespace {

constexpr const char* kWinIni = "win.ini";

ProfileText LoadProfile(const char* fileName) {
    std::optional<std::string> path = ProfileFilePath(fileName);
    std::optional<std::string> text;
    if (path) text = ReadProfileFile(*path);
    return ProfileText(text ? std::move(*text) : std::string());
}

// Copies one string, cut to the buffer and terminated; the characters copied.
int CopyString(std::string_view text, char* buffer, int size) {
    // A NUL inside the text would end it for the caller anyway.
    text = text.substr(0, text.find('\0'));
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Copies names one after another, each terminated, with one more terminator
// after the last. When they do not all fit, the last one is cut and still
// followed by two terminators, and the result is size - 2, as documented.
int CopyList(const std::vector<std::string>& names, char* buffer, int size) {
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    const size_t room = static_cast<size_t>(size) - 1;  // the final terminator's byte is kept back
    size_t pos = 0;
    for (const std::string& full : names) {
        std::string_view name = std::string_view(full).substr(0, full.find('\0'));
        if (pos + name.size() + 1 > room) {
            const size_t n = pos + 1 < room ? room - 1 - pos : 0;
            if (n > 0) std::memcpy(buffer + pos, name.data(), n);
            buffer[room - 1] = '\0';
            buffer[room] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + pos, name.data(), name.size());
        pos += name.size();
        buffer[pos++] = '\0';
    }
    buffer[pos] = '\0';
    if (pos == 0 && size > 1) buffer[1] = '\0';
    return static_cast<int>(pos);
}

std::string_view DefaultText(const char* text) {
    // Trailing blanks of the default are dropped, as the documented call does.
    std::string_view d = text != nullptr ? text : "";
    while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.remove_suffix(1);
    return d;
}

// The integer reading: optional blanks and sign, then the leading digits,
// wrapping modulo 65536; a value that does not start with a digit reads 0.
UINT ParseProfileInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint16_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
    }
    return static_cast<UINT>(negative ? static_cast<uint16_t>(0u - value) : value);
}

// A section or key name as the file holds names: trimmed of blanks, so that
// "key " and "key" are one name, as they are when the file is read.
std::string Name(const char* name) {
    std::string_view n = name;
    while (!n.empty() && (n.front() == ' ' || n.front() == '\t')) n.remove_prefix(1);
    while (!n.empty() && (n.back() == ' ' || n.back() == '\t')) n.remove_suffix(1);
    return std::string(n);
}

}  // namespace
}  // namespace platform::kernel

using platform::kernel::ProfileText;

extern "C" {

int WINAPI GetPrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpDefault, LPSTR lpReturned, int nSize,
                                   LPCSTR lpFileName) {
    using namespace platform::kernel;
    if (lpReturned == nullptr || nSize <= 0) return 0;
    ProfileText profile = LoadProfile(lpFileName);
    if (lpSection == nullptr) return CopyList(profile.sections(), lpReturned, nSize);
    const std::string section = Name(lpSection);
    if (lpKey == nullptr) return CopyList(profile.keys(section), lpReturned, nSize);
    std::optional<std::string> value = ProfileOverride(section, Name(lpKey));
    if (!value) value = profile.value(section, Name(lpKey));
    return CopyString(value ? std::string_view(*value) : DefaultText(lpDefault), lpReturned, nSize);
}

UINT WINAPI GetPrivateProfileInt(LPCSTR lpSection, LPCSTR lpKey, int nDefault, LPCSTR lpFileName) {
    using namespace platform::kernel;
    const UINT fallback = static_cast<UINT>(static_cast<uint16_t>(nDefault));
    if (lpSection == nullptr || lpKey == nullptr) return fallback;
    std::optional<std::string> value = ProfileOverride(Name(lpSection), Name(lpKey));
    if (!value) value = LoadProfile(lpFileName).value(Name(lpSection), Name(lpKey));
    return value ? ParseProfileInt(*value) : fallback;
}

BOOL WINAPI WritePrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpString, LPCSTR lpFileName) {
    using namespace platform::kernel;
    // All three null asks to flush a cache; there is none to flush.
    if (lpSection == nullptr) return (lpKey == nullptr && lpString == nullptr) ? TRUE : FALSE;
    const std::string section = Name(lpSection);
    const std::string key = lpKey != nullptr ? Name(lpKey) : std::string();
    if (!ProfileText::canWriteSection(section)) return FALSE;
    // A key of blanks alone would write a line that no read can find.
    if (lpKey != nullptr && (key.empty() || !ProfileText::canWriteKey(key))) return FALSE;
    if (lpKey != nullptr && lpString != nullptr && !ProfileText::canWriteValue(lpString)) return FALSE;
    // A key given for this run keeps its value in the file.
    if (lpKey != nullptr && ProfileOverride(section, key)) return TRUE;

    std::optional<std::string> path = ProfileFilePath(lpFileName);
    if (!path) return FALSE;
    const bool ok = UpdateProfileFile(*path, [&](std::string& text) {
        ProfileText profile(std::move(text));
        bool changed;
        if (lpKey == nullptr) {
            changed = profile.deleteSection(section);
        } else if (lpString == nullptr) {
            changed = profile.deleteKey(section, key);
        } else {
            changed = profile.setValue(section, key, lpString);
        }
        text = profile.text();
        return changed;
    });
    return ok ? TRUE : FALSE;
}

int WINAPI GetProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpDefault, LPSTR lpReturned, int nSize) {
    return GetPrivateProfileString(lpSection, lpKey, lpDefault, lpReturned, nSize, platform::kernel::kWinIni);
}

UINT WINAPI GetProfileInt(LPCSTR lpSection, LPCSTR lpKey, int nDefault) {
    return GetPrivateProfileInt(lpSection, lpKey, nDefault, platform::kernel::kWinIni);
}

BOOL WINAPI WriteProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpString) {
    return WritePrivateProfileString(lpSection, lpKey, lpString, platform::kernel::kWinIni);
}

}  // extern "C"
