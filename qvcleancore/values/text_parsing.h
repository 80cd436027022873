#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// What ParseSignedRange read.
struct SignedRange {
  int kind = 0;    // 0 plain value, 1 change (leading sign), 2 range, 3 range after a leading sign
  int second = 0;  // for kinds 0 and 1 the same as first
  int first = 0;
};

// An optional "+", then an optional "-", then decimal digits up to the first
// other character. 0 when there is no digit or the number does not fit in
// 32 bits (so "-+7" is 0 and "+-7" is -7). Never throws.
int ParseSignedInt(std::string_view text);

// A text that begins with "+" or "-" is a change (kind 1) or, when one of
// "+-:|/\\, " follows later, a range (kind 3); the leading sign is not
// applied to the number. Any other text is a plain value (kind 0) or, split at
// its first "+" or "-", a range (kind 2). Numbers are read by ParseSignedInt.
SignedRange ParseSignedRange(std::string_view text);

// The pieces of `text` between any of the `delimiters`, in order, without
// empty pieces. The views point into `text`, which must outlive them.
std::vector<std::string_view> SplitString(std::string_view text, std::string_view delimiters);

// The decimal integer at the start of the text (leading white space and a
// sign allowed); -1 when the text does not begin with a number. Throws
// std::out_of_range, quoting the text, for a number beyond 32 bits.
int ParseIntOrMinusOne(const std::string& text);

}  // namespace qv
