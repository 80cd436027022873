/*
 * Turns short texts into numbers, pairs of numbers and pieces. ParseSignedRange picks its kind
 * from where the signs stand and leaves the numbers to ParseSignedInt, whose 0 for unreadable text
 * cannot be told from a real 0.
 */
#include "qvcleancore/values/text_parsing.h"

#include <cstdint>
#include <stdexcept>

#include "qvcleancore/values/leading_int.h"

namespace qv {

int ParseSignedInt(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '+') {
    ++pos;
  }
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  constexpr std::uint32_t kTenth = 214748364;
  std::uint32_t magnitude = 0;
  bool anyDigit = false;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    const auto digit = static_cast<std::uint32_t>(text[pos] - '0');
    // Tested before the multiplication, so the magnitude never passes 2147483648. With 214748364
    // read and 8 as the next digit, the result is 0 without a minus, but -2147483648 with one.
    if (magnitude > kTenth || (magnitude == kTenth && digit > (negative ? 8u : 7u))) {
      return 0;
    }
    magnitude = magnitude * 10 + digit;
    anyDigit = true;
  }
  if (!anyDigit) {
    return 0;
  }
  // The negation is done in 64 bits: -2147483648 has no positive counterpart.
  const std::int64_t value = negative ? -std::int64_t{magnitude} : std::int64_t{magnitude};
  return static_cast<int>(value);
}

SignedRange ParseSignedRange(std::string_view text) {
  SignedRange result;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    // The search starts at 1 to step over the leading sign: "+3-5" gives 3 and 5, while "+-5" has
    // nothing before its second sign and gives 0 and 5.
    const std::size_t p = text.find_first_of("+-:|/\\, ", 1);
    if (p == std::string_view::npos) {
      result.kind = 1;
      result.first = ParseSignedInt(text.substr(1));
      result.second = result.first;
    } else {
      result.kind = 3;
      result.first = ParseSignedInt(text.substr(1, p - 1));
      result.second = ParseSignedInt(text.substr(p + 1));
    }
    return result;
  }
  // Only a sign splits here, so "3:5" stays a plain value and reads as 3.
  const std::size_t p = text.find_first_of("+-");
  if (p == std::string_view::npos) {
    result.kind = 0;
    result.first = ParseSignedInt(text);
    result.second = result.first;
  } else {
    result.kind = 2;
    result.first = ParseSignedInt(text.substr(0, p));
    result.second = ParseSignedInt(text.substr(p + 1));
  }
  return result;
}

std::vector<std::string_view> SplitString(std::string_view text, std::string_view delimiters) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(delimiters, start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    // Neighbouring, leading and trailing delimiters give stop equal to start, so "a,,b" split at
    // commas yields two pieces.
    if (stop > start) {
      pieces.push_back(text.substr(start, stop - start));
    }
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  return pieces;
}

int ParseIntOrMinusOne(const std::string& text) {
  try {
    return ReadLeadingInt(text, text);
  } catch (const std::invalid_argument&) {
    return -1;
  }
}

}  // namespace qv
