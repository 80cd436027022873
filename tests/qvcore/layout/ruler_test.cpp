// Rule marks and rulers: tick to x and back, the nearest mark, the staves of
// a ruler and pitch to y and back.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qvcore/layout/ruler.h"
#include "tests/qvcore/layout/layout_fixture.h"

namespace qv::test {
namespace {

using T = RuleMarkType;

class RulerTest : public LayoutFixture {
 protected:
  // A bar line, a clef and a division at tick 0; divisions at 240 and 480;
  // a bar line at 960. The ruler covers 0 up to 960.
  std::shared_ptr<Ruler> FourMarkRuler() {
    return MakeRuler(0, 1200, nullptr, nullptr,
                     {RuleMark(100, 0, T::Bar), RuleMark(150, 0, T::Clef), RuleMark(300, 0, T::Division),
                      RuleMark(500, 240, T::Division), RuleMark(650, 480, T::Division), RuleMark(900, 960, T::Bar)},
                     0, 960);
  }
};

TEST_F(RulerTest, TickToXPicksMarksAtOneTickInterpolatesWithTruncationAndNamesItsFailures) {
  const std::shared_ptr<Ruler> ruler = FourMarkRuler();
  struct Case {
    Tick tick;
    RuleMarkType type;
    std::optional<int> x;
    std::string error;
  };
  const std::vector<Case> cases = {
      {0, T::AnyLeft, 100, ""},
      {0, T::AnyRight, 300, ""},
      {0, T::Clef, 150, ""},
      {120, T::AnyLeft, 400, ""},        // 300 + 120/240 * 200
      {1, T::AnyRight, 300, ""},         // 300 + 0.83 truncated
      {239, T::AnyRight, 499, ""},       // 300 + 199.17 truncated
      {960, T::AnyLeft, 900, ""},
      {480, T::Division, 650, ""},
      {0, T::TimeSig, std::nullopt, "could not find ruleMark"},
      {-1, T::AnyLeft, std::nullopt, "lowRuleMark not valid"},
      {961, T::AnyRight, std::nullopt, "lowRuleMark not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tick);
    const Expected<int> x = ruler->GetXOfTick(c.tick, c.type, Snap::On);
    if (c.x.has_value()) {
      ASSERT_TRUE(x.has_value()) << x.error().Message();
      EXPECT_EQ(*x, *c.x);
      EXPECT_EQ(*ruler->GetXOfTick(c.tick, c.type, Snap::Off), *c.x) << "the snap changes nothing";
    } else {
      ASSERT_FALSE(x.has_value());
      EXPECT_EQ(x.error().Message(), c.error);
      EXPECT_EQ(x.error().Code(), 14);
      EXPECT_EQ(x.error().Detail(), 1);
    }
  }
  EXPECT_EQ(ruler->GetLeftXPos(), 100);
  EXPECT_EQ(ruler->GetRightXPos(), 900);
}

TEST_F(RulerTest, XToTickClampsAtBothEndsSnapsHalfwayToTheLaterMarkAndStepsBackFromTheEndTick) {
  const std::shared_ptr<Ruler> ruler = FourMarkRuler();
  struct Case {
    int x;
    Snap snap;
    Tick tick;
  };
  const std::vector<Case> cases = {
      {50, Snap::On, 0},     // left of the first mark
      {950, Snap::On, 959},  // right of the last mark: its tick minus 1
      {400, Snap::On, 240},  // halfway between 300 and 500: the later
      {399, Snap::On, 0},
      {400, Snap::Off, 120},
      {499, Snap::Off, 238},  // 0 + 240 * 199/200 truncated
      {890, Snap::Off, 940},  // 480 + 480 * 240/250 truncated
      {800, Snap::On, 959},  // the nearer mark is the end tick: one earlier
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ruler->GetTickOfX(c.x, c.snap), c.tick);
  }
  EXPECT_EQ(MakeRuler(0, 10, nullptr, nullptr, {}, 0, 0)->GetTickOfX(10, Snap::On), -1);

  // Snapping halfway goes to the earlier mark when the later one is the
  // current ruler's end.
  layout.AddRuler(ruler);
  EXPECT_EQ(ruler->GetTickOfX(775, Snap::On), 480);
}

TEST_F(RulerTest, NearestMarkOfTypesTakesTheLaterOnATieAndFailsOnEmptyOrUnmatchedRulers) {
  const std::shared_ptr<Ruler> ruler = FourMarkRuler();
  const std::vector<T> divisions{T::Division};
  EXPECT_EQ(ruler->GetRuleMarkOfX(400, divisions)->x, 500);
  EXPECT_EQ(ruler->GetRuleMarkOfX(399, divisions)->x, 300);
  EXPECT_EQ(ruler->GetRuleMarkOfX(2000, divisions)->x, 650);
  EXPECT_EQ(ruler->GetRuleMarkOfX(0, {T::Bar})->x, 100);
  EXPECT_EQ(ruler->GetRuleMarkOfX(0, {T::Pad}).error().Message(), "filteredMarks expected to have values");
  EXPECT_EQ(MakeRuler(0, 10, nullptr, nullptr, {}, 0, 0)->GetRuleMarkOfX(0, divisions).error().Message(),
            "m_list expected to have values");
}

TEST_F(RulerTest, EditingKeepsEqualXInArrivalOrderCutsAfterTheBarAndScalesAboutTheFirstMark) {
  auto ruler = MakeRuler(0, 10, nullptr, nullptr,
                         {RuleMark(100, 0, T::Bar), RuleMark(300, 0, T::Division), RuleMark(300, 240, T::Pad),
                          RuleMark(200, 0, T::Clef), RuleMark(500, 480, T::Bar), RuleMark(600, 480, T::Clef),
                          RuleMark(700, 480, T::Division)},
                         0, 480);
  std::vector<T> order;
  for (const RuleMark& mark : ruler->GetMarks()) {
    order.push_back(mark.type);
  }
  EXPECT_EQ(order, (std::vector<T>{T::Bar, T::Clef, T::Division, T::Pad, T::Bar, T::Clef, T::Division}));

  ruler->RemoveMarksAfterBar(480);
  ASSERT_EQ(ruler->GetMarks().size(), 5u);
  EXPECT_EQ(ruler->GetMarks().back(), RuleMark(500, 480, T::Bar));
  ruler->RemoveMarksAfterBar(481);  // no bar at or after it
  EXPECT_EQ(ruler->GetMarks().size(), 5u);

  ruler->ScaleMarksToX(900);  // ratio 2
  std::vector<int> xs;
  for (const RuleMark& mark : ruler->GetMarks()) {
    xs.push_back(mark.x);
  }
  EXPECT_EQ(xs, (std::vector<int>{100, 300, 500, 500, 900}));

  auto flat = MakeRuler(0, 10, nullptr, nullptr, {RuleMark(100, 0, T::Bar), RuleMark(100, 0, T::Clef)}, 0, 0);
  flat->ScaleMarksToX(900);
  EXPECT_EQ(flat->GetMarks().back().x, 100);
}

TEST_F(RulerTest, StaveQueriesUseTheStaveRangeAndPreferTheEarlierStaveOnATie) {
  const auto upper = AddStave("Upper");  // band 1000..2200 on the page, middle 1600
  const auto lower = AddStave("Lower");
  lower->SetScreenOffset(1200);  // band 2200..3400, middle 2800
  const auto outside = AddStave("Outside");
  const auto ruler = MakeRuler(1000, 3400, upper, lower, {}, 0, 0);
  EXPECT_TRUE(ruler->ContainsStave(lower));
  EXPECT_FALSE(ruler->ContainsStave(outside));
  EXPECT_FALSE(ruler->ContainsStave(nullptr));
  EXPECT_EQ(ruler->GetStaveAtY(1000 + 1200), upper) << "equally far from both middles";
  EXPECT_EQ(ruler->GetStaveAtY(1000 + 1201), lower);
  EXPECT_EQ(MakeRuler(0, 10, outside, outside, {}, 0, 0)->GetStaveAtY(0), outside);

  // Each band widened by the neighbour's space on the screen.
  layout.AddRuler(ruler);
  EXPECT_EQ(ruler->GetStaveYRange(graphics::OutputDeviceType::Screen, upper), std::make_pair(1000, 2600));
  EXPECT_EQ(ruler->GetStaveYRange(graphics::OutputDeviceType::Screen, lower), std::make_pair(1800, 3400));
  EXPECT_FALSE(ruler->GetStaveYRange(graphics::OutputDeviceType::Screen, outside).has_value());
  EXPECT_TRUE(ruler->IsYOnStave(graphics::OutputDeviceType::Screen, lower, 1900));
  EXPECT_FALSE(ruler->IsYOnStave(graphics::OutputDeviceType::Screen, upper, 2700));
}

TEST_F(RulerTest, PitchToYAndBackFollowTheClefsAndNeverGoBelowFive) {
  const auto stave = AddStave("Piano");  // middle line 600 below the top
  AddClef(stave, 960, ClefType::Bass);
  const auto other = AddStave("Other");
  const auto ruler = MakeRuler(1000, 2200, stave, stave, {}, 0, 1920);

  // Treble: middle C lies 3 gaps (6 half gaps) below the middle line.
  EXPECT_EQ(*ruler->GetYOffsetFromPitchOnStave(stave, 35, 0), 600 + 300);
  EXPECT_EQ(ruler->GetYFromPitchOnStave(stave, 41, 0), 1000 + 600);  // B above middle C
  // Bass at 960: middle C 3 gaps above the middle line.
  EXPECT_EQ(ruler->GetYFromPitchOnStave(stave, 35, 960), 1000 + 300);
  EXPECT_EQ(ruler->GetYFromDefaultClefPitchOnStave(stave, 35), 1000 + 900) << "the clef is not consulted";
  EXPECT_EQ(ruler->GetYFromPitchOnStave(other, 35, 0), -1);
  EXPECT_EQ(ruler->GetYFromDefaultClefPitchOnStave(other, 35), -1);
  EXPECT_EQ(ruler->GetYOffsetFromPitchOnStave(other, 35, 0).error().Message(), "Stave Other not included in test set");

  EXPECT_EQ(*ruler->GetPitchFromYPosOnStave(stave, 1000 + 900), 35);
  EXPECT_EQ(*ruler->GetPitchFromYPosOnStave(stave, 1000 + 875), 36) << "a quarter gap rounds half away";
  EXPECT_EQ(*ruler->GetPitchFromYPosOnStave(stave, 100000), 5);
  // Middle C under the bass clef sits where A above middle C sits under the
  // treble clef at the start of the song.
  EXPECT_EQ(*ruler->GetPitchFromPitchPosOnStave(stave, 960, 35), 47);

  const auto orphan = MakeStave("Orphan", 0);
  const auto orphanRuler = MakeRuler(0, 100, orphan, orphan, {}, 0, 0);
  EXPECT_EQ(orphanRuler->GetPitchFromYPosOnStave(orphan, 0).error().Message(), "attempting to lock song");
  EXPECT_EQ(orphanRuler->GetYOffsetFromPitchOnStave(orphan, 35, 0).error().Message(), "attempting to lock song");

  // No stave at all: an error, never a crash.
  EXPECT_EQ(ruler->GetYOffsetFromPitchOnStave(nullptr, 35, 0).error().Message(), "Stave  not included in test set");
  EXPECT_EQ(ruler->GetPitchFromYPosOnStave(nullptr, 1000).error().Message(), "Stave  not included in test set");
  EXPECT_EQ(ruler->GetPitchFromPitchPosOnStave(nullptr, 0, 35).error().Message(), "Stave  not included in test set");
}

TEST_F(RulerTest, AGoneEndStaveLeavesTheRangeEmpty) {
  auto first = MakeStave("First", 0);
  const auto last = AddStave("Last");
  const auto ruler = MakeRuler(0, 100, first, last, {}, 0, 0);
  EXPECT_TRUE(ruler->ContainsStave(last));
  first.reset();
  EXPECT_FALSE(ruler->ContainsStave(last));
  EXPECT_EQ(ruler->GetFirstStave(), nullptr);
}

}  // namespace
}  // namespace qv::test
