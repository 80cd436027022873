/*
 * Checks how a position is read from text, added and written back. Parsing stores bar and beat
 * counted from 0, together with a flag for relative input and the base to show them in; ToString
 * adds the one back. The tests pin which form a text is taken for and what happens at the limits
 * of int.
 */
#include "qvcleancore/values/bar_beat_tick.h"

#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

using qv::BarBeatTick;

struct ParseCase {
  std::string text;
  int oneBasedInput;
  BarBeatTick expected;
  std::string shown;
};

TEST(BarBeatTickTest, ParsingReadsTheColonTickAndRelativeForms) {
  // In the plain form with base 1, bar and beat are lowered by one: "3:2:120" is stored as 2, 1,
  // 120. With base 0 they are stored as read, and since the result is shown from 1 the text
  // becomes "4:3:120". A sign in any field makes the input relative, and then nothing is
  // subtracted: "+2" is stored as 2.
  const ParseCase cases[] = {
      {"", 1, BarBeatTick(0, 0, 0, false, 1), "1:1:0"},
      {"3:2:120", 1, BarBeatTick(2, 1, 120, false, 1), "3:2:120"},
      {"3:2:120", 0, BarBeatTick(3, 2, 120, false, 1), "4:3:120"},
      {"1:1:0", 1, BarBeatTick(0, 0, 0, false, 1), "1:1:0"},
      {"0:0:5", 1, BarBeatTick(0, 0, 5, false, 1), "1:1:5"},  // bar and beat held at 0
      {"480T", 1, BarBeatTick(0, 0, 480, false, 1), "1:1:480"},
      {"480t", 1, BarBeatTick(0, 0, 480, false, 1), "1:1:480"},
      {"480T", 0, BarBeatTick(0, 0, 480, false, 0), "0:0:480"},  // the tick form keeps the input's base
      {"+2", 1, BarBeatTick(2, 0, 0, true, 1), "3:1:0"},
      {"-1:0:0", 1, BarBeatTick(-1, 0, 0, true, 1), "0:1:0"},
      {"1:-2", 1, BarBeatTick(1, -2, 0, true, 1), "2:-1:0"},
      {"+480T", 1, BarBeatTick(480, 0, 0, true, 1), "481:1:0"},  // a sign rules out the tick form
      {"2:", 1, BarBeatTick(1, 0, 0, false, 1), "2:1:0"},
      {"::7", 1, BarBeatTick(0, 0, 7, false, 1), "1:1:7"},
      {"1:2:3:4", 0, BarBeatTick(1, 2, 3, false, 1), "2:3:3"},
      {" 3:2T:5x", 1, BarBeatTick(2, 1, 5, false, 1), "3:2:5"},  // a number stops at the first non-digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " base " + std::to_string(c.oneBasedInput));
    const BarBeatTick parsed = BarBeatTick::Parse(c.text, c.oneBasedInput);
    EXPECT_EQ(parsed, c.expected);
    EXPECT_EQ(parsed.ToString(), c.shown);
  }
  // Without a second argument the input counts as one-based.
  EXPECT_EQ(BarBeatTick::Parse(std::string_view("3:2:120")), BarBeatTick(2, 1, 120, false, 1));
}

TEST(BarBeatTickTest, MalformedNumbersThrowAndQuoteTheText) {
  // A field with text but no digits is an error, while an empty field reads as 0. The fourth field
  // is checked too, although its value is not used.
  const std::string invalid[] = {"x:1", "T", "1:2:x", "1:2:3:y", "+:-"};
  for (const auto& text : invalid) {
    SCOPED_TRACE(text);
    try {
      BarBeatTick::Parse(text, 1);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + text + "\""), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(BarBeatTick::Parse("99999999999T", 1), std::out_of_range);
  // 2147483648 is one more than int can hold. The smallest int below is still read, because its
  // sign makes it relative and no one is subtracted.
  EXPECT_THROW(BarBeatTick::Parse("1:2147483648", 1), std::out_of_range);
  EXPECT_EQ(BarBeatTick::Parse("-2147483648", 1).bar, std::numeric_limits<int>::min());
}

TEST(BarBeatTickTest, AddingSumsTheFieldsAndKeepsTheFirstBase) {
  const BarBeatTick sum = BarBeatTick::Add(BarBeatTick(1, 2, 3, false, 1), BarBeatTick(0, 1, -3, true, 0));
  EXPECT_EQ(sum, BarBeatTick(1, 3, 0, false, 1));

  const int big = std::numeric_limits<int>::max();
  // The sum stops at the largest int instead of overflowing. The result is not relative even
  // though both operands are.
  const BarBeatTick held = BarBeatTick::Add(BarBeatTick(big, 0, 0, true, 0), BarBeatTick(5, 0, 0, true, 1));
  EXPECT_EQ(held, BarBeatTick(big, 0, 0, false, 0));
}

TEST(BarBeatTickTest, ZeroLooksOnlyAtTheNumbersAndTextShowsStoredValuesUnlessOneBased) {
  EXPECT_TRUE(BarBeatTick(0, 0, 0, true, 0).IsZero());
  EXPECT_FALSE(BarBeatTick(0, 0, 1, false, 1).IsZero());
  EXPECT_EQ(BarBeatTick(3, 1, 0, true, 1).ToString(), "4:2:0");
  // Only base 1 shifts the output; base 2 shows the stored values just as 0 does.
  EXPECT_EQ(BarBeatTick(3, 1, 0, false, 2).ToString(), "3:1:0");
  // The one is added in a wider type than int, so the largest bar gives 2147483648. Ticks are not
  // shifted in any base.
  EXPECT_EQ(BarBeatTick(std::numeric_limits<int>::max(), 0, -4, false, 1).ToString(), "2147483648:1:-4");
}

}  // namespace
