/*
 * Checks a filter made of 30 flags and 128 control change bits, and its text form. The text has
 * three parts separated by single spaces: a state number, the flags and the control changes.
 * ToText derives the state from the control changes, and FromText lets the state override them, so
 * the two must agree for a text to read back unchanged. Wrong lengths come back as error messages,
 * while a wrong digit throws.
 */
#include "qvcleancore/symbols/filter.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

// Bitset text starts with the highest bit, so the two zeros at the end are bits 0 and 1.
const std::string kDefaultFlags = "111111111111111111111111111100";
const std::string kAllControlChanges(128, '1');

TEST(FilterTest, TheDefaultFilterWritesItsFlagsAndAllControlChanges) {
  const qv::Filter filter;
  EXPECT_EQ(filter.ToText(false), "1 " + kDefaultFlags + " " + kAllControlChanges);
  // The labelled form has names in place of the state number.
  EXPECT_EQ(filter.ToText(true), "m_flags " + kDefaultFlags + " m_controlChanges " + kAllControlChanges);
  EXPECT_EQ(filter.GetFlags().to_ulong(), 0x3FFFFFFCul);
}

// State 0 means that no control change is set, 1 that all are, and 2 that some are.
TEST(FilterTest, TheStateNumberSaysHowManyControlChangesAreSet) {
  qv::Filter::ControlChanges some;
  some.set(127);
  some.set(0);
  const qv::Filter none(qv::Filter::Flags(1), qv::Filter::ControlChanges());
  const qv::Filter partial(qv::Filter::Flags(1), some);
  EXPECT_EQ(none.ToText(false), "0 " + std::string(29, '0') + "1 " + std::string(128, '0'));
  EXPECT_EQ(partial.ToText(false), "2 " + std::string(29, '0') + "1 1" + std::string(126, '0') + "1");
}

TEST(FilterTest, TextReadsBackAndTheStatePartDecidesTheControlChanges) {
  // Bits 127 and 0 only, a pattern that differs from both all and none, so it shows whether the
  // bits or the state were used.
  const std::string someBits = "10" + std::string(125, '0') + "1";
  const struct {
    std::string state;
    std::string controlChanges;
    qv::Filter::ControlChanges expected;
  } cases[] = {
      {"1", someBits, qv::Filter::ControlChanges().set()},
      {"0", kAllControlChanges, qv::Filter::ControlChanges()},
      {"2", someBits, qv::Filter::ControlChanges(someBits)},
      {"", someBits, qv::Filter::ControlChanges(someBits)},  // anything but "0" and "1" keeps the bits
      {"11", someBits, qv::Filter::ControlChanges(someBits)},
  };
  for (const auto& c : cases) {
    const auto filter = qv::Filter::FromText(c.state + " " + kDefaultFlags + " " + c.controlChanges);
    ASSERT_TRUE(filter.has_value()) << c.state;
    EXPECT_EQ(filter->GetFlags(), qv::Filter().GetFlags());
    EXPECT_EQ(filter->GetControlChanges(), c.expected) << c.state;
  }
  // Some but not all control changes are set, so the state is written as 2 and the bits survive
  // the reading.
  const qv::Filter original(qv::Filter::Flags(0x2ABCDEF1ul), qv::Filter::ControlChanges(someBits));
  const auto copy = qv::Filter::FromText(original.ToText(false));
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(*copy, original);
}

TEST(FilterTest, MalformedTextGivesItsMessage) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"1", "Missing first delimiter ' '"},
      {"", "Missing first delimiter ' '"},
      {"1 " + kDefaultFlags, "Missing second delimiter ' '"},
      {"1 " + kDefaultFlags.substr(1) + " " + kAllControlChanges, "Flags bitset size mismatch"},
      {"1 " + kDefaultFlags.substr(1) + " 1", "Flags bitset size mismatch"},
      {"1 " + kDefaultFlags + " " + kAllControlChanges + "1", "ControlChanges bitset size mismatch"},
      {"1 " + kDefaultFlags + "  " + kAllControlChanges, "ControlChanges bitset size mismatch"},
  };
  for (const auto& c : cases) {
    const auto filter = qv::Filter::FromText(c.text);
    ASSERT_FALSE(filter.has_value()) << c.text;
    EXPECT_EQ(filter.error(), c.error) << c.text;
  }
  std::string badBit = kDefaultFlags;
  badBit[3] = '2';
  // The length is right here, so the text passes the size checks and the digit 2 is only met when
  // the bits are converted.
  EXPECT_THROW((void)qv::Filter::FromText("1 " + badBit + " " + kAllControlChanges), std::invalid_argument);
}

TEST(FilterTest, AssignCopiesAndSwapExchangesBothSets) {
  qv::Filter a;
  qv::Filter b(qv::Filter::Flags(5), qv::Filter::ControlChanges(3));
  const qv::Filter oldA = a;
  const qv::Filter oldB = b;
  a.Swap(b);
  EXPECT_EQ(a, oldB);
  EXPECT_EQ(b, oldA);
  // After the swap b holds the old values of a, so assigning it brings a back to its start.
  a.Assign(b);
  EXPECT_EQ(a, oldA);
}

TEST(FilterTest, TrackAndStaveContentEachTakeOneOfTwoFlagsAndFlagsBeyondTheSetAreClear) {
  struct Case {
    unsigned long flags;
    bool track;
    bool stave;
  };
  // Bits 0 and 2 allow track content, 1 and 3 stave content.
  for (const Case& c : {Case{0b0001, true, false}, Case{0b0100, true, false}, Case{0b0010, false, true},
                        Case{0b1000, false, true}, Case{0b10000, false, false}, Case{0x3FFFFFFCul, true, true}}) {
    const qv::Filter filter(qv::Filter::Flags(c.flags), {});
    EXPECT_EQ(filter.AllowsTrackContent(), c.track) << c.flags;
    EXPECT_EQ(filter.AllowsStaveContent(), c.stave) << c.flags;
  }
  const qv::Filter all(qv::Filter::Flags().set(), {});
  EXPECT_TRUE(all.Has(qv::kFilterChannelPressure));
  // The flags have indices 0 to 29. Asking for 30 must answer false, even with every flag set, and
  // not throw.
  EXPECT_FALSE(all.Has(30));
}

}  // namespace
