/*
 * Builds duration tables from a crotchet length in ticks and checks look-ups in both directions,
 * name to ticks and ticks to name. The crotchet scales the lengths, and the language string picks
 * the British or American names. Later cases push the integer arithmetic to where lengths round to
 * zero, coincide or leave the int range.
 */
#include "qvcleancore/values/note_duration_names.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using qv::NoteDurationNames;

TEST(NoteDurationNamesTest, LengthsFollowTheCrotchetWithProductsBeforeDivision) {
  const NoteDurationNames british(240, "qvweng");
  const std::pair<std::string, int> at240[] = {
      {"Hemidemisemiquaver", 15}, {"Dotted Demisemiquaver", 45}, {"Double-dotted Semiquaver", 105},
      {"Double-dotted Quaver", 210}, {"Crotchet", 240},           {"Dotted Crotchet", 360},
      {"Double-dotted Minim", 840}, {"Breve", 1920},              {"Double-dotted Breve", 3360},
  };
  for (const auto& [name, ticks] : at240) {
    EXPECT_EQ(british.GetDuration(name), ticks) << name;
  }

  // 100 does not divide evenly by 16, so the order of operations shows: 7 * 100 / 16 is 700 / 16 =
  // 43, while dividing first would give 6 * 7 = 42.
  const NoteDurationNames odd(100, "qvweng");
  EXPECT_EQ(odd.GetDuration("Hemidemisemiquaver"), 6);
  EXPECT_EQ(odd.GetDuration("Dotted Demisemiquaver"), 18);
  EXPECT_EQ(odd.GetDuration("Double-dotted Semiquaver"), 43);
  EXPECT_EQ(odd.GetCrotchetDuration(), 100);
}

TEST(NoteDurationNamesTest, OnlyTheExactLanguageQvwusaGivesAmericanNames) {
  const NoteDurationNames american(240, "qvwusa");
  EXPECT_EQ(american.GetName(360), "Dotted Quarter Note");
  EXPECT_EQ(american.GetName(15), "Sixty-fourth Note");
  EXPECT_EQ(american.GetName(840), "Doubled-dotted Half Note");
  EXPECT_EQ(american.GetName(3360), "Double-dotted Double Whole Note");
  EXPECT_FALSE(american.Contains("Crotchet"));

  // A different case, a trailing space or an empty string falls back to the British names instead
  // of failing.
  for (const char* language : {"qvweng", "QVWUSA", "qvwusa ", ""}) {
    const NoteDurationNames british(240, language);
    EXPECT_EQ(british.GetName(360), "Dotted Crotchet") << language;
    EXPECT_FALSE(british.Contains("Quarter Note")) << language;
  }
}

TEST(NoteDurationNamesTest, LookUpsAreExactAndAnswerZeroOrEmptyWhenUnknown) {
  const NoteDurationNames names(240, "qvweng");
  EXPECT_TRUE(names.Contains("Semibreve"));
  EXPECT_FALSE(names.Contains("semibreve"));
  EXPECT_EQ(names.GetDuration("crotchet"), 0);
  EXPECT_EQ(names.GetDuration(""), 0);
  EXPECT_EQ(names.GetName(241), "");

  std::vector<std::string_view> order;
  for (const auto& entry : names) {
    order.push_back(entry.name);
  }
  ASSERT_EQ(order.size(), 21u);
  EXPECT_EQ(order.front(), "Hemidemisemiquaver");
  EXPECT_EQ(order[9], "Crotchet");
  EXPECT_EQ(order.back(), "Double-dotted Breve");
}

TEST(NoteDurationNamesTest, SharedLengthsNameTheShorterDurationFirst) {
  const NoteDurationNames tiny(8, "qvweng");
  // 8 / 16 truncates to 0, which is also the answer for an unknown name.
  EXPECT_EQ(tiny.GetDuration("Hemidemisemiquaver"), 0);
  EXPECT_EQ(tiny.GetDuration("Demisemiquaver"), 1);
  EXPECT_EQ(tiny.GetDuration("Dotted Demisemiquaver"), 1);
  // 8 / 8 and 3 * 8 / 16 both give 1 tick, and the look-up by length settles on the undotted
  // duration.
  EXPECT_EQ(tiny.GetName(1), "Demisemiquaver");
}

TEST(NoteDurationNamesTest, AHugeCrotchetHoldsLengthsAtTheIntRange) {
  const int max = std::numeric_limits<int>::max();
  const NoteDurationNames huge(max, "qvweng");
  EXPECT_EQ(huge.GetDuration("Crotchet"), max);
  EXPECT_EQ(huge.GetDuration("Double-dotted Crotchet"), max);  // 7c / 4 is beyond the range
  // 3LL keeps the expected product from overflowing: 3 * 2147483647 is beyond int, but a quarter
  // of it, 1610612735, fits again. The limit applies to the result, not to the product.
  EXPECT_EQ(huge.GetDuration("Dotted Quaver"), static_cast<int>(3LL * max / 4));
}

}  // namespace
