// Which bars carry numbers, including intervals of 0 or less that a
// document may store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvcore/layout/barnumbers.h"

namespace qv::test {
namespace {

// Numbering types are tried one row at a time. Types 0 and 7 give no number even at the start of a
// system, while type 2 numbers a bar only there.
TEST(BarNumbersTest, NumbersFollowTheNumberingTypeFromTheFirstNumberedBar) {
  struct Case {
    int type;
    // Unsigned, so a negative interval arrives as its bit pattern: 0xFFFFFFFF is -1. Bar 7 is
    // still expected to be numbered, which a step of 4294967295 would skip.
    std::uint32_t interval;
    std::string custom;
    // Counts bars from 1 while barIndex counts from 0: with 3 here, index 1 stays bare and index
    // 2, the third bar, is numbered.
    std::uint32_t numberFrom;
    int barIndex;
    bool atStart;
    bool shown;
  };
  const std::vector<Case> cases = {
      {1, 1, "", 1, 0, false, true},     {1, 1, "", 3, 1, false, false},  {1, 1, "", 3, 2, false, true},
      {2, 1, "", 1, 5, false, false},    {2, 1, "", 1, 5, true, true},    {3, 4, "", 1, 8, false, true},
      {3, 4, "", 1, 9, false, false},    {3, 0, "", 1, 9, false, true},   {3, 0xFFFFFFFF, "", 1, 7, false, true},
      {3, 0xFFFF8000, "", 1, 3, false, true},  // -32768 read from a document
      {4, 1, "2-3, 9", 1, 1, false, true},     {4, 1, "2-3, 9", 1, 3, false, false},
      {0, 1, "", 1, 0, true, false},     {7, 1, "", 1, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " interval " << c.interval << " bar " << c.barIndex);
    SongProperties properties;
    properties.barNumberType = c.type;
    properties.barNumberInterval = c.interval;
    properties.customBarNumbers = c.custom;
    properties.numberFromBar = c.numberFrom;
    EXPECT_EQ(BarNumberShown(properties, c.barIndex, c.atStart), c.shown);
  }
}

}  // namespace
}  // namespace qv::test
