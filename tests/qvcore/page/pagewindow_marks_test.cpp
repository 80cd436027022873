// The insertion marker and the play tracker.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcore/palettes/listpalette.h"
#include "qvcore/palettes/stavepalette.h"
#include "tests/qvcore/page/page_window_fixture.h"

namespace qv::test {
namespace {

// Marks placed on the fixture's one system, with no page table (so no page
// turns): x of a tick is interpolated between the time signature's mark
// (1250 at tick 0) and the bar line at 3840 (1900).
class PageWindowMarksTest : public PageWindowFixture {
 protected:
  PageWindowMarksTest() { context.pageDetails = nullptr; }

  PageWindow& MakeAt(int width, int height) {
    PageWindow& page = Make(width, height);
    page.UpdateScrollRanges();
    return page;
  }
  bool PlaceMarker(PageWindow& page, Tick tick) {
    return page.MoveMarkerToScoreCoord(ScorePos(tick, ruler, stave, 35));
  }
};

TEST_F(PageWindowMarksTest, MarkerMovesByWholeDivisions) {
  PageWindow& page = MakeAt(800, 600);
  struct Case {
    Tick from;
    bool forward;
    bool moved;
    Tick to;
  };
  const Case cases[] = {
      {0, false, false, 0},      // stays at the start
      {960, false, true, 0},     // on a boundary: one whole division back
      {1000, false, true, 960},  // inside: back to the division's start
      {960, true, true, 1920},   // forward from a boundary
      {1000, true, true, 1920},  // forward to the next boundary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ASSERT_TRUE(PlaceMarker(page, c.from));
    EXPECT_EQ(page.MoveMarkerByDivision(c.forward), c.moved);
    EXPECT_EQ(state.m_marker.GetTick(), c.to);
    EXPECT_EQ(state.m_marker.GetStave(), stave);
  }
}

TEST_F(PageWindowMarksTest, MarkerRefusesADivisionOfNoTicksAndThePageLimit) {
  PageWindow& page = MakeAt(800, 600);
  ASSERT_TRUE(PlaceMarker(page, 1000));
  context.ticksPerDivision = 0;  // no division to step by: no modulo, no move
  EXPECT_FALSE(page.MoveMarkerByDivision(true));
  EXPECT_FALSE(page.MoveMarkerByDivision(false));
  EXPECT_EQ(state.m_marker.GetTick(), 1000);

  context.ticksPerDivision = 960;
  context.currentPage = context.GetControlFlags().maxNumPages;
  EXPECT_FALSE(page.MoveMarkerByDivision(true));
  EXPECT_EQ(state.m_marker.GetTick(), 1000);
  EXPECT_TRUE(page.MoveMarkerByDivision(false));

  // An invalid marker position does not move.
  state.m_marker = ScorePos();
  EXPECT_FALSE(page.MoveMarkerByDivision(false));
}

TEST_F(PageWindowMarksTest, EndOfSongMarkBoundsWhereTheMarkerGoes) {
  PageWindow& page = MakeAt(800, 600);
  EXPECT_TRUE(PlaceMarker(page, 3500));  // no mark: any tick
  AddEnd(3000, true);
  EXPECT_FALSE(PlaceMarker(page, 3000));
  EXPECT_FALSE(PlaceMarker(page, 3200));
  EXPECT_TRUE(PlaceMarker(page, 2999));
  EXPECT_EQ(state.m_marker.GetTick(), 2999);

  // A negative tick is tick 0.
  page.SetMarkerPosBP(immediate, -50, 35, stave, true);
  EXPECT_EQ(state.m_marker.GetTick(), 0);
}

TEST_F(PageWindowMarksTest, EndOfSongMarkAtTickZeroKeepsTheMarkerStill) {
  PageWindow& page = MakeAt(800, 600);
  AddEnd(0, true);
  EXPECT_FALSE(PlaceMarker(page, 0));
  EXPECT_FALSE(PlaceMarker(page, 960));
  EXPECT_FALSE(state.m_markerDisplay.visible);
}

TEST_F(PageWindowMarksTest, MarkerNearTheBottomOfTheViewScrollsPageByPageUntilItShows) {
  PageWindow& page = MakeAt(800, 600);
  ASSERT_TRUE(PlaceMarker(page, 960));
  // The middle line of the system lies at y 1600: two pages down.
  const int page600 = peer->scroller.yPage;
  EXPECT_EQ(peer->scroller.yPos, 2 * page600);
  EXPECT_TRUE(state.m_markerDisplay.visible);
  const geom::Point<int> point = state.m_markerDisplay.point;
  EXPECT_GT(point.y, 2 * page600);
  EXPECT_LT(point.y, 3 * page600 - 20);
  EXPECT_GT(peer->updates, 1);

  // With no scroll range left the view cannot move.
  page.ZoomFullPage();
  page.UpdateScrollRanges();
  ASSERT_TRUE(PlaceMarker(page, 1920));
  EXPECT_EQ(peer->scroller.yPos, 0);
}

TEST_F(PageWindowMarksTest, MarkerIsDrawnAsACrossExceptAtThePageOrigin) {
  PageWindow& page = MakeAt(800, 600);
  RecordingRenderer screen;
  state.m_markerDisplay.visible = true;
  state.m_markerDisplay.point = {0, 0};
  page.DrawMarker(screen);
  EXPECT_TRUE(screen.CallsOf(RenderOp::Line).empty());

  state.m_markerDisplay.point = {500, 700};
  page.DrawMarker(screen);
  EXPECT_EQ(screen.PointsOf(RenderOp::Line),
            (std::vector<std::vector<geom::Point<int>>>{{{490, 700}, {510, 700}}, {{500, 690}, {500, 710}}}));
  EXPECT_EQ(screen.CallsOf(RenderOp::Line)[0].pen.colour, Colour(0xFFFF0000u));
}

TEST_F(PageWindowMarksTest, NextNoteFallsBackToAnyTrackAndFailsWhenNoNoteFollows) {
  PageWindow& page = MakeAt(800, 600);
  AddNote(960);
  AddNote(1920);
  auto other = env.AddTrack("Other");
  ASSERT_TRUE(PlaceMarker(page, 0));

  EXPECT_TRUE(page.MoveMarkerToNextNote(true, other.get()));
  EXPECT_EQ(state.m_marker.GetTick(), 960);
  EXPECT_FALSE(log.Find("next note: 'Other' has none after tick 0, falling back to any track on 'Piano'").empty());
  EXPECT_TRUE(page.MoveMarkerToNextNote(true, track.get()));
  EXPECT_EQ(state.m_marker.GetTick(), 1920);
  EXPECT_FALSE(page.MoveMarkerToNextNote(true, nullptr));
  EXPECT_EQ(state.m_marker.GetTick(), 1920);
  EXPECT_TRUE(page.MoveMarkerToNextNote(false, nullptr));
  EXPECT_EQ(state.m_marker.GetTick(), 960);
}

TEST_F(PageWindowMarksTest, ArrowsMoveTheMarkerHalfALineGapWithoutChangingItsPosition) {
  PageWindow& page = MakeAt(800, 600);
  ASSERT_TRUE(PlaceMarker(page, 960));
  const geom::Point<int> before = state.m_markerDisplay.point;
  const ScorePos position = state.m_marker;
  page.OnDownArrow();
  EXPECT_EQ(state.m_markerDisplay.point, (geom::Point<int>{before.x, before.y + 50}));
  page.OnUpArrow();
  page.OnUpArrow();
  EXPECT_EQ(state.m_markerDisplay.point, (geom::Point<int>{before.x, before.y - 50}));
  EXPECT_EQ(state.m_marker, position);
}

// The page's own position record, as the palettes reach it.
class PagePositionStates final : public IStateFactory {
 public:
  explicit PagePositionStates(PositionState& state) : m_state(state) {}
  PositionState& GetState() override { return m_state; }

