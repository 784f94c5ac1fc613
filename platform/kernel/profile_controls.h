// The profile service's controls for tests and fuzzing: profile files kept in
// memory in place of the disk. Programs never see this.
#pragma once

#include <map>
#include <string>

namespace platform::kernel {

// While set, every profile call takes its file name, as given, for a key of
// `files` (an absent key is an absent file) and touches no file system;
// writes are kept and let out into the map as they would be into the file.
// Null: the disk again. Lets out any kept writes before it switches.
void UseMemoryProfiles(std::map<std::string, std::string>* files);

}  // namespace platform::kernel
