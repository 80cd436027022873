#pragma once

// Text that came from outside the program (a peer of the listener), made
// safe for one log record.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// A backslash becomes "\\", line breaks, tabs and other control characters
// (DEL, U+0085, U+2028 and U+2029 too) their escapes ("\n", "\r", "\t",
// "\x1b", "\u2028"), and bytes that are not UTF-8 "\xHH"; so the text can
// neither end its record nor forge the next one. Text longer than `longest`
// bytes is cut at a character before that and followed by "... (N bytes)".
std::string OutsideText(std::string_view text, std::size_t longest = 200);

}  // namespace qv
