// The ruler construction: the marks of one system from the song's globals
// and key-signature lists, where a system ends, and the systems of a page.
//
// With the fixture's values (crotchet 960 ticks, one division a crotchet,
// head width 130, width factor 100, line gap 100) a beat is 390 units wide,
// a bar line has 98 in front of it and 195 behind it, so a 4/4 bar takes
// 1853 units. On A4 a system runs from 1450 (margin and two gaps) to 9249.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qvcore/layout/rulerconstructor.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/fake_text_measurer.h"

namespace qv::test {
namespace {

using T = RuleMarkType;
using graphics::OutputDeviceType;

constexpr int kLeftX = 1450;
constexpr int kRightX = 9249;
constexpr Tick kBar = 3840;

class RulerConstructorTest : public LayoutFixture {
 protected:
  RulerConstructorTest() { stave = AddStave("Piano"); }

  std::shared_ptr<Ruler> Construct(Tick start, int leftX = kLeftX, int rightX = kRightX) {
    auto ruler = std::make_shared<Ruler>(&context, &env.notifier, 1250, 2450, stave, stave);
    end = RulerConstructor::ConstructRuler(context, OutputDeviceType::Screen, ruler, start, leftX, rightX, stave);
    return ruler;
  }

  void NoResize() {
    context.config->SetBool("Debug.ResizeRulers", false);
    context.ReloadControlFlags();
  }

  static std::vector<RuleMark> MarksOfType(const Ruler& ruler, T type) {
    std::vector<RuleMark> found;
    for (const RuleMark& mark : ruler.GetMarks()) {
      if (mark.type == type) {
        found.push_back(mark);
      }
    }
    return found;
  }

  static std::vector<Tick> TicksOf(const std::vector<RuleMark>& marks) {
    std::vector<Tick> ticks;
    for (const RuleMark& mark : marks) {
      ticks.push_back(mark.tick);
    }
    return ticks;
  }

  // Every mark right of the one before it (or not left of it, where a
  // zero line gap gives the clef no room), ticks never falling.
  static void ExpectOrdered(const Ruler& ruler, bool strict = true) {
    const auto& marks = ruler.GetMarks();
    for (std::size_t i = 1; i < marks.size(); ++i) {
      if (strict) {
        EXPECT_LT(marks[i - 1].x, marks[i].x) << "mark " << i;
      } else {
        EXPECT_LE(marks[i - 1].x, marks[i].x) << "mark " << i;
      }
      EXPECT_LE(marks[i - 1].tick, marks[i].tick) << "mark " << i;
    }
  }

