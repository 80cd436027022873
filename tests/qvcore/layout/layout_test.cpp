// The layout: its rulers in tick order and the current ruler, page positions
// of a tick and pitch on a stave, snapping a page point to the score, the
// staves around a stave, and the text forms of positions.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/text_forms.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/markerstate.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/recording_subscriber.h"

namespace qv::test {
namespace {

using T = RuleMarkType;
using graphics::OutputDeviceType;

// Feeds hand-built rulers to the fixture's layout and compares the answers with values that can be
// worked out on paper. A ruler takes part in queries only once AddRuler has run, so several tests
// query the empty layout first and add rulers afterwards. AddRuler also makes its ruler the
// current one, which decides the answers of queries that name no ruler. Vertical results start
// from the ruler's top plus 600 for the middle line, with 50 units to a half gap; horizontal ones
// are interpolated between marks. GoogleTest builds a new fixture for each test, so staves and
// rulers never carry over.
class LayoutTest : public LayoutFixture {
 protected:
  // Two systems of one stave each: ticks 0..960 at top 1000 and 960..1920
  // at top 2400, each with marks at x 100 (start) and 900 (end).
  void TwoSystems(const std::shared_ptr<Stave>& stave) {
    // In both systems 800 units of x cover 960 ticks, so x 500 is the middle of a system: tick 480
    // here and 1440 in the second.
    first = MakeRuler(1000, 2200, stave, stave, {RuleMark(100, 0, T::Bar), RuleMark(900, 960, T::Bar)}, 0, 960);
    second =
        MakeRuler(2400, 3600, stave, stave, {RuleMark(100, 960, T::Bar), RuleMark(900, 1920, T::Bar)}, 960, 1920);
    layout.AddRuler(first);
    layout.AddRuler(second);
    // Adding second made it current, so first has to be chosen again; without this, queries on the
    // current ruler would measure from 2400 instead of 1000.
    layout.SetCurrentRuler(first);
  }

