#pragma once

// UTF-8, the encoding of every text inside the program: checking, decoding
// one character, encoding one, and repairing bytes that are not UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::utf8 {

// The character that stands in for bytes that are not UTF-8.
inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the well-formed character at `at` into `c` and returns its length
// in bytes (1 to 4); 0 when the bytes there are not a well-formed character
// (a stray continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF or a sequence cut by the end of the text).
std::size_t Decode(std::string_view text, std::size_t at, char32_t& c);

// Appends the UTF-8 form of a character (below U+110000, not a surrogate).
void Append(char32_t c, std::string& out);

// Whether every byte belongs to a well-formed character.
bool IsValid(std::string_view text);

// The text with every byte that does not belong to a well-formed character
// replaced by U+FFFD; valid text comes back unchanged.
std::string Repair(std::string_view text);

}  // namespace qv::utf8
