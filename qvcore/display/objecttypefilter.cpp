/*
 * Tests a type name against a text filter by cutting the filter at semicolons and comparing piece
 * by piece until one matches. Case folding covers the letters A to Z only, so other bytes must be
 * identical.
 */
#include "qvcore/display/objecttypefilter.h"

#include <cstddef>

namespace qv {
namespace objecttypefilter_detail {

bool IsTrimmedSpace(char c) { return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' || c == '\v'; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// An empty needle occurs in every text, which is why the caller skips empty tokens before asking.
bool ContainsFolded(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return false;
  for (std::size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
    if (EqualsFolded(haystack.substr(start, needle.size()), needle)) return true;
  }
  return false;
}

}  // namespace objecttypefilter_detail
using namespace objecttypefilter_detail;

std::string TrimWhitespace(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsTrimmedSpace(text[begin])) ++begin;
  while (end > begin && IsTrimmedSpace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

bool MatchesObjectTypeList(std::string_view filter, std::string_view typeName) {
  const std::string trimmed = TrimWhitespace(filter);
  if (trimmed.empty()) return true;
  // This is a view into trimmed, which must stay alive and unchanged during the loop.
  std::string_view rest = trimmed;
  while (true) {
    const std::size_t semicolon = rest.find(';');
    std::string token = TrimWhitespace(rest.substr(0, semicolon));
    bool exact = false;
    // The length test keeps a single quote character from counting as both opening and closing
    // quote. "Note" in quotes matches Note but not NoteHead.
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
      token = token.substr(1, token.size() - 2);
      exact = true;
    }
    // A pair of quotes with nothing between them is empty by now and is skipped. A filter of only
    // semicolons therefore matches no name.
    if (!token.empty() && (exact ? EqualsFolded(token, typeName) : ContainsFolded(typeName, token))) return true;
    if (semicolon == std::string_view::npos) return false;
    rest.remove_prefix(semicolon + 1);
  }
}

}  // namespace qv
