/*
 * Converts text between UTF-8 and UTF-16, splitting and joining surrogate pairs by hand. The two
 * directions treat bad input differently: decoding UTF-8 gives up entirely, while decoding UTF-16
 * substitutes and carries on.
 */
#include "qvcleancore/symbols/unicode_text.h"

#include <cstdint>

#include "common/utf8.h"

namespace qv {
namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for the whole result: a sequence of one to three bytes gives one unit, and one of four
  // bytes gives two.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    const std::size_t length = utf8::Decode(text, i, c);
    if (length == 0) {
      return std::nullopt;
    }
    if (c >= 0x10000) {
      // U+1D11E leaves 0xD11E here; its upper ten bits, 0x34, give 0xD834 and its lower ten,
      // 0x11E, give 0xDD1E.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += length;
  }
  return out;
}

bool Utf16ToUtf8(std::u16string_view text, std::string& utf8) {
  utf8.clear();
  utf8.reserve(text.size());
  bool wellFormed = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // The length test guards the read of the next unit. A high surrogate without a partner is
    // replaced alone, so the unit after it is still examined.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      utf8::Append(0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00), utf8);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      utf8::Append(0xFFFD, utf8);
      wellFormed = false;
    } else {
      utf8::Append(c, utf8);
    }
  }
  return wellFormed;
}

}  // namespace qv
