/*
 * Exercises strict integer parsing, the four-part version that reports its failures in the same
 * words, and pitch arithmetic that wraps at the int limits. The text after the colon in a message
 * is the rejected piece, not the whole version. FailureOf turns the exception of either parser
 * into a string to compare.
 */
#include "qvcleancore/values/version.h"

#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "qvcleancore/values/parse_int.h"
#include "qvcleancore/values/pitch.h"

namespace {

using qv::Version;

// Returns the invalid_argument message, or a text that no expected message equals when parsing
// succeeds. An exception of another type passes through and fails the test.
std::string FailureOf(const std::string& text, bool asVersion) {
  try {
    if (asVersion) {
      Version::Parse(text);
    } else {
      qv::ParseInt(text);
    }
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "no exception";
}

TEST(VersionTest, ParsesFourNumbersAndPrintsThemBack) {
  EXPECT_EQ(Version::Parse("5.0.1.0"), Version(5, 0, 1, 0));
  EXPECT_EQ(Version::Parse("5.0.1.0").ToString(), "5.0.1.0");
  EXPECT_EQ(Version::Parse("-1.0.0.0").GetMajor(), -1);
  EXPECT_EQ(Version::Parse("-1.0.0.0").ToString(), "-1.0.0.0");
  EXPECT_EQ(Version::Parse("1.2.3.4.5"), Version(1, 2, 3, 4));
  // Pieces past the fourth are ignored, so even one that is not a number is accepted.
  EXPECT_EQ(Version::Parse("1.2.3.4.x"), Version(1, 2, 3, 4));
  EXPECT_NE(Version(1, 2, 3, 4), Version(1, 2, 3, 5));
}

TEST(VersionTest, BadVersionsFailWithTheTextOfTheFailingPiece) {
  const std::pair<std::string, std::string> cases[] = {
      {"1.2.3", "Invalid integer: "},   {"1..2.3", "Invalid integer: "}, {"", "Invalid integer: "},
      {"1.2.3.", "Invalid integer: "},  {"1.2.x3.4", "Invalid integer: x3"},
      {"1.2.3.+4", "Invalid integer: +4"}, {" 1.2.3.4", "Invalid integer:  1"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(FailureOf(text, true), message) << text;
  }
}

TEST(VersionTest, StrictIntegersAcceptOnlyAnOptionalMinusAndDigits) {
  EXPECT_EQ(qv::ParseInt("007"), 7);
  EXPECT_EQ(qv::ParseInt("2147483647"), std::numeric_limits<int>::max());
  EXPECT_EQ(qv::ParseInt("-2147483648"), std::numeric_limits<int>::min());
  EXPECT_EQ(qv::ParseInt("-0"), 0);
  for (const char* bad : {"2147483648", "-2147483649", "+1", " 1", "1 ", "-", "", "1x", "99999999999999999999x"}) {
    EXPECT_EQ(FailureOf(bad, false), std::string("Invalid integer: ") + bad) << bad;
  }
}

TEST(PitchDifferenceTest, DifferenceAndSumAreInverse) {
  // The second argument is subtracted from the first: 60 - 64 = -4, and adding -4 to 64 returns
  // 60.
  EXPECT_EQ(qv::PitchDifference(60, 64), -4);
  EXPECT_EQ(qv::AddPitchDelta(64, -4), 60);
  const int max = std::numeric_limits<int>::max();
  const int min = std::numeric_limits<int>::min();
  EXPECT_EQ(qv::PitchDifference(min, 1), max);  // wraps instead of overflowing
  EXPECT_EQ(qv::AddPitchDelta(max, 1), min);
}

}  // namespace
