#pragma once

#include <string_view>

namespace qv {

// Strict decimal integer: an optional leading "-", then one or more digits
// 0-9 and nothing else (no "+", no white space). Leading zeros are allowed.
// Throws std::invalid_argument "Invalid integer: <text>" for anything else and
// for a value outside the 32-bit range.
int ParseInt(std::string_view text);

}  // namespace qv
