/*
 * Checks how a text of numbers and ranges is parsed, first by asking which numbers are contained
 * and then by comparing the parsed ranges.
 */
#include "qvcleancore/song/rangelist.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(RangeListTest, TextsReadAsRangesOfNumbers) {
  // Text that is no number reads as 0, as does a number too large for an int. A reversed range
  // holds nothing, and in "7-9-11" the part after the second dash is dropped.
  const struct {
    const char* text;
    std::vector<std::int32_t> inside;
    std::vector<std::int32_t> outside;
  } cases[] = {
      {"1-4, 8  12-end", {1, 4, 8, 12, 100000, 2147483647}, {0, 5, 11}},
      {"3..5", {3, 4, 5}, {2, 6}},
      {"5-3", {}, {3, 4, 5}},
      {"x", {0}, {1}},
      {"99999999999", {0}, {1}},
      {"7-9-11", {7, 9}, {10, 11}},
      {"--", {0}, {1}},
      {"", {}, {0, 1}},
      {" ,;:\t", {}, {0}},
  };
  for (const auto& c : cases) {
    const RangeList list(c.text);
    EXPECT_EQ(list.GetText(), c.text);
    for (const std::int32_t n : c.inside) {
      EXPECT_TRUE(list.Contains(n)) << '"' << c.text << "\" " << n;
    }
    for (const std::int32_t n : c.outside) {
      EXPECT_FALSE(list.Contains(n)) << '"' << c.text << "\" " << n;
    }
  }
}

TEST(RangeListTest, RangesKeepTheOrderOfTheText) {
  const RangeList list("12-end;1:4");
  // A colon separates and does not span, so "1:4" gives two single numbers. "end" becomes the
  // largest int.
  EXPECT_EQ(list.GetRanges(), (std::vector<RangeList::Range>{{12, 2147483647}, {1, 1}, {4, 4}}));
}

}  // namespace
}  // namespace qv
