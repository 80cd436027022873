/*
 * Copies text character by character into one line, escaping what could break a log record, until
 * the input ends or the limit is reached.
 */
#include "common/outside_text.h"

#include <fmt/format.h>

#include "common/utf8.h"

namespace qv {

std::string OutsideText(std::string_view text, std::size_t longest) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size() && at < longest) {
    char32_t c = 0;
    const std::size_t length = utf8::Decode(text, at, c);
    if (length == 0) {
      // Only this one byte is consumed, so decoding resumes at the next one.
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    // With longest 4, "abc" followed by a two-byte character stops after "abc", since 3 + 2 > 4.
    if (at + length > longest) {
      break;  // a character is never cut
    }
    switch (c) {
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += fmt::format("\\x{:02x}", static_cast<unsigned>(c));
        } else if (c == 0x85 || c == 0x2028 || c == 0x2029) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out.append(text.substr(at, length));
        }
        break;
    }
    at += length;
  }
  if (at < text.size()) {
    out += fmt::format("... ({} bytes)", text.size());
  }
  return out;
}

}  // namespace qv
