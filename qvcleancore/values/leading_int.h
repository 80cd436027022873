#pragma once

#include <string_view>

namespace qv {

// Reads the decimal integer at the start of `piece` the way the standard
// string-to-int conversion does: leading white space and one sign are
// allowed, and reading stops at the first character that is not a digit.
// Throws std::invalid_argument when the piece does not begin with a number
// and std::out_of_range when the number does not fit in 32 bits; both
// messages quote `quoted` (the whole text the user gave) so that a report
// says which entry was wrong.
int ReadLeadingInt(std::string_view piece, std::string_view quoted);

}  // namespace qv
