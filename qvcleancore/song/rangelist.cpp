/*
 * Parses a text of number ranges once, in the constructor, and answers membership by a linear walk
 * over the result. Split is used twice, first to cut the text into pieces and then to cut each
 * piece into its numbers, which ReadNumber converts. For example, "1-4, 8 12-end" becomes 1 to 4,
 * 8 to 8 and 12 to 2147483647.
 */
#include "qvcleancore/song/rangelist.h"

#include <limits>
#include <string_view>
#include <utility>

namespace qv {
namespace {

// The pieces between separators, in order; empty pieces are dropped.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of(separators, start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) {
      // The pieces are views into the text, so it must outlive them.
      pieces.push_back(text.substr(start, stop - start));
    }
    start = stop + 1;
  }
  return pieces;
}

// The part must not be empty, as part[0] is read unchecked; Split guarantees this by dropping
// empty pieces.
std::int32_t ReadNumber(std::string_view part) {
  if (part == "end") {
    return std::numeric_limits<std::int32_t>::max();
  }
  std::size_t i = 0;
  bool negative = false;
  if (part[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i == part.size()) {
    return 0;
  }
  std::int64_t value = 0;
  for (; i < part.size(); ++i) {
    const char c = part[i];
    if (c < '0' || c > '9') {
      return 0;
    }
    value = value * 10 + (c - '0');
    // The limit is one above the largest value, leaving room for the magnitude of -2147483648, and
    // stopping here keeps the 64-bit value from overflowing.
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
      return 0;
    }
  }
  value = negative ? -value : value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

RangeList::RangeList(std::string text) : m_text(std::move(text)) {
  for (const std::string_view piece : Split(m_text, ", ;:\t")) {
    const std::vector<std::string_view> parts = Split(piece, "-.");
    // A piece made only of joiners, such as "-", has no parts and keeps the default range 0 to 0.
    Range range;
    if (parts.size() >= 2) {
      range = Range{ReadNumber(parts[0]), ReadNumber(parts[1])};
    } else if (parts.size() == 1) {
      const std::int32_t n = ReadNumber(parts[0]);
      range = Range{n, n};
    }
    m_ranges.push_back(range);
  }
}

bool RangeList::Contains(std::int32_t number) const {
  for (const Range& range : m_ranges) {
    if (range.low <= number && number <= range.high) {
      return true;
    }
  }
  return false;
}

}  // namespace qv
