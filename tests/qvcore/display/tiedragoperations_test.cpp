/*
 * Drags the curve or an end of ties and of a tuplet bracket to given pointer positions and
 * compares the points returned with the offsets stored. Each test builds its connectors through
 * the tie fixture, takes a reference point from TieGeometry and passes a pointer relative to it,
 * or a fixed one, to TieDragOperations::Tweak through Drag. A real drop writes to the tie and so
 * carries over to later drags of the same tie, while a preview only returns points. Song dumps and
 * a recording subscriber show whether anything was written or announced.
 */
#include "qvcore/display/tiedragoperations.h"

#include <gtest/gtest.h>

#include <memory>

#include "qvcleancore/settings/config.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/tie_display_fixture.h"
#include "tests/support/recording_subscriber.h"

namespace qv::test {
namespace {

using Point = geom::Point<int>;
constexpr auto kDragScreen = graphics::OutputDeviceType::Screen;
// Tweak takes the dragged part as an int, hence the casts. These three serve ties; a bracket has
// part codes of its own, such as TripletRight.
constexpr int kCurve = static_cast<int>(DisplayObjectType::Tie);
constexpr int kStartEnd = static_cast<int>(DisplayObjectType::TieLeft);
constexpr int kEndEnd = static_cast<int>(DisplayObjectType::TieRight);

// Line gap 10, so a pointer distance in page units is the value in tenths.
// With it the first system's middle line (pitch 41) lies at 1060 and the
// stave's band runs from 1000 to 1120.
class TieDragOperationsTest : public TieDisplayFixture {
 protected:
  TieDragOperationsTest() { context.lineGap = 10; }

