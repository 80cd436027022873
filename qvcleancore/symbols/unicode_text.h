#pragma once

// Conversions between UTF-8 and UTF-16 text.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The UTF-16 form of a UTF-8 text; nothing when the bytes are not well-formed
// UTF-8 (overlong forms, surrogates, values above U+10FFFF and cut sequences
// included).
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// The UTF-8 form of a UTF-16 text. An unpaired surrogate is written as
// U+FFFD; the result tells whether that happened (false) or the text was
// well-formed (true).
bool Utf16ToUtf8(std::u16string_view text, std::string& utf8);

}  // namespace qv
