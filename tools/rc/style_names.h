// The names that a resource script may use in expressions without defining
// them: the window, dialog and control styles and the dialog command ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rc {

std::optional<uint32_t> LookUpStyleName(std::string_view name);

}  // namespace rc
