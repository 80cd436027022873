#pragma once

// Words of a text: the runs between ASCII white space (blank, tab, line
// feed, carriage return, form feed, vertical tab), independent of the locale.

#include <string_view>
#include <vector>

namespace qv {

inline bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The words in order; none for a text of white space only. The views point
// into the text.
inline std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsAsciiSpace(text[at])) {
      ++at;
    }
    const std::size_t begin = at;
    while (at < text.size() && !IsAsciiSpace(text[at])) {
      ++at;
    }
    if (at > begin) {
      words.push_back(text.substr(begin, at - begin));
    }
  }
  return words;
}

}  // namespace qv