  // Without the last argument this is a real drop that changes the tie, so a test that needs the
  // tie unchanged must pass true.
  TieDragPoints Drag(TieImpl& tie, Point point, int part, bool preview = false) {
    return TieDragOperations::Tweak(&context, tie, kDragScreen, point, part, preview);
  }
  // The point an end's gap and horizontal offset are measured from. The result is dereferenced
  // unchecked, so the end must lie on a system.
  Point Base(const TieImpl& tie, bool start) {
    return *(start ? TieGeometry::BaseStartPos(&context, tie, kDragScreen, true)
                   : TieGeometry::BaseEndPos(&context, tie, kDragScreen, true));
  }
};

// A tie below notes 100 apart: the natural curvature is 25 tenths.
TEST_F(TieDragOperationsTest, DraggingTheCurveSetsItsHeightWithinTheNaturalCurvature) {
  auto tie = AddTie(AddNote(0, 41), AddNote(400, 41), 0);
  // Taken once before the loop: the middle point does not include the curve's height, so it stays
  // valid while the drags change that height.
  const Point mid = *TieGeometry::MidPos(&context, *tie, kDragScreen);
  struct Case {
    int below;
    int midOffset;
  };
  // The pointer's distance below the middle is held between 5 and 25: 40 gives 25, 2 gives 5, and
  // 15 is kept. A pointer 30 above also gives 5, so the curve flattens but does not flip to the
  // other side.
  for (const Case& c : {Case{40, 25}, Case{2, 5}, Case{15, 15}, Case{25, 25}, Case{-30, 5}}) {
    SCOPED_TRACE(c.below);
    const TieDragPoints points = Drag(*tie, {mid.x, mid.y + c.below}, kCurve);
    EXPECT_EQ(tie->GetMidOffset(), c.midOffset);
    EXPECT_EQ(points.apex, (Point{mid.x, mid.y + c.midOffset}));
    EXPECT_EQ(points.start, *TieGeometry::StartPos(&context, *tie, kDragScreen));
    EXPECT_EQ(points.end, *TieGeometry::EndPos(&context, *tie, kDragScreen));
  }

  // A long tie (natural curvature 60) under a lower cap.
  auto longTie = AddTie(AddNote(0, 41), AddNote(3800, 41), 1);
  const Point longMid = *TieGeometry::MidPos(&context, *longTie, kDragScreen);
  Drag(*longTie, {longMid.x, longMid.y - 500}, kCurve);
  EXPECT_EQ(longTie->GetMidOffset(), 60);
  // The configured maximum wins when it is lower than the natural curvature, so the same pointer
  // now gives 20 instead of 60.
  context.config->SetInt("Display.maxCurvature", 20);
  const TieDragPoints capped = Drag(*longTie, {longMid.x, longMid.y - 500}, kCurve);
  EXPECT_EQ(longTie->GetMidOffset(), 20);
  EXPECT_EQ(capped.apex.y, longMid.y - 20);
}

TEST_F(TieDragOperationsTest, DraggingAnEndMovesItWithinItsBandAndTheOffsetLimit) {
  auto tie = AddTie(AddNote(0, 41), AddNote(400, 41), 0);
  const Point bs = Base(*tie, true);
  // The note sits at 1060 and the base point half a line gap below it. The band's bottom at 1120
  // therefore leaves 1120 - 1065 = 55 for the gap.
  ASSERT_EQ(bs, (Point{1000, 1065}));
  struct Case {
    const char* what;
    Point pointer;
    int gap;
    int offset;
  };
  // The gap counts away from the note and stops at 0, so a pointer above the base point still
  // moves the end sideways. The horizontal offset stops at 200 either way, even where that passes
  // the other note at x 1100.
  const Case cases[] = {
      {"down and right", {bs.x + 50, bs.y + 30}, 30, 50},
      {"toward the note", {bs.x - 20, bs.y - 30}, 0, -20},
      {"far right", {bs.x + 5000, bs.y + 30}, 30, 200},
      {"far left", {bs.x - 5000, bs.y + 30}, 30, -200},
      // The band ends 55 below the base point.
      {"below the band", {bs.x, bs.y + 300}, 55, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TieDragPoints points = Drag(*tie, c.pointer, kStartEnd);
    EXPECT_EQ(tie->GetStartGap(), c.gap);
    EXPECT_EQ(tie->GetStartHorizOffset(), c.offset);
    EXPECT_EQ(points.start, (Point{bs.x + c.offset, bs.y + c.gap}));
    EXPECT_EQ(points.start, *TieGeometry::StartPos(&context, *tie, kDragScreen));
  }

  // A low note's end meets the band's bottom sooner: 15 tenths.
  auto low = AddTie(AddNote(0, 33), AddNote(400, 33), 0);
  // Pitch 33 lies eight half gaps below pitch 41, at 1100, so its base point is at 1105 and 15
  // remain down to 1120.
  const Point lowBase = Base(*low, true);
  Drag(*low, {lowBase.x, lowBase.y + 30}, kStartEnd);
  EXPECT_EQ(low->GetStartGap(), 15);

  // The end end of a bracket, above: the mirror.
  auto bracket = AddTriplet(AddNote(0, 41, Orientation::Down), AddNote(400, 41, Orientation::Down), 1);
  const Point be = Base(*bracket, false);
  const TieDragPoints points =
      Drag(*bracket, {be.x - 30, be.y - 12}, static_cast<int>(DisplayObjectType::TripletRight));
  // Above the notes the gap grows upward, so 12 up is stored as a positive 12, while the sideways
  // offset keeps its sign. The other end stays as it was.
  EXPECT_EQ(bracket->GetEndGap(), 12);
  EXPECT_EQ(bracket->GetEndHorizOffset(), -30);
  EXPECT_EQ(points.end, (Point{be.x - 30, be.y - 12}));
  EXPECT_EQ(bracket->GetStartGap(), 0);
}

TEST_F(TieDragOperationsTest, APreviewShowsTheDropWithoutTouchingTheSong) {
  auto tie = AddTie(AddNote(0, 41), AddNote(400, 41), 0);
  RecordingSubscriber subscriber(env.notifier);
  for (int part : {kCurve, kStartEnd, kEndEnd}) {
    SCOPED_TRACE(part);
    // The pointer has to move each part off its stored values, or the dump after the real drop
    // would equal the one before. For the start end it means an offset of 40 and a gap of 1100 -
    // 1065 = 35.
    const Point pointer{1040, 1100};
    const auto before = DumpSong(*env.song);
    // Drops the actions recorded in the previous round, which would spoil the count of 0 after the
    // preview.
    subscriber.Clear();
    const TieDragPoints preview = Drag(*tie, pointer, part, true);
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(subscriber.Count(), 0u);
    // Opens an undo step for the drop alone, so that the Undo below brings back the dumped state
    // and the next part starts from the same tie.
    env.song->StartNewOperation("Edit Tie", 1);
    EXPECT_EQ(Drag(*tie, pointer, part), preview);
    EXPECT_NE(DumpSong(*env.song), before);
    ASSERT_FALSE(subscriber.Actions().empty());
    EXPECT_EQ(subscriber.Actions().back().type, ActionType::Change);
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before);
  }

  // A locked track: the drop changes nothing and announces nothing.
  track->SetEditable(false);
  const auto before = DumpSong(*env.song);
  subscriber.Clear();
  Drag(*tie, {1040, 1100}, kCurve);
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_TRUE(subscriber.Actions().empty());
}

// From x 1900 in the first system to x 1060 in the second.
TEST_F(TieDragOperationsTest, AcrossASystemBreakTheDraggedHalfLiesFlatToItsEdge) {
  auto tie = AddTie(AddNote(3600, 41), AddNote(4080, 41), 0);
  const Point s = *TieGeometry::StartPos(&context, *tie, kDragScreen);
  // All drags here are previews, so s and e keep describing the tie as built. The half runs on to
  // the printable edge at 9250, past the system's last bar line at 1960, and its apex lies midway
  // whatever the pointer's x.
  const TieDragPoints curve = Drag(*tie, {2000, s.y + 20}, kCurve, true);
  EXPECT_EQ(curve.start, s);
  EXPECT_EQ(curve.end, (Point{kPrintableRight, s.y}));
  EXPECT_EQ(curve.apex, (Point{s.x + (kPrintableRight - s.x) / 2, s.y + 20}));

  // The far point takes the dragged end's new height, which keeps the half level.
  const TieDragPoints startEnd = Drag(*tie, {s.x, s.y + 10}, kStartEnd, true);
  EXPECT_EQ(startEnd.end, (Point{kPrintableRight, s.y + 10}));

  // The second half comes in from two gaps left of its system's start.
  const Point e = *TieGeometry::EndPos(&context, *tie, kDragScreen);
  const TieDragPoints endEnd = Drag(*tie, {e.x, e.y + 10}, kEndEnd, true);
  EXPECT_EQ(endEnd.start, (Point{1000 - 20, e.y + 10}));
  EXPECT_EQ(endEnd.end, (Point{e.x, e.y + 10}));
}

TEST_F(TieDragOperationsTest, ADragThatCannotBePlacedGivesNothingAndWritesNothing) {
  auto from = AddNote(0, 41);
  auto open =
      Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, from, nullptr, 0, 0, 0, 20);
  // Both notes lie after tick 7680, where the second system ends, so neither end has a place on
  // the page.
  auto lost = AddTie(AddNote(9000, 41), AddNote(9400, 41), 0);
  // This tie has both ends on the first system, so only the line gap of 0 set below can make its
  // drag fail.
  auto tie = AddTie(from, AddNote(400, 41), 0);
  const auto before = DumpSong(*env.song);
  EXPECT_EQ(Drag(*open, {1000, 1200}, kCurve), TieDragPoints{});
  EXPECT_EQ(Drag(*lost, {1000, 1200}, kStartEnd), TieDragPoints{});
  // A line gap of 0 would make every distance infinite.
  context.lineGap = 0;
  EXPECT_EQ(Drag(*tie, {1000, 1200}, kCurve), TieDragPoints{});
  EXPECT_EQ(DumpSong(*env.song), before);
}

}  // namespace
}  // namespace qv::test
