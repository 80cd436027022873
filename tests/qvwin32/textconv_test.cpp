#include "qvwin32/textconv.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using qv::AnsiToUtf8;
using qv::HasUnpairedHighSurrogate;
using qv::Utf8ToAnsi;
using qv::Utf8ToCodePoints;
using qv::Utf8ToWide;
using qv::WideToUtf8;

// The ANSI code page's own reading of some bytes.
std::wstring AnsiReading(const std::string& bytes) {
  wchar_t out[8] = {};
  const int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out, 8);
  return std::wstring(out, n > 0 ? static_cast<std::size_t>(n) : 0);
}

TEST(TextConversionTest, Utf8ToWideDecodesUtf8AndReadsAnythingElseAsAnsi) {
  EXPECT_EQ(Utf8ToWide(""), L"");
  EXPECT_EQ(Utf8ToWide("abc"), L"abc");
  EXPECT_EQ(Utf8ToWide("\xC3\xA9"), std::wstring(1, L'\u00E9'));
  EXPECT_EQ(Utf8ToWide("\xF0\x9D\x84\x9E"), (std::wstring{wchar_t(0xD834), wchar_t(0xDD1E)}));
  // Not UTF-8: a lone E9, an overlong C0 80, an encoded surrogate.
  for (const std::string bytes : {"\xE9", "\xC0\x80", "\xED\xA0\x80"}) {
    EXPECT_EQ(Utf8ToWide(bytes), AnsiReading(bytes)) << bytes.size() << " bytes";
    EXPECT_FALSE(Utf8ToWide(bytes).empty());
  }
}

TEST(TextConversionTest, AnsiConversionsRoundTripAndPassMalformedTextThrough) {
  EXPECT_EQ(AnsiToUtf8(""), "");
  EXPECT_EQ(Utf8ToAnsi(""), "");
  EXPECT_EQ(AnsiToUtf8("plain ASCII"), "plain ASCII");
  EXPECT_EQ(Utf8ToAnsi("plain ASCII"), "plain ASCII");
  // Malformed UTF-8 comes back as it went in.
  EXPECT_EQ(Utf8ToAnsi("\xC0\x80"), "\xC0\x80");
  EXPECT_EQ(Utf8ToAnsi("caf\xE9"), "caf\xE9");
  if (::GetACP() == 1252) {
    EXPECT_EQ(AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(Utf8ToAnsi("caf\xC3\xA9"), "caf\xE9");
    // A character the code page lacks, and has no close fit for, becomes its
    // default character.
    EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "?");
  }
}

TEST(TextConversionTest, Utf8ToCodePointsJoinsSurrogatePairsAndKeepsEverythingElseAsItCame) {
  using Points = std::vector<std::uint32_t>;
  struct Case {
    std::string utf8;
    Points expected;
  };
  const Case cases[] = {
      {"", {}},
      {"A", {0x41}},
      {"\xC3\xA9", {0xE9}},
      // A character outside the basic plane (the G clef) is one code point.
      {"\xF0\x9D\x84\x9E", {0x1D11E}},
      {"a\xF0\x9D\x84\x9E" "b\xEE\x81\x90", {0x61, 0x1D11E, 0x62, 0xE050}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCodePoints(c.utf8), c.expected) << c.utf8;
  }
  // An encoded lone surrogate is not UTF-8: its bytes are read as ANSI, one
  // code point per character of that reading.
  const std::wstring ansi = AnsiReading("\xED\xA0\x80");
  Points expected;
  for (wchar_t unit : ansi) {
    expected.push_back(static_cast<std::uint16_t>(unit));
  }
  EXPECT_EQ(Utf8ToCodePoints("\xED\xA0\x80"), expected);
}

// What a window hands back: UTF-16 whole, and half a typed pair (its high
// surrogate alone, or a low one without its first half) as U+FFFD.
TEST(TextConversionTest, WideToUtf8KeepsEveryCharacterAndMarksHalfAPair) {
  struct Case {
    std::wstring wide;
    std::string utf8;
    bool halfTyped;
  };
  const wchar_t high = wchar_t(0xD834);
  const wchar_t low = wchar_t(0xDD1E);
  const Case cases[] = {
      {L"", "", false},
      {L"dolce", "dolce", false},
      {L"\u041F\u043E\u0439", "\xD0\x9F\xD0\xBE\xD0\xB9", false},
      {L"\u6B4C", "\xE6\xAD\x8C", false},
      {std::wstring{L'a', high, low}, "a\xF0\x9D\x84\x9E", false},
      {std::wstring{L'a', high}, "a\xEF\xBF\xBD", true},
      {std::wstring{high, L'b', high, low}, "\xEF\xBF\xBD" "b\xF0\x9D\x84\x9E", true},
      {std::wstring{low, L'b'}, "\xEF\xBF\xBD" "b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.utf8;
    EXPECT_EQ(HasUnpairedHighSurrogate(c.wide), c.halfTyped) << c.utf8;
    if (c.utf8.find("\xEF\xBF\xBD") == std::string::npos) {
      EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << "back again: " << c.utf8;
    }
  }
}

}  // namespace
