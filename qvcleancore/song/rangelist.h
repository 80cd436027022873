#pragma once

// A list of inclusive number ranges written as text, such as the custom bar
// numbers "1-4, 8 12-end": pieces separated by commas, blanks, semicolons,
// colons or tabs, each a number or two numbers joined by '-' or '.'. "end"
// stands for the largest 32-bit number. A piece that is not a number (or too
// large) reads as 0; a range whose low end is above its high end holds
// nothing; further numbers of a piece are ignored.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class RangeList {
 public:
  struct Range {
    std::int32_t low = 0;
    std::int32_t high = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };

  // Parses the text at once; there is no error result.
  explicit RangeList(std::string text);

  // True when some range has low <= number <= high.
  bool Contains(std::int32_t number) const;

  const std::string& GetText() const { return m_text; }
  const std::vector<Range>& GetRanges() const { return m_ranges; }

 private:
  std::string m_text;
  std::vector<Range> m_ranges;
};

}  // namespace qv
