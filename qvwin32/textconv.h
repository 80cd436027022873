#pragma once

// Text at the Win32 border. Inside the program every string is UTF-8; the
// platform layer's windows, dialogs and menus are Unicode ones, whose text
// crosses as UTF-16 and is converted here (the ANSI forms serve the few
// calls that have no wide one). None of these fail: where a conversion is impossible the
// text passes through as it came (ANSI forms) or comes out empty (wide form).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The UTF-16 form of a UTF-8 text. Bytes that are not well-formed UTF-8
// (overlong forms, surrogates, values above U+10FFFF, cut sequences) are read
// as ANSI text instead. Empty when the text is empty or cannot be decoded.
std::wstring Utf8ToWide(const std::string& text);

// The UTF-8 form of a UTF-16 text, as a window or control hands it back. An
// unpaired surrogate (half of a pair still being typed) becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// True when the text holds a high surrogate whose low half has not followed:
// a character beyond the basic plane arrives as two WM_CHARs, and between
// them the text holds only its first half.
bool HasUnpairedHighSurrogate(std::wstring_view text);

// A UTF-8 text in the ANSI code page, characters it lacks replaced by the
// system's default character. Malformed UTF-8, or a text the code page
// conversion gives nothing for, comes back unchanged.
std::string Utf8ToAnsi(std::string_view text);

// An ANSI text (as read back from an "A" call) as UTF-8. Comes back unchanged
// when either step of the conversion gives nothing.
std::string AnsiToUtf8(std::string_view text);

// The code points of a text, read through Utf8ToWide (so bytes that are not
// UTF-8 count as ANSI). A surrogate pair is one code point; a lone surrogate
// is a code point of its own value.
std::vector<std::uint32_t> Utf8ToCodePoints(const std::string& text);

}  // namespace qv
