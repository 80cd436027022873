// Where the drag feedback of regions and bar-line marks stands on a laid-out
// page.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/regions.h"
#include "qvcore/display/displayevent.h"
#include "qvcore/display/displayjump.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/displayregion.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/fake_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace mark_drag_test {

using Box = std::optional<geom::Rect<int>>;

// Line gap 100. Two staves 1200 apart; three systems: ticks 0 to 3840 at top
// 1000 and 3840 to 7680 at top 5000, bar lines at x 1000 and 2920 (half a
// unit per tick), and 7680 to 11520 at top 9000 with a bar line at its start
// only.
class MarkDragTest : public LayoutFixture {
 protected:
  MarkDragTest() {
    upper = AddStave("Upper");
    lower = AddStave("Lower");
    lower->SetScreenOffset(1200);
    track = env.AddTrack("Piano");
    for (const auto& [top, start] : {std::pair{1000, 0}, std::pair{5000, 3840}}) {
      layout.AddRuler(
          MakeRuler(top, top + 2400, upper, lower,
                    {RuleMark(1000, start, RuleMarkType::Bar), RuleMark(2920, start + 3840, RuleMarkType::Bar)}, start,
                    start + 3840));
    }
    // With no mark to its right, a tick inside this system has no place between bar lines; tick
    // 9000 is used below for that case.
    layout.AddRuler(MakeRuler(9000, 11400, upper, lower, {RuleMark(1000, 7680, RuleMarkType::Bar)}, 7680, 11520));
  }

  // The score position names no system, so the tick has to decide it. The x of 4321 matches no bar
  // line or tick used here and so shows up only where a result falls back on the pointer itself.
  static CursorPos At(Tick tick, const std::shared_ptr<Stave>& stave, NotePitch pitch = 35) {
    return CursorPos({0, 0}, {4321, 0}, {0, 0}, ScorePos(tick, nullptr, stave, pitch));
  }
  // Each call adds another region at pitch 35 to the song and returns a display piece for it. In
  // the cases below pieces 0 and 1 move the region, 2 and 3 stretch its end; added to 2129 they
  // give both the display type here and the part passed to the drag.
  std::shared_ptr<DisplayRegion> Grab(Tick tick, Tick end, int piece) {
    auto region = std::make_shared<CrescendoRegion>(&context, env.song, &env.notifier, &env.undoManager, track, upper,
                                                    tick, end, 35);
    env.song->AddToList(region);
    return std::dynamic_pointer_cast<DisplayRegion>(DisplayObjectFactory::CreateDisplayObject(
        &context, {0, 0}, {0, 0, 0, 0}, region, static_cast<DisplayObjectType>(2129 + piece), nullptr, -1));
  }

  // A page window on a fake peer, where the drags publish their feedback.
  void OpenPageWindow() {
    // The peer stays null until this has run, so a test that reads the overlays calls it first;
    // GetDragBox and GetDragLine are tested without it.
    context.windowFactory = &factory;
    auto window = std::make_unique<PageWindow>();
    window->SetContext(&context, nullptr, &state);
    PageWindow* page = window.get();
    factory.CreateTopLevelWindow(*window.release(), {0, 0, 20000, 20000});
    peer = factory.PeerOf(*page);
    context.SetPageWindow(page);
  }

  std::shared_ptr<Stave> upper;
  std::shared_ptr<Stave> lower;
  std::shared_ptr<Track> track;
  FakeWindowFactory factory;
  PositionState state;
  FakeWindowPeer* peer = nullptr;
};

TEST_F(MarkDragTest, ARegionBoxFollowsTheCursorForAMoveAndReachesItForAStretch) {
  struct Case {
    const char* name;
    Tick tick;
    Tick end;
    int piece;
    CursorPos cursor;
    Box box;
  };
  // Half a unit per tick puts tick 960 at 1000 + 480 = 1480, and the 96-tick minimum adds 48 to
  // reach 1528. Pitch 35 on the upper stave centres the box at 1600; the lower stave adds 1200 and
  // two pitch steps up take off 100, hence 2700. A move to 3800 starts at 2900 and is cut at the
  // closing bar line, 2920. The stretch to 5760 is drawn in the second system only, from its start
  // at 1000 to 1000 + 960 = 1960.
  const Case cases[] = {
      // 48 ticks stored, shown as the minimum span of 96 from the cursor.
      {"move", 0, 48, 0, At(960, upper), geom::Rect<int>{1480, 1500, 1528, 1700}},
      {"move by the start piece", 0, 48, 1, At(960, upper), geom::Rect<int>{1480, 1500, 1528, 1700}},
      {"move at the cursor's pitch and stave", 0, 960, 0, At(960, lower, 37), geom::Rect<int>{1480, 2600, 1960, 2800}},
      {"move past the system's end", 0, 960, 0, At(3800, upper), geom::Rect<int>{2900, 1500, 2920, 1700}},
      {"move a region that reaches the end of time", 0, std::numeric_limits<Tick>::max(), 0, At(960, upper),
       geom::Rect<int>{1480, 1500, 2920, 1700}},
      {"stretch by the end handle", 960, 1920, 3, At(2880, upper), geom::Rect<int>{1480, 1500, 2440, 1700}},
      {"stretch a region begun on an earlier system", 0, 4800, 2, At(5760, upper),
       geom::Rect<int>{1000, 5500, 1960, 5700}},
      {"cursor off the score", 0, 960, 0, CursorPos(), std::nullopt},
      {"cursor past every system", 0, 960, 0, At(12000, upper), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Grab(c.tick, c.end, c.piece)->GetDragBox(c.cursor, 2129 + c.piece), c.box);
  }
}

