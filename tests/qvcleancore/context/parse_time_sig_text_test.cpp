/*
 * Checks that time signature text is read back into its numbers and flag, that a published value
 * survives the round trip, and that bad numbers throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "qvcleancore/context/current_tool_properties.h"

namespace qv {
namespace {

TEST(ParseTimeSigTextTest, ReadsWhatIsPublishedAndTheFlagOnlyAsTrueOrOne) {
  const struct {
    const char* text;
    TimeSigValue expected;
  } cases[] = {
      {"4/4;true", {4, 4, true}},  {"3/4;1", {3, 4, true}},  {"6/8", {6, 8, false}},
      {"6/8;0", {6, 8, false}},    {"2/2;yes", {2, 2, false}}, {" 5/ 8;1", {5, 8, true}},
      {"7/8;True", {7, 8, false}},
  };
  // The flag is case-sensitive, so "True" reads as false, and a missing flag is false too.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTimeSigText(c.text), c.expected) << c.text;
  }
  const TimeSigValue published{12, 8, true};
  EXPECT_EQ(ParseTimeSigText(TimeSigValueText(published)), published);
}

TEST(ParseTimeSigTextTest, MalformedNumbersRaiseTheConversionErrors) {
  EXPECT_THROW(ParseTimeSigText("x/4;1"), std::invalid_argument);
  EXPECT_THROW(ParseTimeSigText("4/;1"), std::invalid_argument);
  // Without a slash there is no second number to convert.
  EXPECT_THROW(ParseTimeSigText("4"), std::invalid_argument);
  EXPECT_THROW(ParseTimeSigText("99999999999/4"), std::out_of_range);
}

}  // namespace
}  // namespace qv
