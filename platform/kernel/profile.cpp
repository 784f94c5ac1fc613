// The private-profile service: GetPrivateProfileString/Int,
// WritePrivateProfileString and their win.ini forms.
//
// Every read looks at the file afresh, so that a program sees what another
// process wrote a moment ago, but a text is parsed once: the file last read
// is kept parsed, and read and parsed again only when it has changed (on
// the disk, when its stamp differs or is too recent to vouch for it; in
// memory, when its text differs).
//
// Writes are kept: a task's writes to one file, one after another, wait in
// memory and reach the file together, in one replacement of it, so that a
// task killed half-way through writing a section leaves either none of it
// or all. The task's own reads see them at once. They are let out before
// anyone else could want to read them: when the task writes to another
// file, when its message loop waits or yields, when it asks
// (WritePrivateProfileString with all three null, which tells it whether
// they reached the file), and when it ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kernel/kernel_controls.h"
#include "kernel/profile_overrides.h"
#include "kernel/profile_store.h"
#include "kernel/profile_controls.h"
#include "kernel/profile_text.h"
#include "kernel/windows_directory.h"

namespace platform::kernel {
namespace {

constexpr const char* kWinIni = "win.ini";

// ------------------------------------------------------------ the files

// The files in memory that tests put in place of the disk; null: the disk.
std::map<std::string, std::string>* memoryFiles = nullptr;

// The file a call means: a path on the disk, or the name in memory.
std::optional<std::string> FileOf(const char* fileName) {
    if (memoryFiles == nullptr) return ProfileFilePath(fileName);
    if (fileName == nullptr || fileName[0] == '\0') return std::nullopt;
    return std::string(fileName);
}

bool CanUpdate(const std::string& file) { return memoryFiles != nullptr || CanUpdateProfileFile(file); }

bool Update(const std::string& file, const ProfileEdit& edit) {
    if (memoryFiles == nullptr) return UpdateProfileFile(file, edit);
    auto it = memoryFiles->find(file);
    std::string text = it != memoryFiles->end() ? it->second : std::string();
    if (edit(text)) (*memoryFiles)[file] = std::move(text);
    return true;
}

// ------------------------------------------------------ the file as seen

// The file last read, parsed, as its text stood then. A program
// reads one file many times over (the saver's start reads control.ini
// twenty-one times).
struct Seen {
    std::string file;
    std::optional<ProfileFileStamp> stamp;  // on the disk: the stamp it was read at, if any
    ProfileText profile{std::string()};
    uint64_t version = 0;  // another for every text parsed
};

// At namespace scope, so that it outlives the flush made as the process exits.
std::optional<Seen> seen;
uint64_t versions = 0;

// The file's text as just found: parsed again unless it is the text seen.
const Seen& Saw(const std::string& file, std::string_view text, const std::optional<ProfileFileStamp>& stamp) {
    if (!seen || seen->file != file || seen->profile.text() != text) {
        seen.emplace(Seen{file, stamp, ProfileText(std::string(text)), ++versions});
    } else if (stamp) {
        seen->stamp = stamp;
    }
    return *seen;
}

// The file's present text, parsed; empty when it does not exist or cannot
// be read.
const Seen& Current(const std::string& file) {
    if (memoryFiles != nullptr) {
        auto it = memoryFiles->find(file);
        return Saw(file, it != memoryFiles->end() ? std::string_view(it->second) : std::string_view(), std::nullopt);
    }
    const bool known = seen && seen->file == file;
    ProfileFileRead read = ReadProfileFile(file, known ? seen->stamp : std::nullopt);
    if (read.unchanged) return *seen;
    return Saw(file, read.text ? std::string_view(*read.text) : std::string_view(), read.stamp);
}

// ------------------------------------------------------- the kept writes

// One write as the caller made it, its names trimmed: its texts one after
// another in one string, since a task makes many.
class Edit {
public:
    Edit(std::string_view section, std::optional<std::string_view> key, std::optional<std::string_view> value)
        : sectionSize_(section.size()), keySize_(key ? key->size() : 0), hasKey_(key), hasValue_(value) {
        texts_.reserve(section.size() + keySize_ + (value ? value->size() : 0));
        texts_.append(section);
        if (key) texts_.append(*key);
        if (value) texts_.append(*value);
    }
    std::string_view section() const { return std::string_view(texts_).substr(0, sectionSize_); }
    std::optional<std::string_view> key() const {
        if (!hasKey_) return std::nullopt;
        return std::string_view(texts_).substr(sectionSize_, keySize_);
    }
    // None: the key goes.
    std::optional<std::string_view> value() const {
        if (!hasValue_) return std::nullopt;
        return std::string_view(texts_).substr(sectionSize_ + keySize_);
    }

private:
    std::string texts_;
    size_t sectionSize_, keySize_;
    bool hasKey_, hasValue_;  // no key: the section goes
};

void Apply(ProfileText& profile, const Edit& edit) {
    if (!edit.key()) {
        profile.deleteSection(edit.section());
    } else if (!edit.value()) {
        profile.deleteKey(edit.section(), *edit.key());
    } else {
        profile.setValue(edit.section(), *edit.key(), *edit.value());
    }
}

// The task's writes to one file that have not reached it yet, and the text
// they make of the file's text as last seen.
struct KeptWrites {
    std::string file;
    std::vector<Edit> edits;
    uint64_t baseVersion = 0;           // the version of the file's text they were applied to
    std::optional<ProfileText> result;  // that text with every edit applied; none until first needed
};

std::optional<KeptWrites> kept;

// The kept writes over the file's present text: another process may have
// changed the file since they were last applied, and neither change is lost.
const ProfileText& Over(KeptWrites& writes, const Seen& base) {
    if (!writes.result || writes.baseVersion != base.version) {
        ProfileText profile = base.profile;
        for (const Edit& edit : writes.edits) Apply(profile, edit);
        writes.baseVersion = base.version;
        writes.result = std::move(profile);
    }
    return *writes.result;
}

void FlushAtExit() { FlushProfiles(); }

void Keep(const std::string& file, Edit edit) {
    static bool flushAtExit = false;
    if (!flushAtExit) {
        flushAtExit = true;
        std::atexit(FlushAtExit);
    }
    if (!kept) {
        kept.emplace();
        kept->file = file;
        kept->edits.reserve(32);  // as many as a program's section holds
    }
    if (kept->result) Apply(*kept->result, edit);
    kept->edits.push_back(std::move(edit));
}

// The file as this task sees it: its text with the task's kept writes.
// Valid until the next call of the service.
const ProfileText& LoadProfile(const char* fileName) {
    static const ProfileText none{std::string()};
    std::optional<std::string> file = FileOf(fileName);
    if (!file) return none;
    const Seen& base = Current(*file);
    if (kept && kept->file == *file) return Over(*kept, base);
    return base.profile;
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
std::string_view Name(const char* name) {
    std::string_view n = name;
    while (!n.empty() && (n.front() == ' ' || n.front() == '\t')) n.remove_prefix(1);
    while (!n.empty() && (n.back() == ' ' || n.back() == '\t')) n.remove_suffix(1);
    return n;
}

}  // namespace

bool FlushProfiles() {
    if (!kept) return true;
    KeptWrites writes = std::move(*kept);
    kept.reset();
    const bool ok = Update(writes.file, [&](std::string& text) {
        // The text found under the writer's lock is the file's present one.
        const ProfileText& result = Over(writes, Saw(writes.file, text, std::nullopt));
        if (result.text() == text) return false;
        text = result.text();
        return true;
    });
    if (!ok) {
        std::fprintf(stderr, "profile: %s could not be written; %zu change%s to it %s lost\n", writes.file.c_str(),
                     writes.edits.size(), writes.edits.size() == 1 ? "" : "s", writes.edits.size() == 1 ? "is" : "are");
        std::fflush(stderr);
    }
    return ok;
}

void UseMemoryProfiles(std::map<std::string, std::string>* files) {
    FlushProfiles();
    memoryFiles = files;
    seen.reset();
}

}  // namespace platform::kernel

using platform::kernel::ProfileText;

extern "C" {

int WINAPI GetPrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpDefault, LPSTR lpReturned, int nSize,
                                   LPCSTR lpFileName) {
    using namespace platform::kernel;
    if (lpReturned == nullptr || nSize <= 0) return 0;
    const ProfileText& profile = LoadProfile(lpFileName);
    if (lpSection == nullptr) return CopyList(profile.sections(), lpReturned, nSize);
    const std::string_view section = Name(lpSection);
    if (lpKey == nullptr) return CopyList(profile.keys(section), lpReturned, nSize);
    const std::string_view key = Name(lpKey);
    if (std::optional<std::string> given = ProfileOverride(section, key)) return CopyString(*given, lpReturned, nSize);
    std::optional<std::string_view> value = profile.value(section, key);
    return CopyString(value ? *value : DefaultText(lpDefault), lpReturned, nSize);
}

UINT WINAPI GetPrivateProfileInt(LPCSTR lpSection, LPCSTR lpKey, int nDefault, LPCSTR lpFileName) {
    using namespace platform::kernel;
    const UINT fallback = static_cast<UINT>(static_cast<uint16_t>(nDefault));
    if (lpSection == nullptr || lpKey == nullptr) return fallback;
    const std::string_view section = Name(lpSection), key = Name(lpKey);
    if (std::optional<std::string> given = ProfileOverride(section, key)) return ParseProfileInt(*given);
    std::optional<std::string_view> value = LoadProfile(lpFileName).value(section, key);
    return value ? ParseProfileInt(*value) : fallback;
}

BOOL WINAPI WritePrivateProfileString(LPCSTR lpSection, LPCSTR lpKey, LPCSTR lpString, LPCSTR lpFileName) {
    using namespace platform::kernel;
    // All three null lets out the writes kept for the file named (any file's
    // when none is named): FALSE when they could not be made, so that a
    // program learns it in time to say so.
    if (lpSection == nullptr) {
        if (lpKey != nullptr || lpString != nullptr) return FALSE;
        if (lpFileName != nullptr && kept && FileOf(lpFileName) != kept->file) return TRUE;
        return FlushProfiles() ? TRUE : FALSE;
    }
    const std::string_view section = Name(lpSection);
    std::optional<std::string_view> key, value;
    if (lpKey != nullptr) key = Name(lpKey);
    if (lpKey != nullptr && lpString != nullptr) value = lpString;
    if (!ProfileText::canWriteSection(section)) return FALSE;
    // A key of blanks alone would write a line that no read can find.
    if (key && (key->empty() || !ProfileText::canWriteKey(*key))) return FALSE;
    if (value && !ProfileText::canWriteValue(*value)) return FALSE;
    // A key given for this run keeps its value in the file.
    if (key && ProfileOverride(section, *key)) return TRUE;

    std::optional<std::string> file = FileOf(lpFileName);
    if (!file) return FALSE;
    // A write to another file ends the run of writes to the one before.
    if (kept && kept->file != *file) FlushProfiles();
    // The write is kept, not made, so whether it could be made is asked now:
    // a file that cannot be written fails the call, as it would at once.
    if (!CanUpdate(*file)) return FALSE;
    Keep(*file, Edit(section, key, value));
    return TRUE;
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
