/*
 * Pins down how lenient text parsers treat signs, trailing characters, empty input and overflow.
 * They report trouble differently: a number beyond int becomes 0 in the signed reader but an
 * exception in the parser that answers -1 for no number. The splitter returns views, so its input
 * has to outlive the pieces.
 */
#include "qvcleancore/values/text_parsing.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(TextParsingTest, SignedIntReadsOneSignAndStopsAtTheFirstNonDigit) {
  // One leading plus is dropped before the number is read, so "+-7" still gives -7, but in "-+7"
  // no digit follows the minus and the result is 0.
  const std::pair<std::string, int> cases[] = {
      {"42", 42},           {"+42", 42},     {"-42", -42},           {"+-7", -7},
      {"-+7", 0},           {"12abc", 12},   {"", 0},                {"+", 0},
      {"-", 0},             {"x5", 0},       {"99999999999", 0},     {"2147483647", 2147483647},
      {"2147483648", 0},    {"-2147483649", 0}, {"007", 7},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(qv::ParseSignedInt(text), expected) << text;
  }
  EXPECT_EQ(qv::ParseSignedInt("-2147483648"), -2147483647 - 1);
}

TEST(TextParsingTest, SignedRangeTellsValuesChangesAndRanges) {
  struct Case {
    std::string text;
    int kind;
    int first;
    int second;
  };
  // A leading sign marks a change and is dropped from first, while second keeps its own: "-3|-4"
  // gives 3 and -4. Without a separator second repeats first. A colon separates only after a
  // signed number, so "1:2" is the plain value 1.
  const Case cases[] = {
      {"64", 0, 64, 64},   {"+10", 1, 10, 10}, {"-10", 1, 10, 10}, {"60-100", 2, 60, 100},
      {"-10:20", 3, 10, 20}, {"+5 6", 3, 5, 6},  {"", 0, 0, 0},      {"1:2", 0, 1, 1},
      {"-3|-4", 3, 3, -4}, {"+7\\9", 3, 7, 9}, {"5+", 2, 5, 0},    {"-", 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const qv::SignedRange range = qv::ParseSignedRange(c.text);
    EXPECT_EQ(range.kind, c.kind);
    EXPECT_EQ(range.first, c.first);
    EXPECT_EQ(range.second, c.second);
  }
}

TEST(TextParsingTest, SplittingDropsEmptyPiecesAndPointsIntoTheText) {
  const std::string text = "1,,2, ";
  const auto pieces = qv::SplitString(text, ", ");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], "1");
  EXPECT_EQ(pieces[1], "2");
  // The 2 stands at offset 3, after "1,,", so equal pointers prove that the piece is a view and
  // not a copy.
  EXPECT_EQ(pieces[1].data(), text.data() + 3);

  EXPECT_TRUE(qv::SplitString("", ",").empty());
  EXPECT_TRUE(qv::SplitString(",,,", ",").empty());
  EXPECT_EQ(qv::SplitString("F0 7E\t01;F7", " \t;"), (std::vector<std::string_view>{"F0", "7E", "01", "F7"}));
}

TEST(TextParsingTest, IntOrMinusOneGivesMinusOneForNoNumberAndThrowsOnlyOutOfRange) {
  EXPECT_EQ(qv::ParseIntOrMinusOne("x"), -1);
  EXPECT_EQ(qv::ParseIntOrMinusOne(""), -1);
  EXPECT_EQ(qv::ParseIntOrMinusOne("7"), 7);
  EXPECT_EQ(qv::ParseIntOrMinusOne("5b"), 5);
  EXPECT_EQ(qv::ParseIntOrMinusOne("  -3"), -3);
  // The exception is caught by hand because its message has to quote the offending text.
  try {
    qv::ParseIntOrMinusOne("99999999999");
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("\"99999999999\""), std::string::npos) << e.what();
  }
}

}  // namespace
