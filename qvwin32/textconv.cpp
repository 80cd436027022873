/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page. The two narrow conversions go
 * through UTF-16, with Decode as the first step and Encode as the second; both helpers report
 * failure as an empty string, which their callers turn into the unchanged input. Utf8ToCodePoints
 * builds on Utf8ToWide and so shares its fallback to ANSI.
 */
#include "qvwin32/textconv.h"

#include <windows.h>

#include <climits>

#include "qvcleancore/symbols/unicode_text.h"

namespace qv {
namespace {

// The conversion calls count in int; a text longer than that is not
// converted at all rather than cut.
bool FitsInt(std::size_t size) { return size <= static_cast<std::size_t>(INT_MAX); }

// Measures with a first call and converts with a second. The length is passed explicitly, so
// embedded zeros survive and no terminator is counted. Callers must rule out empty text and sizes
// beyond int first, as the system call rejects a length of zero.
std::wstring Decode(UINT codePage, DWORD flags, std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int wideLength = ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (wideLength <= 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  if (::MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), wideLength) != wideLength) {
    return {};
  }
  return wide;
}

// The last two arguments stay null because the system call refuses a default character for
// CP_UTF8.
std::string Encode(UINT codePage, const std::wstring& wide) {
  const int wideLength = static_cast<int>(wide.size());
  const int length = ::WideCharToMultiByte(codePage, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) {
    return {};
  }
  std::string narrow(static_cast<std::size_t>(length), '\0');
  if (::WideCharToMultiByte(codePage, 0, wide.data(), wideLength, narrow.data(), length, nullptr, nullptr) != length) {
    return {};
  }
  return narrow;
}

}  // namespace

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty() || !FitsInt(text.size())) {
    return {};
  }
  // MultiByteToWideChar without flags would quietly accept some malformed
  // UTF-8, so the bytes are checked first; text that is not UTF-8 is taken
  // for ANSI.
  const bool wellFormed = Utf8ToUtf16(text).has_value();
  return Decode(wellFormed ? CP_UTF8 : CP_ACP, 0, text);
}

std::string WideToUtf8(std::wstring_view text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");
  std::string utf8;
  Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), utf8);
  return utf8;
}

bool HasUnpairedHighSurrogate(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<std::uint16_t>(text[i]);
    if (unit < 0xD800 || unit > 0xDBFF) {
      continue;
    }
    // D83D followed by DE00 is a pair; D83D at the end, or before an ordinary letter, is not. A
    // low half on its own is never reported.
    const bool paired = i + 1 < text.size() && static_cast<std::uint16_t>(text[i + 1]) >= 0xDC00 &&
                        static_cast<std::uint16_t>(text[i + 1]) <= 0xDFFF;
    if (!paired) {
      return true;
    }
    ++i;
  }
  return false;
}

std::string Utf8ToAnsi(std::string_view text) {
  if (text.empty() || !FitsInt(text.size())) {
    return std::string(text);
  }
  // The strict flag makes malformed UTF-8 fail here, so it is returned as it came instead of with
  // replacement characters.
  const std::wstring wide = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  if (wide.empty()) {
    return std::string(text);
  }
  std::string ansi = Encode(CP_ACP, wide);
  if (ansi.empty()) {
    return std::string(text);
  }
  return ansi;
}

std::string AnsiToUtf8(std::string_view text) {
  if (text.empty() || !FitsInt(text.size())) {
    return std::string(text);
  }
  const std::wstring wide = Decode(CP_ACP, 0, text);
  if (wide.empty()) {
    return std::string(text);
  }
  std::string utf8 = Encode(CP_UTF8, wide);
  if (utf8.empty()) {
    return std::string(text);
  }
  return utf8;
}

std::vector<std::uint32_t> Utf8ToCodePoints(const std::string& text) {
  const std::wstring wide = Utf8ToWide(text);
  std::vector<std::uint32_t> codePoints;
  // An upper bound: a pair takes two units but gives one code point.
  codePoints.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const std::uint32_t unit = static_cast<std::uint16_t>(wide[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries ten bits. D83D DE00 gives 3D * 400 + 200 + 10000 = 1F600, all in
        // hexadecimal.
        codePoints.push_back((unit - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000);
        ++i;
        continue;
      }
    }
    codePoints.push_back(unit);
  }
  return codePoints;
}

}  // namespace qv
