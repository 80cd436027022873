// Outside text made safe for one log record: escaped so it cannot end the
// record or forge another, and cut when long.

#include "common/outside_text.h"

#include <string>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(OutsideTextTest, ControlCharactersAndBrokenBytesAreEscapedAndLongTextIsCut) {
  const struct {
    std::string text;
    std::size_t longest;
    std::string logged;
  } cases[] = {
      {"refresh", 200, "refresh"},
      {"x\n[2026-12-15 10:00:00.000] [info] forged", 200, "x\\n[2026-12-15 10:00:00.000] [info] forged"},
      {"a\r\tb\\n", 200, "a\\r\\tb\\\\n"},
      {std::string("\0\x1b\x7f", 3), 200, "\\x00\\x1b\\x7f"},
      {"\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9", 200, "\\u0085|\\u2028|\\u2029"},
      {"Jos\xC3\xA9 \xE9 \xC3", 200, "Jos\xC3\xA9 \\xe9 \\xc3"},
      {std::string(10, 'a'), 10, std::string(10, 'a')},
      {std::string(11, 'a'), 10, std::string(10, 'a') + "... (11 bytes)"},
      // A character is never cut: the two-byte one at bytes 9 and 10 goes.
      {std::string(9, 'a') + "\xC3\xA9", 10, std::string(9, 'a') + "... (11 bytes)"},
      {std::string(10'000'000, 'x'), 200, std::string(200, 'x') + "... (10000000 bytes)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutsideText(c.text, c.longest), c.logged) << c.text.substr(0, 40);
  }
}

}  // namespace
}  // namespace qv
