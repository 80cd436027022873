/*
 * Decodes notification payload texts into bools, integers and ticks. The two number decoders share
 * ParseWholeInt, which reports failure as an empty optional, and they turn that into a log line
 * and 0. A caller therefore cannot tell a malformed number from a real "0" by the result.
 */
#include "qvcleancore/song/property_decoding.h"

#include <limits>
#include <optional>

#include "common/log.h"

namespace qv {
namespace {

// Locale-free whole-text conversion; empty when the text is not exactly a
// decimal integer in the 32-bit range.
std::optional<std::int32_t> ParseWholeInt(std::string_view text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) {
    at = 1;
  }
  // Built as a negative number, which reaches -2147483648 without overflow.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  bool inRange = true;
  std::size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
    // Once out of range the value stops growing, which keeps the 64-bit sum from overflowing on
    // long input, while the loop still consumes the remaining digits.
    if (!inRange) {
      continue;
    }
    value = value * 10 + (text[at] - '0');
    // The value is a magnitude, so the sign decides the limit: 2147483648 passes with a "-" and
    // fails without one.
    if ((negative && -value < kLowest) || (!negative && value > kHighest)) {
      inRange = false;
    }
  }
  // A lone "-" fails for having no digits, and "12x" because the scan stops at index 2 of 3.
  if (digits == 0 || !inRange || at != text.size()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

bool DecodeBool(std::string_view payload) {
  if (payload == "true") {
    return true;
  }
  if (payload != "false") {
    QV_LOG_ERROR("property payload '{}' is not a bool", payload);
  }
  return false;
}

std::int32_t DecodeInt(std::string_view payload) {
  if (const std::optional<std::int32_t> value = ParseWholeInt(payload)) {
    return *value;
  }
  QV_LOG_ERROR("property payload '{}' is not an int", payload);
  return 0;
}

Tick DecodeTick(std::string_view payload) {
  if (const std::optional<std::int32_t> value = ParseWholeInt(payload)) {
    return *value;
  }
  QV_LOG_ERROR("property payload '{}' is not an int", payload);
  return 0;
}

}  // namespace qv
