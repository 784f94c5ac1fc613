// The run's profile values: a short list, searched at each read.
#include "kernel/profile_overrides.h"

#include <strings.h>

namespace platform::kernel {
namespace {

struct Overrides {
    std::vector<ProfileSetting> settings;
    std::string section;
};

Overrides& State() {
    static Overrides state;
    return state;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void SetProfileOverrides(std::vector<ProfileSetting> settings) { State().settings = std::move(settings); }

void SetProfileOverrideSection(std::string_view section) { State().section = std::string(section); }

std::optional<std::string> ProfileOverride(std::string_view section, std::string_view key) {
    const Overrides& s = State();
    if (s.section.empty() || !SameName(section, s.section)) return std::nullopt;
    // The last value given for a key is the one that holds.
    for (auto it = s.settings.rbegin(); it != s.settings.rend(); ++it)
        if (SameName(it->first, key)) return it->second;
    return std::nullopt;
}

}  // namespace platform::kernel