 private:
  PositionState& m_state;
};

// A line chosen in the Staves palette moves the cross onto that stave at
// once: the page is repainted where the cross stood and where it now
// stands, not on some later paint.
TEST_F(PageWindowMarksTest, AStaveChosenInThePaletteTakesTheCrossAndRepaintsWhereItWasAndGoes) {
  const auto lower = AddStave("Lower");
  lower->SetScreenOffset(600);
  PagePositionStates states(state);
  context.stateFactory = &states;
  factory.makeListBoxes = true;
  PageWindow& page = MakeAt(800, 600);
  ASSERT_TRUE(PlaceMarker(page, 960));
  const geom::Point<int> was = state.m_markerDisplay.point;
  auto* palette = new StavePalette;  // owned by its peer
  palette->SetContext(&context, &env.notifier);
  factory.CreateTopLevelWindow(*palette, palette->GetInitialRect());
  ASSERT_EQ(factory.listBoxes.size(), 1u);
  FakeListBox& list = *factory.listBoxes[0];
  int row = -1;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    if (NameOfPaletteListLine(list.items[i]) == "Lower") row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0);
  peer->invalidated.clear();
  list.Choose(row);

  EXPECT_EQ(state.m_marker.GetStave(), lower);
  EXPECT_EQ(state.m_marker.GetTick(), 960);
  EXPECT_EQ(state.m_marker.GetPitch(), 35);
  const geom::Point<int> now = state.m_markerDisplay.point;
  EXPECT_EQ(now.x, was.x);
  EXPECT_GT(now.y, was.y) << "the cross stands on the lower stave";
  EXPECT_TRUE(state.m_markerDisplay.visible);
  // A repainted rect holds the cross's centre, in the window's pixels.
  const auto repaints = [this, &page](geom::Point<int> at) {
    geom::Point<int> device{};
    page.WithRenderer([&](graphics::IRenderer& renderer) { device = renderer.LogicalToDevice(at); });
    for (const geom::Rect<int>& rect : peer->invalidated) {
      if (rect.left < device.x && device.x < rect.right && rect.top < device.y && device.y < rect.bottom) return true;
    }
    return false;
  };
  EXPECT_TRUE(repaints(was)) << "the old cross stays drawn";
  EXPECT_TRUE(repaints(now)) << "the new cross is drawn late";
}

class PageWindowTrackerTest : public PageWindowMarksTest {
 protected:
  void Tick(int tick) { env.notifier.Notify(PropertyId::PlayTick, std::to_string(tick)); }
  std::optional<geom::Rect<int>> Line() const { return state.m_trackerDisplay.drawnRect; }
};

TEST_F(PageWindowTrackerTest, TrackerSkipsStepsTooSmallToSeeButNeverTheFirstAfterHiding) {
  MakeAt(800, 600);
  Tick(960);
  ASSERT_TRUE(state.m_trackerDisplay.visible);
  ASSERT_TRUE(Line());
  const int first = Line()->left;
  EXPECT_EQ(Line()->top, 1000);
  EXPECT_EQ(Line()->bottom, 2200);
  EXPECT_EQ(state.m_playTracker.GetTick(), 960);

  Tick(1000);  // 7 pixels on: too small
  EXPECT_EQ(Line()->left, first);
  EXPECT_FALSE(log.Find("ShowPlayTracker SKIPPED: same top 1000").empty());

  Tick(2000);  // far enough
  EXPECT_GT(Line()->left, first + 60);

  window->HidePlayTracker();
  EXPECT_FALSE(state.m_trackerDisplay.visible);
  EXPECT_FALSE(Line());
  Tick(2010);
  EXPECT_TRUE(state.m_trackerDisplay.visible);
  ASSERT_TRUE(Line());
}

TEST_F(PageWindowTrackerTest, TrackerIsSuppressedWhileAScrollIsUnderWayAndHiddenWhenPlayFinishes) {
  PageWindow& page = MakeAt(800, 600);
  Tick(960);
  ASSERT_TRUE(state.m_trackerDisplay.visible);
  env.notifier.Notify(PropertyId::PageWindowScroll, "start");
  EXPECT_FALSE(state.m_trackerDisplay.visible);
  Tick(2000);
  EXPECT_FALSE(state.m_trackerDisplay.visible);
  EXPECT_FALSE(log.Find("ShowPlayTracker SUPPRESSED: CanDraw false (stack busy)").empty());
  env.notifier.Notify(PropertyId::PageWindowScroll, "finish");
  Tick(2000);
  EXPECT_TRUE(state.m_trackerDisplay.visible);

  env.notifier.Notify(PropertyId::PlayFinish, "3000");
  EXPECT_EQ(state.m_playTracker.GetTick(), 3000);
  EXPECT_FALSE(state.m_trackerDisplay.visible);

  // The tracker shows on the screen only, as a line through the system.
  Tick(960);
  RecordingRenderer screen;
  page.DrawPlayTracker(screen);
  ASSERT_EQ(screen.CallsOf(RenderOp::Line).size(), 1u);
  EXPECT_EQ(screen.PointsOf(RenderOp::Line)[0][0].y, 1000);
  EXPECT_EQ(screen.PointsOf(RenderOp::Line)[0][1].y, 2200);
}

TEST_F(PageWindowTrackerTest, WithoutFollowPlaybackThePageNeitherShowsNorFollowsThePlayPosition) {
  MakeAt(800, 600);
  context.controlFlags->showPlayPosition = false;
  Tick(960);
  EXPECT_FALSE(state.m_trackerDisplay.visible);
  EXPECT_NE(state.m_playTracker.GetTick(), 960);
  context.controlFlags->showPlayPosition = true;
  Tick(960);
  EXPECT_TRUE(state.m_trackerDisplay.visible);
  EXPECT_EQ(state.m_playTracker.GetTick(), 960);
}

TEST_F(PageWindowTrackerTest, TrackerStopsAtTheEndOfSongMark) {
  MakeAt(800, 600);
  AddEnd(3000, true);
  Tick(960);
  const std::optional<geom::Rect<int>> before = Line();
  Tick(3000);
  EXPECT_EQ(Line(), before);
  EXPECT_FALSE(log.Find("SetPlayTrackerPosBP early-return endOfSongTick 3000 tick 3000").empty());
  // A negative tick is tick 0.
  window->HidePlayTracker();
  Tick(-5);
  EXPECT_EQ(state.m_playTracker.GetTick(), 0);
}

}  // namespace
}  // namespace qv::test