  std::shared_ptr<Stave> stave;
  Tick end = 0;
};

TEST_F(RulerConstructorTest, ASystemEndsBeforeTheBarThatOverflowsAndIsStretchedToTheWidth) {
  // Three bars fit; the fourth bar line overflows, so the system ends at the
  // third and the marks of the fourth bar are cut away.
  const auto ruler = Construct(0);
  EXPECT_EQ(end, 3 * kBar);
  EXPECT_EQ(ruler->GetEndTick(), 3 * kBar);
  EXPECT_EQ(TicksOf(MarksOfType(*ruler, T::Bar)), (std::vector<Tick>{0, kBar, 2 * kBar, 3 * kBar}));
  const auto& marks = ruler->GetMarks();
  EXPECT_EQ(marks.front(), RuleMark(kLeftX, 0, T::Bar));
  EXPECT_EQ(marks.back().type, T::Bar);
  // Stretched to the printable width (up to the truncation).
  EXPECT_GE(marks.back().x, kRightX - 1);
  EXPECT_LE(marks.back().x, kRightX);
  ExpectOrdered(*ruler);

  // Without clipping the overflowing bar's marks stay behind the end.
  context.config->SetBool("Debug.ClipRulers", false);
  context.ReloadControlFlags();
  EXPECT_GT(Construct(0)->GetMarks().back().tick, 3 * kBar);
}

TEST_F(RulerConstructorTest, EverySystemOpensWithBarClefAndTheKeyInForce) {
  NoResize();
  AddKeySig(stave, 0, KeySigType::DMajor);
  const auto ruler = Construct(0);
  const auto& marks = ruler->GetMarks();
  ASSERT_GE(marks.size(), 4u);
  EXPECT_EQ(marks[0], RuleMark(kLeftX, 0, T::Bar));
  EXPECT_EQ(marks[1], RuleMark(kLeftX + 2 * (kGap / 2), 0, T::Clef));
  EXPECT_EQ(marks[2], RuleMark(marks[1].x + 3 * kGap + kGap / 2, 0, T::KeySig));
  EXPECT_EQ(marks[3].type, T::Division);
  ExpectOrdered(*ruler);

  const Tick second = end;
  const auto next = Construct(second);
  EXPECT_EQ(next->GetMarks()[0], RuleMark(kLeftX, second, T::Bar));
  EXPECT_EQ(next->GetMarks()[1], RuleMark(kLeftX + 2 * (kGap / 2), second, T::Clef));
  EXPECT_EQ(next->GetMarks()[2].type, T::KeySig);
}

TEST_F(RulerConstructorTest, MarksAreSpacedByTimeWithFixedSpaceAroundBarLines) {
  NoResize();
  const auto ruler = Construct(0);
  const auto divisions = MarksOfType(*ruler, T::Division);
  ASSERT_GE(divisions.size(), 6u);
  // The opening: bar, half a gap, clef, half a gap, 3 gaps of clef, 2.5 gaps
  // (room for the first note's accidental).
  EXPECT_EQ(divisions[0], RuleMark(kLeftX + 50 + 50 + 300 + 250, 0, T::Division));
  EXPECT_EQ(divisions[1].x - divisions[0].x, 390);
  const auto pads = MarksOfType(*ruler, T::Pad);
  const auto bars = MarksOfType(*ruler, T::Bar);
  EXPECT_EQ(pads[0], RuleMark(divisions[0].x + 4 * 390, kBar, T::Pad));
  EXPECT_EQ(bars[1], RuleMark(pads[0].x + 98, kBar, T::Bar));
  EXPECT_EQ(divisions[4], RuleMark(bars[1].x + 195, kBar, T::Division));
  EXPECT_LT(ruler->GetMarks().back().x, kRightX) << "not stretched";
}

TEST_F(RulerConstructorTest, AFirstBarWiderThanTheSystemIsKeptAndSqueezed) {
  context.widthFactor = 1000;  // a bar of 15,600 units
  const auto ruler = Construct(0);
  EXPECT_EQ(end, kBar);
  EXPECT_EQ(TicksOf(MarksOfType(*ruler, T::Bar)), (std::vector<Tick>{0, kBar}));
  EXPECT_LE(ruler->GetMarks().back().x, kRightX);
  ExpectOrdered(*ruler);

  // An opening that alone passes the right edge ends the system at once.
  const auto none = Construct(0, 5000, 100);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(none->GetEndTick(), 0);
}

TEST_F(RulerConstructorTest, EndMarksEndTheSystemAtTheNextBarLineAndDecideTheStretch) {
  // Neither a part nor the end: it ends nothing.
  AddEnd(kBar + 100, false, false, true);
  Construct(0);
  EXPECT_EQ(end, 3 * kBar);

  const auto mark = AddEnd(2 * kBar + 100, true, false, false);
  auto ruler = Construct(0);
  EXPECT_EQ(end, 3 * kBar);
  EXPECT_EQ(ruler->GetMarks().back(), RuleMark(kLeftX + 650 + 12 * 390 + 2 * (98 + 195) + 98, 3 * kBar, T::Bar))
      << "an end mark that does not ask for justification leaves the system short";

  mark->SetJustify(true);
  ruler = Construct(0);
  EXPECT_GE(ruler->GetMarks().back().x, kRightX - 1);

  // A start after the song's end changes nothing.
  const std::vector<RuleMark> before = ruler->GetMarks();
  const Tick result = RulerConstructor::ConstructRuler(context, OutputDeviceType::Screen, ruler, 5 * kBar, kLeftX,
                                                       kRightX, stave);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ruler->GetMarks(), before);
}

TEST_F(RulerConstructorTest, ALastSystemLeftUnstretchedStillEndsWithinItsWidth) {
  // With no space behind bar lines a bar line may stand up to half a beat
  // beyond the right edge without the system counting as full.
  context.displayIni.spaceAfterBarLine = 0;
  AddEnd(2 * kBar + 100, true, false, false);
  const auto ruler = Construct(0, kLeftX, 6900);
  EXPECT_EQ(end, 3 * kBar);
  EXPECT_EQ(ruler->GetMarks().back().tick, 3 * kBar);
  EXPECT_LE(ruler->GetMarks().back().x, 6900);
  ExpectOrdered(*ruler, false);  // each bar line and the division behind it share an x
}

TEST_F(RulerConstructorTest, PadsTripletsAndTimeSignatureChanges) {
  NoResize();
  AddPad(480, 4);  // between divisions: 200 units of space
  AddPad(960, 4);  // on a division
  AddTimeSig(kBar, 3, 4);
  auto ruler = Construct(0);
  const auto pads = MarksOfType(*ruler, T::Pad);
  ASSERT_GE(pads.size(), 3u);
  // Half a division behind the first, which stands 650 units in.
  EXPECT_EQ(pads[0], RuleMark(kLeftX + 650 + 195, 480, T::Pad));
  EXPECT_EQ(pads[1], RuleMark(pads[0].x + 200, 480, T::Pad));
  // On a division tick one Pad mark stands behind the division mark.
  EXPECT_EQ(pads[2], RuleMark(pads[1].x + 195 + 200, 960, T::Pad));
  const auto divisions = MarksOfType(*ruler, T::Division);
  EXPECT_EQ(divisions[1], RuleMark(pads[1].x + 195, 960, T::Division));
  // 3/4 from the second bar line on.
  const auto bars = TicksOf(MarksOfType(*ruler, T::Bar));
  ASSERT_GE(bars.size(), 3u);
  EXPECT_EQ(bars[2], kBar + 2880);
  EXPECT_EQ(TicksOf(MarksOfType(*ruler, T::TimeSig)), std::vector<Tick>{kBar});
  ExpectOrdered(*ruler);

  // With triplets the candidate moves by two thirds of a division, and the
  // marks off the division grid are triplet marks; a pad's tick is a stop
  // but no division.
  context.useTriplets = true;
  ruler = Construct(0);
  std::vector<std::pair<Tick, T>> firstBar;
  for (const RuleMark& mark : ruler->GetMarks()) {
    if (mark.tick < kBar && (mark.type == T::Division || mark.type == T::Triplet)) {
      firstBar.emplace_back(mark.tick, mark.type);
    }
  }
  const std::vector<std::pair<Tick, T>> expected = {{0, T::Division},    {640, T::Triplet},  {1280, T::Triplet},
                                                    {1920, T::Division}, {2560, T::Triplet}, {3200, T::Triplet}};
  EXPECT_EQ(firstBar, expected);
  ExpectOrdered(*ruler);
}

class PageConstructionTest : public RulerConstructorTest {
 protected:
  PageConstructionTest() { context.textMeasurer = &measurer; }