  std::shared_ptr<Ruler> first;
  std::shared_ptr<Ruler> second;
};

TEST_F(LayoutTest, TheRulerOfATickIncludesTheLastRulersEndAndNothingInGapsOrBeyond) {
  const auto stave = AddStave("Piano");
  const auto a = MakeRuler(0, 10, stave, stave, {}, 0, 960);
  const auto b = MakeRuler(0, 10, stave, stave, {}, 1000, 1920);
  // Added in reverse, so the expected order {a, b} can only come from sorting by start tick.
  layout.AddRuler(b);
  layout.AddRuler(a);
  EXPECT_EQ(layout.GetRulers(), (std::vector<std::shared_ptr<Ruler>>{a, b}));
  EXPECT_EQ(layout.GetRulerOfTick(0), a);
  EXPECT_EQ(layout.GetRulerOfTick(959), a);
  EXPECT_EQ(layout.GetRulerOfTick(970), nullptr) << "a gap between rulers";
  EXPECT_EQ(layout.GetRulerOfTick(-1), nullptr);
  // The end tick still belongs to the last ruler, while one tick more finds nothing.
  EXPECT_EQ(layout.GetRulerOfTick(1920), b);
  EXPECT_EQ(layout.GetRulerOfTick(1921), nullptr);
  // A tick without a ruler gives -1 as its top, since there is no ruler to read it from.
  EXPECT_EQ(layout.GetRulerTopOfTick(1921), -1);

  // Equal start ticks keep their order of arrival; the later is current.
  const auto c = MakeRuler(0, 10, stave, stave, {}, 0, 500);
  layout.AddRuler(c);
  // c starts at 0 like a, so it goes behind a but before b, which starts at 1000.
  EXPECT_EQ(layout.GetRulers()[1], c);
  EXPECT_EQ(layout.GetCurrentRuler(), c);

  layout.SetCurrentRulerForTick(1500);
  EXPECT_EQ(layout.GetCurrentRuler(), b);
  layout.SetCurrentRulerForTick(970);  // no ruler: unchanged
  EXPECT_EQ(layout.GetCurrentRuler(), b);
}

TEST_F(LayoutTest, CurrentRulerIsPublishedOncePerRealChange) {
  RecordingSubscriber subscriber(env.notifier);
  subscriber.WatchProperty(PropertyId::CurrentRuler);
  layout.ClearRulers();  // nothing was current
  EXPECT_TRUE(subscriber.PropertyValues(PropertyId::CurrentRuler).empty());
  const auto a = MakeRuler(0, 10, nullptr, nullptr, {}, 0, 960);
  layout.AddRuler(a);
  // AddRuler has already made a current, so setting it again must publish nothing; the single
  // recorded value below is the one from AddRuler.
  layout.SetCurrentRuler(a);
  EXPECT_EQ(subscriber.PropertyValues(PropertyId::CurrentRuler), std::vector<std::string>{""});
  EXPECT_EQ(layout.GetCurrentRulerEndTick(), 960);
  layout.ClearRulers();
  // The recorder keeps adding up: one publication from AddRuler and one from clearing a ruler that
  // was current.
  EXPECT_EQ(subscriber.PropertyValues(PropertyId::CurrentRuler).size(), 2u);
  EXPECT_FALSE(layout.HasRulers());
  EXPECT_EQ(layout.GetCurrentRulerTop(), -1);
  EXPECT_EQ(layout.GetCurrentRulerEndTick(), -1);
}

TEST_F(LayoutTest, CalcPositionNamesEachFailureAndPlacesPitchesOnTheStave) {
  const auto stave = AddStave("Piano");
  const auto hidden = AddStave("Hidden");
  const auto unprintable = AddStave("Unprintable");
  // Hiding counts on the screen and in a metafile, the printable flag on the printer. The cases
  // below try each flag on its own device, and the two successes after the loop try it on the
  // other.
  hidden->SetHidden(true);
  unprintable->SetPrintable(false);
  struct Case {
    OutputDeviceType device;
    Tick tick;
    std::shared_ptr<const Stave> stave;
    std::string error;
  };
  const Case noRulers{OutputDeviceType::Screen, 0, stave, "rulers don't exist in CalcPosition"};
  // Must run before AddRuler: the error for a layout without rulers can only be seen while the
  // layout is empty.
  const Expected<geom::Point<int>> none = layout.CalcPosition(noRulers.device, 0, 35, stave, T::AnyRight, true);
  EXPECT_EQ(none.error().Message(), noRulers.error);

  // The ruler runs from the first stave to the last and so takes in the hidden one between them;
  // the refusals below therefore come from the flags, not from a stave outside the ruler.
  const auto ruler = MakeRuler(1000, 5000, stave, unprintable,
                               {RuleMark(100, 0, T::Bar), RuleMark(500, 480, T::Division), RuleMark(900, 960, T::Bar)},
                               0, 960);
  layout.AddRuler(ruler);
  // Tick 961 is one past the ruler's end; 960 itself is accepted further down.
  const std::vector<Case> failures = {
      {OutputDeviceType::Screen, 0, nullptr, "null stave passed to CalcPosition"},
      {OutputDeviceType::Screen, 961, stave, "cannot get ruler in CalcPosition"},
      {OutputDeviceType::Screen, 0, hidden, "request not expected when stave is hidden CalcPosition"},
      {OutputDeviceType::Metafile, 0, hidden, "request not expected when stave is hidden CalcPosition"},
      {OutputDeviceType::Printer, 0, unprintable,
       "request not expected when printing and stave is not printable CalcPosition"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.error);
    const auto position = layout.CalcPosition(c.device, c.tick, 35, c.stave, T::AnyRight, true);
    // Stops the test here if a position came back, because error() may only be read on a failure.
    ASSERT_FALSE(position.has_value());
    EXPECT_EQ(position.error().Message(), c.error);
    ASSERT_TRUE(position.error().Location().has_value());
    // Only part of the path is compared, as the directories in front of it depend on where the
    // build runs.
    EXPECT_NE(std::string(position.error().Location()->file_name()).find("qvcore/layout/layout"), std::string::npos);
  }
  EXPECT_TRUE(layout.CalcPosition(OutputDeviceType::Printer, 0, 35, hidden, T::AnyRight, true).has_value());
  EXPECT_TRUE(layout.CalcPosition(OutputDeviceType::Screen, 0, 35, unprintable, T::AnyRight, true).has_value());

  // Middle line 600 below the ruler's top; middle C 300 below that.
  EXPECT_EQ(*layout.CalcPosition(OutputDeviceType::Screen, 240, -1, stave, T::AnyRight, true),
            (geom::Point<int>{300, 1600}));
  // Tick 960 sits on the last mark, so x is 900 without interpolation, while tick 240 above lies
  // halfway from 100 to 500 and gives 300. Pitch -1 stands for the middle line itself at 1600;
  // pitch 35 is middle C, 1600 + 300.
  EXPECT_EQ(*layout.CalcPosition(OutputDeviceType::Screen, 960, 35, stave, T::AnyRight, true),
            (geom::Point<int>{900, 1900}));
  AddClef(stave, 480, ClefType::Bass);
  // Under the bass clef middle C lies three gaps above the middle line: 1600 - 300.
  EXPECT_EQ(layout.CalcPosition(OutputDeviceType::Screen, 480, 35, stave, T::AnyRight, true)->y, 1300);
  // With false as the last argument the bass clef is passed over and middle C returns to its
  // treble place at 1900.
  EXPECT_EQ(layout.CalcPosition(OutputDeviceType::Screen, 480, 35, stave, T::AnyRight, false)->y, 1900);
}

TEST_F(LayoutTest, AdjustedPositionSnapsToMarksAndHalfGaps) {
  const auto stave = AddStave("Piano");
  const std::vector<T> divisions{T::Division, T::Bar};
  const geom::Point<int> point{420, 1640};
  // With no rulers there is nothing to snap to: the point comes back untouched beside an invalid
  // position.
  const auto [invalid, unchanged] =
      layout.GetAdjustedPosition(OutputDeviceType::Screen, kGap, Snap::On, divisions, stave, point);
  EXPECT_FALSE(invalid.IsValid());
  EXPECT_EQ(unchanged, point);
  EXPECT_EQ(invalid, ScorePos());

  const auto ruler = MakeRuler(1000, 2200, stave, stave,
                               {RuleMark(100, 0, T::Bar), RuleMark(500, 480, T::Division), RuleMark(900, 960, T::Bar)},
                               0, 960);
  layout.AddRuler(ruler);
  struct Case {
    Snap snap;
    geom::Point<int> point;
    geom::Point<int> snapped;
    Tick tick;
    // Counted from the middle line, which is 35 whatever the clef, with one step for each half gap
    // of 50 units. This differs from CalcPosition, where 35 is middle C.
    NotePitch pitch;
  };
  // The middle line lies at 1600.
  const std::vector<Case> cases = {
      {Snap::On, {420, 1575}, {500, 1550}, 480, 36},  // a quarter gap above: one step up
      {Snap::On, {290, 1625}, {100, 1650}, 0, 34},    // a quarter gap below: one step down
      {Snap::On, {300, 1600}, {500, 1600}, 480, 35},  // halfway between marks: the later
      {Snap::Off, {50, 1600}, {100, 1600}, 0, 35},    // clamped to the left end
      {Snap::Off, {950, 1600}, {900, 1600}, 959, 35},  // clamped to the right end
      {Snap::Off, {300, 1600}, {300, 1600}, 240, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PointText(c.point));
    // The null stave makes the layout find the stave from the point. Snapping picks the nearest
    // mark: x 290 is 190 from 100 and 210 from 500, so it goes to 100. Without snapping the tick
    // is interpolated: x 300 gives 480 * 200 / 400 = 240.
    const auto [pos, snapped] = layout.GetAdjustedPosition(OutputDeviceType::Screen, kGap, c.snap, divisions,
                                                           nullptr, c.point);
    EXPECT_TRUE(pos.IsValid());
    EXPECT_EQ(snapped, c.snapped);
    // At the right end the tick is 959, not 960: the end tick is stepped back by one so that the
    // position stays inside this ruler.
    EXPECT_EQ(pos.GetTick(), c.tick);
    EXPECT_EQ(pos.GetPitch(), c.pitch);
    EXPECT_EQ(pos.GetStave(), stave);
    EXPECT_EQ(pos.GetRuler(), ruler);
  }
}

TEST_F(LayoutTest, NeighbouringStavesUseOneRangeInBothDirectionsWhenAnEndStaveHasGone) {
  const auto a = AddStave("A");
  const auto b = AddStave("B");
  const auto c = AddStave("C");
  const auto ruler = MakeRuler(0, 5000, a, c, {}, 0, 960);
  layout.AddRuler(ruler);
  EXPECT_EQ(layout.GetNextStaveInRuler(OutputDeviceType::Screen, a), b);
  EXPECT_EQ(layout.GetPreviousStaveInRuler(OutputDeviceType::Screen, b), a);
  b->SetScreenOffset(1200);
  // The gap is the stave's own screen offset, set just above.
  EXPECT_EQ(layout.GetGapToPreviousStave(OutputDeviceType::Screen, b), 1200);
  b->SetHidden(true);
  EXPECT_EQ(layout.GetNextStaveInRuler(OutputDeviceType::Screen, a), c);
  // b is hidden but still printable, so the printer finds it where the screen skips to c.
  EXPECT_EQ(layout.GetNextStaveInRuler(OutputDeviceType::Printer, a), b);
  EXPECT_FALSE(layout.HasPreviousStaveInRuler(OutputDeviceType::Screen, a));

  // A ruler whose last stave has gone covers [0, 0] in both directions:
  // B (number 1) is neither A's next nor C's previous, although two rulers
  // are laid out.
  b->SetHidden(false);
  auto gone = MakeStave("Gone", 2);
  // The ruler does not own its end staves, so the reset below destroys the last one. The new ruler
  // is also the current one now, and its range is what the next queries use.
  layout.AddRuler(MakeRuler(0, 5000, a, gone, {}, 960, 1920));
  gone.reset();
  EXPECT_EQ(layout.GetNextStaveInRuler(OutputDeviceType::Screen, a), nullptr);
  // Only a, number 0, lies in the range [0, 0], so the search back from c passes over b even
  // though b is shown again.
  EXPECT_EQ(layout.GetPreviousStaveInRuler(OutputDeviceType::Screen, c), a);
  EXPECT_EQ(layout.GetPreviousStaveInRuler(OutputDeviceType::Screen, b), a);
}

TEST_F(LayoutTest, PitchQueriesOfTheCurrentRuler) {
  const auto stave = AddStave("Piano");
  TwoSystems(stave);
  const StavePitch middleC{stave, 35};
  EXPECT_EQ(layout.GetYFromPitch(middleC, 0, 0), 1900);
  // With 1 as the second argument the same pitch moves from three gaps below the middle line to
  // three above it: 1600 - 300.
  EXPECT_EQ(layout.GetYFromPitch(middleC, 1, 0), 1300);
  EXPECT_EQ(layout.GetYFromDefaultClefPitch(middleC), 1900);
  // A display pitch has 35 on the middle line, so 37 is two half gaps, 100 units, above it.
  EXPECT_EQ(layout.GetYFromDisplayPitch(second, StavePitch{stave, 37}), 2400 + 600 - 100);
  EXPECT_EQ(layout.GetPitchAtY(nullptr, 0, 1900, 0).pitch, 35);
  EXPECT_EQ(layout.GetDefaultClefPitchAtY(stave, 1850).pitch, 36);
  // The first system is current, yet y 2800 lies in the second, so the ruler is found from y. Its
  // middle line is at 3000, and 200 units above that are four half gaps: 35 + 4.
  const StavePitch display = layout.GetDisplayPitchAtY(OutputDeviceType::Screen, nullptr, 3000 - 200);
  EXPECT_EQ(display.stave.lock(), stave);
  EXPECT_EQ(display.pitch, 39);
  // Both systems end above 9000, so the result carries no stave.
  EXPECT_EQ(layout.GetDisplayPitchAtY(OutputDeviceType::Screen, nullptr, 9000).stave.lock(), nullptr);
  EXPECT_EQ(layout.GetStaveAtY(nullptr, 1500), stave);
  // The ruler is looked up by tick rather than taken from the current one: 1920 is the end of the
  // second system, whose last mark is at 900.
  EXPECT_EQ(*layout.GetXOfTick(1920, T::AnyLeft, Snap::On), 900);
  EXPECT_EQ(layout.GetXOfTick(5000, T::AnyLeft, Snap::On).error().Message(), "expected ruler, but got nullptr");
  EXPECT_EQ(layout.GetRulerAtY(2500), second);
  // Halfway between the marks at 100 and 900: 960 + 960 * 400 / 800.
  EXPECT_EQ(layout.GetTickOfX(second, 500, Snap::Off), 1440);
  EXPECT_EQ(layout.GetTickOfX(nullptr, 500, Snap::Off), -1);
}

TEST_F(LayoutTest, TextFormsOfPositionsRectanglesPageSizesAndErrors) {
  const auto stave = AddStave("Piano");
  const auto ruler = MakeRuler(100, 400, stave, stave, {}, 0, 1920);
  PageSize fresh;
  const Error located("lost", std::source_location::current());
  const Error emptyMessage("", std::source_location::current());
  // Stops after "col " because the column number depends on the compiler; the comparison below is
  // therefore of a prefix only.
  const std::string location = fmt::format("{} file {} line {} col ", located.Location()->function_name(),
                                           located.Location()->file_name(), located.Location()->line());
  struct Case {
    std::string text;
    std::string expected;
  };
  // The 16 is the length of "Error(location='" and the 17 that of ", description='')", so the two
  // error cases compare the start and the end of the text and leave out the column between them.
  const std::vector<Case> cases = {
      {fmt::format("{}", geom::Point<int>{120, 45}), "(120, 45)"},
      {fmt::format("{}", geom::Point<int>{-3, -7}), "(-3, -7)"},
      {fmt::format("{}", geom::Rect<int>{0, 0, 10500, 14850}), "(0, 0, 10500, 14850)"},
      {fmt::format("{}", Tick{1920}), "1920"},
      {fmt::format("{}", Error::WithoutLocation("only the message")), "only the message"},
      {ErrorText(located).substr(0, 16 + location.size()), "Error(location='" + location},
      {ErrorText(emptyMessage).substr(ErrorText(emptyMessage).size() - 17), ", description='')"},
      {fmt::format("{}", *ruler), "(tick 0, 1920 y 100, 400)"},
      {ScorePosToString(ScorePos(480, ruler, stave, 35)), "tick 480 ruler (tick 0, 1920 y 100, 400) stave Piano "
                                                          "pitch 35 valid"},
      {ScorePosToString(ScorePos()), "tick 0 ruler ? stave ? pitch 0 invalid"},
      {PageSizeText(fresh), "paperSizeAsUnitMM (0, 0) MmrginsAsUnitMM (0, 0, 0, 0)"},
      {PageSizeText(pageSize), "paperSizeAsUnitMM (10500, 14850) MmrginsAsUnitMM (1250, 1250, 1250, 1250)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, c.expected);
  }
  EXPECT_NE(ErrorText(located).find("', description='lost')"), std::string::npos);
}

TEST_F(LayoutTest, ScorePositionsCompareByIdentityAndSettersWriteOnlyChanges) {
  const auto stave = AddStave("Piano");
  const auto ruler = MakeRuler(0, 10, stave, stave, {}, 0, 960);
  const ScorePos pos(480, ruler, stave, 35);
  EXPECT_EQ(ScorePos(), ScorePos());
  // The constructor with arguments makes a valid position even from null pointers and zeros; only
  // the default one is invalid.
  EXPECT_NE(ScorePos(), ScorePos(0, nullptr, nullptr, 0)) << "the valid flag differs";
  // Each With call returns a changed copy, so pos keeps its tick 480 and the round trip must equal
  // it.
  EXPECT_EQ(pos.WithTick(0).WithTick(480), pos);
  EXPECT_NE(pos.WithRuler(nullptr), pos);
  EXPECT_NE(pos.WithStave(nullptr), pos);
  // Changing the pitch does not make an invalid position valid.
  const ScorePos invalidPitch = ScorePos().WithPitch(40);
  EXPECT_FALSE(invalidPitch.IsValid());
  EXPECT_EQ(invalidPitch.GetPitch(), 40);

  // A deleted stave on one side and none on the other compare equal.
  auto deleted = MakeStave("Deleted", 5);
  const ScorePos onStave = ScorePos(0, nullptr, deleted, 0);
  deleted.reset();
  // Once the stave is destroyed, the position no longer reaches it, and the comparison sees no
  // stave on either side.
  EXPECT_EQ(onStave, ScorePos(0, nullptr, nullptr, 0));

  const CursorPos cursor({1, 2}, {3, 4}, {5, 6}, pos);
  // {3, 4} is already the second point of cursor, so the copy is equal; each change below touches
  // a single member and must break equality.
  EXPECT_EQ(cursor.WithSecondMember({3, 4}), cursor);
  EXPECT_NE(cursor.WithSecondMember({3, 5}), cursor);
  EXPECT_NE(cursor.WithMouseDownPoint({0, 0}), cursor);
  EXPECT_NE(cursor.WithPoint({0, 0}), cursor);
  EXPECT_NE(cursor.WithScorePos(ScorePos()), cursor);

  EditorPositions state;
  // The three positions get different ticks or pitches, so a setter that wrote to the wrong member
  // would show in the checks below.
  SetMarkerScorePos(&state, pos);
  SetPlayTrackerScorePos(&state, pos.WithTick(960));
  AssignScorePos(&state.cursor, pos.WithPitch(30));
  EXPECT_EQ(state.marker, pos);
  EXPECT_EQ(state.playTracker.GetTick(), 960);
  EXPECT_EQ(state.cursor.GetPitch(), 30);

  MarkerState marker;
  marker.SetMarkerPoint({3, 4});
  marker.SetMarkerStatePos(pos);
  marker.SetMarkerVisible(true);
  EXPECT_EQ(marker.point, (geom::Point<int>{3, 4}));
  EXPECT_EQ(marker.pos, pos);
  EXPECT_TRUE(marker.visible);
  PlayTrackerState tracker;
  PlayTrackerState other;
  // The drawn rectangle alone makes two trackers differ, and clearing it restores equality with a
  // fresh one.
  tracker.drawnRect = geom::Rect<int>{1, 2, 3, 4};
  EXPECT_FALSE(tracker.PlayTrackerStateEquals(other));
  tracker.ClearPlayTrackerRect();
  EXPECT_TRUE(tracker.PlayTrackerStateEquals(other));
  tracker.SetPlayTrackerStatePos(pos);
  tracker.SetPlayTrackerVisible(true);
  EXPECT_EQ(tracker.GetPlayTrackerStatePos(), pos);
  EXPECT_FALSE(tracker.PlayTrackerStateEquals(other));
}

}  // namespace
}  // namespace qv::test
