/*
 * Decode alone judges which bytes are well formed: IsValid and Repair walk the text by the length
 * it returns and take 0 as a failure at that position. Repair copies good characters byte for byte
 * and writes its replacement through Append, which does not check its argument.
 */
#include "common/utf8.h"

#include <cstdint>

namespace qv::utf8 {

std::size_t Decode(std::string_view text, std::size_t at, char32_t& c) {
  if (at >= text.size()) {
    return 0;
  }
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t length = 0;
  char32_t value = 0;
  // The smallest value this length may carry; anything below is overlong. C0 80 decodes to 0,
  // under 0x80, and is refused.
  char32_t least = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  // `at` is below the size here, so the subtraction cannot wrap, as `at + length` might.
  if (length > text.size() - at) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    // Six bits join per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  // Written only on success; after a 0 the caller's `c` keeps its old value.
  c = value;
  return length;
}

void Append(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsValid(std::string_view text) {
  std::size_t at = 0;
  char32_t c = 0;
  while (at < text.size()) {
    const std::size_t length = Decode(text, at, c);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

std::string Repair(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  char32_t c = 0;
  while (at < text.size()) {
    const std::size_t length = Decode(text, at, c);
    if (length == 0) {
      Append(kReplacement, out);
      // One byte at a time, so a good character right after a bad byte is still found; a cut-off
      // E2 82 gives two replacements.
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace qv::utf8
