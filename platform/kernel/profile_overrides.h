// Values given for one run (on the command line) in place of those of the
// profile files: a read of such a key of the program's section returns the
// given value, and a write of it never reaches the file, so that the file
// keeps what the user chose for other runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::kernel {

using ProfileSetting = std::pair<std::string, std::string>;  // key, value

// The values of this run, by key; a later value of a key replaces an
// earlier one. They apply once the program's section is named.
void SetProfileOverrides(std::vector<ProfileSetting> settings);
// The section the values are for, in every profile file; empty: none yet.
void SetProfileOverrideSection(std::string_view section);
// The value given for this key of this section, compared as the profile
// compares names (ignoring case); none when the file's own value holds.
// Each key asked for so (by a read or a write of the program's section)
// counts as one the section has.
std::optional<std::string> ProfileOverride(std::string_view section, std::string_view key);

// A value given for a key that the program has not asked for in its section
// since the values were set: a key the section does not have, such as a
// misspelt one. With it, the keys the program did ask for, in the order it
// first asked for them.
struct UnknownProfileOverride {
    ProfileSetting setting;
    std::string section;
    std::vector<std::string> known;
};
std::optional<UnknownProfileOverride> FindUnknownProfileOverride();

}  // namespace platform::kernel
