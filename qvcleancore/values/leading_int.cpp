/*
 * Reads a decimal integer from the front of a text in one pass: blanks, one sign, then digits
 * gathered in 64 bits and checked against the 32-bit range. The second argument is used only in
 * the error messages.
 */
#include "qvcleancore/values/leading_int.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

namespace qv {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ReadLeadingInt(std::string_view piece, std::string_view quoted) {
  std::size_t pos = 0;
  while (pos < piece.size() && IsSpace(piece[pos])) {
    ++pos;
  }
  bool negative = false;
  if (pos < piece.size() && (piece[pos] == '+' || piece[pos] == '-')) {
    negative = piece[pos] == '-';
    ++pos;
  }
  // Catches an empty piece, a lone sign and "-x" alike, whereas "12abc" passes and gives 12.
  if (pos >= piece.size() || !IsDigit(piece[pos])) {
    throw std::invalid_argument(fmt::format("invalid stoi argument: \"{}\"", quoted));
  }
  // The magnitude stops growing once it is past every 32-bit value, so a
  // long run of digits cannot overflow the accumulator.
  constexpr std::int64_t kBeyond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
  std::int64_t magnitude = 0;
  for (; pos < piece.size() && IsDigit(piece[pos]); ++pos) {
    if (magnitude < kBeyond) {
      magnitude = magnitude * 10 + (piece[pos] - '0');
    }
  }
  // The sign is applied before the range test because the range is lopsided: -2147483648 is
  // accepted, 2147483648 is not.
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    throw std::out_of_range(fmt::format("stoi argument out of range: \"{}\"", quoted));
  }
  return static_cast<int>(value);
}

}  // namespace qv
