#include "qvcleancore/values/parse_int.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace qv {

int ParseInt(std::string_view text) {
  const auto fail = [text]() { return std::invalid_argument("Invalid integer: " + std::string(text)); };
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) {
    ++pos;
  }
  if (pos == text.size()) {
    throw fail();
  }
  const std::int64_t limit =
      negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()} : std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  bool tooLarge = false;
  // Every character is checked even once the value is too large, so a later
  // non-digit is still reported as what it is.
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c < '0' || c > '9') {
      throw fail();
    }
    if (!tooLarge) {
      magnitude = magnitude * 10 + (c - '0');
      tooLarge = magnitude > limit;
    }
  }
  if (tooLarge) {
    throw fail();
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace qv