  std::vector<std::shared_ptr<Ruler>> LayOutPage(int page, Tick firstTick) {
    layout.ClearRulers();
    RulerConstructor::ConstructRulers(context, &env.notifier, OutputDeviceType::Screen, page, firstTick,
                                      pageDetails->MakeTitleMeasure());
    return layout.GetRulers();
  }

  FakeTextMeasurer measurer;
};

TEST_F(PageConstructionTest, SystemsStackFromTheTopMarginWhileTheyFit) {
  const auto rulers = LayOutPage(1, 0);
  // One stave of 12 gaps: 10 systems of 1200 in 12,350 units.
  ASSERT_EQ(rulers.size(), 10u);
  for (std::size_t i = 0; i < rulers.size(); ++i) {
    EXPECT_EQ(rulers[i]->GetTop(), 1250 + static_cast<int>(i) * 1200);
    EXPECT_EQ(rulers[i]->GetBottom(), rulers[i]->GetTop() + 1200);
    EXPECT_EQ(rulers[i]->GetMarks().front().x, kLeftX);
    EXPECT_LE(rulers[i]->GetMarks().back().x, kRightX);
    if (i > 0) {
      EXPECT_EQ(rulers[i]->GetStartTick(), rulers[i - 1]->GetEndTick());
    }
  }
  EXPECT_EQ(layout.GetCurrentRuler(), rulers.front());
  EXPECT_EQ(pageDetails->GetPageTicks(1), std::make_pair(Tick{0}, rulers.back()->GetEndTick()));

  // Without a shown stave nothing is laid out.
  stave->SetHidden(true);
  EXPECT_TRUE(LayOutPage(2, 0).empty());
  EXPECT_EQ(pageDetails->GetPageTicks(2), std::make_pair(Tick{0}, Tick{0}));
}

TEST_F(PageConstructionTest, TitlesOnTheLeftWidenTheOpeningSystemAndShortTitlesCutWholeCharacters) {
  AddStave("Flûte alto");  // 10 characters, 11 bytes
  context.titlePosition = 2;
  // 10 characters of 10 units and one line gap.
  EXPECT_EQ(RulerConstructor::MaxStaveTitleWidth(context, 0, pageDetails->MakeTitleMeasure()), 200);
  auto rulers = LayOutPage(1, 0);
  EXPECT_EQ(rulers[0]->GetMarks().front().x, kLeftX + 200);
  EXPECT_EQ(rulers[1]->GetMarks().front().x, kLeftX);
  const Tick page2 = rulers.back()->GetEndTick();
  rulers = LayOutPage(2, page2);
  EXPECT_EQ(rulers[0]->GetMarks().front().x, kLeftX) << "titles repeat only with the setting";

  context.repeatStaveTitlesEachPage = true;
  context.shortStaveTitleLength = 3;
  EXPECT_EQ(StaveTitleForPage("Flûte alto", 1, 3), "Flû");
  EXPECT_EQ(StaveTitleForPage("Flûte alto", 0, 3), "Flûte alto");
  EXPECT_EQ(StaveTitleForPage("Ob", 1, 3), "Ob");
  EXPECT_EQ(StaveTitleForPage(std::string("\xC3", 1) + "xyz", 1, 2), std::string("\xC3", 1) + "x");
  rulers = LayOutPage(2, page2);
  EXPECT_EQ(rulers[0]->GetMarks().front().x, kLeftX + 30 + kGap) << "Pia, Flû";
  EXPECT_EQ(rulers[1]->GetMarks().front().x, kLeftX);
  EXPECT_EQ(measurer.Requests().back().text, "Flû");

  context.titlePosition = 0;
  EXPECT_EQ(LayOutPage(1, 0)[0]->GetMarks().front().x, kLeftX);
}

TEST_F(PageConstructionTest, ATitleWiderThanTheSystemLeavesHalfOfItToTheMusic) {
  AddStave(std::string(1000, 'x'));  // 10,000 units and a gap: wider than the system
  context.titlePosition = 2;
  const int half = (kRightX - kLeftX) / 2;
  EXPECT_EQ(RulerConstructor::MaxTitleColumnWidth(context), half);
  const auto rulers = LayOutPage(1, 0);
  ASSERT_FALSE(rulers.empty());
  EXPECT_EQ(rulers[0]->GetMarks().front().x, kLeftX + half);
  EXPECT_GE(MarksOfType(*rulers[0], T::Bar).size(), 2u) << "the opening system holds a bar";
  for (const auto& ruler : rulers) {
    EXPECT_GT(ruler->GetEndTick(), ruler->GetStartTick());
    ExpectOrdered(*ruler);
  }
}

TEST_F(PageConstructionTest, APageOfPartOfTheStavesGetsRulersOfThatPart) {
  for (int i = 0; i < 11; ++i) {
    AddStave("Stave " + std::to_string(i));  // 12 staves in all: two pages a system
  }
  const auto rulers = LayOutPage(2, 0);
  ASSERT_FALSE(rulers.empty());
  const int firstOnPage2 = rulers[0]->GetFirstStave()->GetStaveNumber();
  EXPECT_GT(firstOnPage2, 0);
  EXPECT_EQ(rulers[0]->GetLastStave()->GetStaveNumber(), 11);
  EXPECT_EQ(LayOutPage(1, 0)[0]->GetLastStave()->GetStaveNumber(), firstOnPage2 - 1);
}

TEST_F(RulerConstructorTest, MetersWithoutLengthStillAdvance) {
  // A crotchet of 1 tick and a denominator of 64 give beats of 0 ticks,
  // held at 1; the system still fills and ends.
  context.crotchetDuration = 1;
  context.ticksPerDivision = 0;
  AddTimeSig(0, 3, 64);
  const auto ruler = Construct(0);
  EXPECT_GT(end, 0);
  EXPECT_GE(MarksOfType(*ruler, T::Bar).size(), 2u);
  ExpectOrdered(*ruler);
}

TEST_F(PageConstructionTest, ZeroLineGapsAndWidthsStillEndEveryPage) {
  context.lineGap = 0;
  context.headWidth = 0;
  context.useTriplets = true;
  const auto rulers = LayOutPage(1, 0);
  EXPECT_EQ(rulers.size(), static_cast<std::size_t>(RulerConstructor::kMaxSystemsPerPage));
  for (const auto& ruler : rulers) {
    ExpectOrdered(*ruler, false);
    EXPECT_GT(ruler->GetEndTick(), ruler->GetStartTick());
  }
}

}  // namespace
}  // namespace qv::test