TEST_F(MarkDragTest, ARegionBoxIsNotShownWhenTheSystemCannotPlaceTheTickOrTheSongHasGone) {
  const auto piece = Grab(0, 960, 0);
  {
    // This capture ends with its block, so the error counted here and the one below are kept
    // apart.
    LogCapture log;
    EXPECT_EQ(piece->GetDragBox(At(9000, upper), 2129), std::nullopt);
    EXPECT_EQ(log.Find(spdlog::level::err, "RuleMark not valid").size(), 1u);
  }
  env.song->DetachFromList(std::dynamic_pointer_cast<const IPersistable>(piece->GetMusicObject()),
                           ShouldDelete::Delete);
  // The environment and the context each hold the song; both must let go before locking it can
  // fail, while the display piece itself lives on.
  env.song.reset();
  context.song.reset();
  LogCapture log;
  EXPECT_EQ(piece->GetDragBox(At(960, upper), 2129), std::nullopt);
  EXPECT_EQ(log.Find(spdlog::level::err, "attempting to lock song").size(), 1u);
}

TEST_F(MarkDragTest, ABarLineMarkShowsALineAcrossTheSystemAtTheBarWhereItWouldLand) {
  auto mark = std::make_shared<RepeatStart>(&context, env.song, &env.notifier, &env.undoManager, 1920);
  env.song->AddToList(mark);
  const auto display = std::dynamic_pointer_cast<DisplayJump>(
      DisplayObjectFactory::CreateDisplayObject(&context, mark, mark->GetDisplayType()));
  ASSERT_NE(display, nullptr);
  using Line = std::optional<std::pair<geom::Point<int>, geom::Point<int>>>;
  struct Case {
    const char* name;
    CursorPos cursor;
    Line line;
  };
  // From the first stave's top line to the last stave's bottom line.
  const Case cases[] = {
      {"on a bar line", At(3840, upper), std::pair{geom::Point<int>{1000, 5400}, geom::Point<int>{1000, 7000}}},
      {"between bar lines", At(1920, lower), std::pair{geom::Point<int>{1960, 1400}, geom::Point<int>{1960, 3000}}},
      {"where no mark places it", At(9000, upper),
       std::pair{geom::Point<int>{4321, 9400}, geom::Point<int>{4321, 11000}}},
      {"off the score", CursorPos(), std::nullopt},
      {"past every system", At(12000, upper), std::nullopt},
  };
  // Tick 3840 both ends the first system and begins the second, and the line stands at the
  // second's start. At 1920 it runs from 1400 down to 1400 + 1200 + 400 = 3000, through both
  // staves though the cursor names only the lower. At 9000 the marks give no x, so the pointer's
  // 4321 is used, where a region would show no box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(display->GetDragLine(c.cursor), c.line);
  }
}

TEST_F(MarkDragTest, DragsPublishTheirFeedbackOnThePageWindowInTheHighlightColour) {
  OpenPageWindow();
  context.highlightColour = 0x0000FF00;  // green as a COLORREF
  // Green is the middle byte in both layouts, so only the alpha is added.
  const Colour highlight{0xFF00FF00u};
  RecordingRenderer renderer;
  auto mark = std::make_shared<RepeatEnd>(&context, env.song, &env.notifier, &env.undoManager, 0);
  env.song->AddToList(mark);
  auto event = std::make_shared<PitchWheel>(&context, env.song, &env.notifier, &env.undoManager, track, upper, 0, 0,
                                            PitchWheel::kStatus, EventImpl::Data{0, 64});
  env.song->AddToList(event);
  struct Case {
    const char* name;
    DisplayablePtr display;
    int part;
    WindowOverlay expected;
  };
  // Only the shape is filled in; colour and dots are the same for every case and are checked in
  // the loop.
  const auto box = [&](geom::Rect<int> rect) {
    WindowOverlay overlay;
    overlay.kind = 0;
    overlay.box = rect;
    return overlay;
  };
  WindowOverlay line;
  line.kind = 1;
  line.from = {1960, 1400};
  line.to = {1960, 3000};
  // Tick 1920 lies at 1960, where the mark's line and the region's left side both stand; the
  // region's 960 ticks add 480. The event goes by the cursor's third point instead, 200 each way
  // about (500,700).
  const Case cases[] = {
      {"region", Grab(0, 960, 0), 2129, box({1960, 1500, 2440, 1700})},
      {"bar-line mark", DisplayObjectFactory::CreateDisplayObject(&context, mark, mark->GetDisplayType()), 0, line},
      // The event's extents, two line gaps each way, about the adjusted
      // point.
      {"event", DisplayObjectFactory::CreateDisplayObject(&context, event, event->GetDisplayType()), 0,
       box({300, 500, 700, 900})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer->overlays.clear();
    CursorPos cursor({0, 0}, {4321, 0}, {500, 700}, ScorePos(1920, nullptr, upper, 35));
    c.display->Drag(renderer, 0, cursor, c.part);
    ASSERT_EQ(peer->overlays.size(), 1u);
    const WindowOverlay& shown = peer->overlays.front();
    EXPECT_EQ(shown.kind, c.expected.kind);
    EXPECT_EQ(shown.box, c.expected.box);
    EXPECT_EQ(shown.from, c.expected.from);
    EXPECT_EQ(shown.to, c.expected.to);
    EXPECT_EQ(shown.colour, highlight);
    EXPECT_TRUE(shown.dotted);

    // Off the score: no feedback.
    peer->overlays.clear();
    // The points stay as before and only the score position is missing, which is enough to stop
    // even the event, though its box is placed by a point.
    CursorPos off({0, 0}, {4321, 0}, {500, 700}, ScorePos());
    c.display->Drag(renderer, 0, off, c.part);
    EXPECT_TRUE(peer->overlays.empty());
  }
}

}  // namespace mark_drag_test
}  // namespace qv::test
