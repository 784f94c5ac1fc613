// The run's profile values: a short list, searched at each read.
#include "kernel/profile_overrides.h"

#include <strings.h>

namespace platform::kernel {
namespace {

struct Overrides {
    std::vector<ProfileSetting> settings;
    std::string section;
    std::vector<std::string> asked;  // the keys of the section asked for
};

Overrides& State() {
    static Overrides state;
    return state;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names)
        if (SameName(n, name)) return true;
    return false;
}

}  // namespace

void SetProfileOverrides(std::vector<ProfileSetting> settings) {
    State().settings = std::move(settings);
    State().asked.clear();
}

void SetProfileOverrideSection(std::string_view section) { State().section = std::string(section); }

std::optional<std::string> ProfileOverride(std::string_view section, std::string_view key) {
    Overrides& s = State();
    if (s.section.empty() || !SameName(section, s.section)) return std::nullopt;
    if (!Contains(s.asked, key)) s.asked.emplace_back(key);
    // The last value given for a key is the one that holds.
    for (auto it = s.settings.rbegin(); it != s.settings.rend(); ++it)
        if (SameName(it->first, key)) return it->second;
    return std::nullopt;
}

std::optional<UnknownProfileOverride> FindUnknownProfileOverride() {
    const Overrides& s = State();
    for (const ProfileSetting& setting : s.settings)
        if (!Contains(s.asked, setting.first)) return UnknownProfileOverride{setting, s.section, s.asked};
    return std::nullopt;
}

}  // namespace platform::kernel
