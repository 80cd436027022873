// Painting the page window: the order of the fills, the rebuild of the page
// and the overlays drawn over it.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/theme/palette.h"
#include "qvcleancore/theme/theme.h"
#include "tests/qvcore/page/page_window_fixture.h"

namespace qv::test {
namespace {

using PageWindowPaintTest = PageWindowFixture;

// The calls that put something on the surface or change the mapping.
std::vector<RenderCall> Painted(const RecordingRenderer& renderer) {
  std::vector<RenderCall> out;
  for (const RenderCall& call : renderer.Calls()) {
    switch (call.op) {
      case RenderOp::FillRect:
      case RenderOp::Box:
      case RenderOp::Line:
      case RenderOp::SetWorldMapping:
        out.push_back(call);
        break;
      default:
        break;
    }
  }
  return out;
}

// What a painted call draws, comparable.
using Drawn = std::tuple<RenderOp, geom::Rect<int>, std::vector<geom::Point<int>>, Colour, WorldMapping>;
std::vector<Drawn> DrawnBy(const std::vector<RenderCall>& calls) {
  std::vector<Drawn> out;
  for (const RenderCall& call : calls) out.emplace_back(call.op, call.rect, call.points, call.colour, call.mapping);
  return out;
}

TEST_F(PageWindowPaintTest, OneStaveSongIsLaidOutAtThePaintAndDrawnOverTheFills) {
  PageWindow& page = Make(800, 600);
  AddNote(0);
  ASSERT_TRUE(list.GetRelayout());
  layout.ClearRulers();
  RecordingRenderer screen;
  page.Paint(screen, {0, 0, 800, 600});

  // The paint rebuilt the page: rulers from the song and its display objects.
  EXPECT_FALSE(list.GetRelayout());
  EXPECT_TRUE(layout.HasRulers());
  EXPECT_FALSE(list.empty());

  const std::vector<RenderCall> painted = Painted(screen);
  ASSERT_GE(painted.size(), 4u);
  const ThemePalette palette = GetThemePalette();
  EXPECT_EQ(painted[0].op, RenderOp::FillRect);
  EXPECT_EQ(painted[0].rect, (geom::Rect<int>{0, 0, 800, 600}));
  EXPECT_EQ(painted[0].colour, palette.Get(ThemeRole::CanvasSurround));
  EXPECT_EQ(painted[1].op, RenderOp::SetWorldMapping);
  EXPECT_EQ(painted[1].mapping, page.GetPageMapping());
  if (!palette.dark) {
    EXPECT_EQ(painted[2].rect, (geom::Rect<int>{0, 0, 10500, 14850}));
    EXPECT_EQ(painted[2].colour, Colour::FromColorRef(context.marginColour));
    EXPECT_EQ(painted[3].rect, (geom::Rect<int>{1250, 1250, 9250, 13600}));
    EXPECT_EQ(painted[3].colour, Colour::FromColorRef(context.pageColour));
  }
  // The paint told the tracker it ran.
  EXPECT_EQ(state.m_scrollsInProgress, 0);
}

TEST_F(PageWindowPaintTest, SongWithoutAShownStaveGetsPaperAndMarginsOnly) {
  PageWindow& page = Make(800, 600);
  AddNote(0);
  stave->SetHidden(true);
  RecordingRenderer screen;
  page.Paint(screen, {0, 0, 800, 600});
  EXPECT_FALSE(layout.HasRulers());
  EXPECT_TRUE(list.empty());
  const std::vector<RenderCall> painted = Painted(screen);
  std::vector<geom::Rect<int>> fills;
  for (const RenderCall& call : painted) {
    if (call.op == RenderOp::FillRect) fills.push_back(call.rect);
  }
  EXPECT_EQ(fills, (std::vector<geom::Rect<int>>{{0, 0, 800, 600}, {0, 0, 10500, 14850}, {1250, 1250, 9250, 13600}}));
}

TEST_F(PageWindowPaintTest, ObjectsInTheRegionComeAfterTheToolsOverlaysAndBeforeTheMarksAndCursor) {
  PageWindow& page = Make(800, 600);
  list.SetRelayout(false);
  auto inside = std::make_shared<BoxDisplay>(&context, geom::Point<int>{100, 100}, geom::Rect<int>{100, 100, 200, 200},
                                             nullptr, DisplayObjectType::Note, nullptr, -1);
  auto outside = std::make_shared<BoxDisplay>(&context, geom::Point<int>{5000, 5000},
                                              geom::Rect<int>{5000, 5000, 5100, 5100}, nullptr,
                                              DisplayObjectType::Note, nullptr, -1);
  list.AddObjects({inside, outside});
  std::shared_ptr<RecordingTool> pointer = Tool(MusicToolType::Pointer);
  pointer->overlays = {{{10, 10, 20, 20}, Colour(0x4000FF00u)}};
  state.m_markerDisplay.point = {300, 300};
  state.m_markerDisplay.visible = true;

  RecordingRenderer screen;
  page.Paint(screen, {0, 0, 400, 400});
  const std::vector<RenderCall> painted = Painted(screen);
  std::vector<RenderOp> ops;
  for (std::size_t i = 2; i < painted.size(); ++i) ops.push_back(painted[i].op);
  // Margins, paper, the tool's overlay, the one object in the region, the
  // marker's two lines.
  EXPECT_EQ(ops, (std::vector<RenderOp>{RenderOp::FillRect, RenderOp::FillRect, RenderOp::FillRect, RenderOp::Box,
                                        RenderOp::Line, RenderOp::Line}));
  EXPECT_EQ(painted[4].rect, (geom::Rect<int>{10, 10, 20, 20}));
  EXPECT_EQ(painted[5].rect, (geom::Rect<int>{100, 100, 200, 200}));
  EXPECT_EQ(pointer->calls.back(), "PaintUserCursor");

  // On a printer neither the tool's marks nor the insertion marker show.
  RecordingRenderer printer(graphics::OutputDeviceType::Printer);
  pointer->calls.clear();
  page.Paint(printer, {0, 0, 400, 400});
  for (const RenderCall& call : Painted(printer)) EXPECT_NE(call.op, RenderOp::Line);
  EXPECT_TRUE(pointer->calls.empty());
}

TEST_F(PageWindowPaintTest, SubscriptionsRepaintForTheDivisionAtOnceAndLaterForStaveChanges) {
  env.notifier.Notify(PropertyId::ContextTicksPerDivision, "480");
  PageWindow& page = Make(800, 600);
  (void)page;
  // The division already published repaints once at set-up (replayed).
  EXPECT_EQ(peer->invalidated.size(), 1u);
  peer->invalidated.clear();
  env.notifier.Notify(SignalType::StavesChanged);
  EXPECT_EQ(peer->invalidated, (std::vector<geom::Rect<int>>{{}}));
  // Set-up made the pointer current and read the tracker step.
  EXPECT_EQ(context.GetCurrentMusicTool()->GetToolType(), MusicToolType::Pointer);
  EXPECT_EQ(state.m_minTrackerStep, 60);
}

TEST_F(PageWindowPaintTest, APictureAreaPaintsAsTheViewScrolledThereAndTheMarksGoOverIt) {
  PageWindow& page = Make(800, 600);
  list.SetRelayout(false);
  auto note = std::make_shared<BoxDisplay>(&context, geom::Point<int>{700, 900}, geom::Rect<int>{700, 900, 760, 960},
                                           nullptr, DisplayObjectType::Note, nullptr, -1);
  list.AddObjects({note});
  state.m_markerDisplay.point = {720, 930};
  state.m_markerDisplay.visible = true;

  RecordingRenderer picture;
  RecordingRenderer direct;
  // Objects that set the world themselves while they draw (as ledger lines
  // do) get the world of the paint they are in.
  RecordingRenderer* drawing = &picture;
  note->onShow = [&] { page.SetWorld(*drawing); };
  ASSERT_TRUE(page.PaintPicture(picture, {500, 700, 900, 1000}));
  peer->scroller.SetXPos(500);
  peer->scroller.SetYPos(700);
  drawing = &direct;
  page.Paint(direct, {0, 0, 400, 300});

  // The same drawing but for the marker's two lines, which only the direct
  // paint draws; the note is in it.
  EXPECT_EQ(std::count_if(picture.Calls().begin(), picture.Calls().end(),
                          [](const RenderCall& call) { return call.op == RenderOp::Box; }),
            1);
  std::vector<RenderCall> expected = Painted(direct);
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(expected.back().op, RenderOp::Line);
  expected.resize(expected.size() - 2);
  EXPECT_EQ(DrawnBy(Painted(picture)), DrawnBy(expected));
  EXPECT_EQ(Painted(picture)[1].mapping, page.GetPageMapping());

  // What goes over the picture: the marker at the window's own mapping.
  RecordingRenderer over;
  page.PaintOver(over, {0, 0, 400, 300});
  const std::vector<RenderCall> marks = Painted(over);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].mapping, page.GetPageMapping());
  EXPECT_EQ(marks[1].op, RenderOp::Line);
  EXPECT_EQ(marks[2].op, RenderOp::Line);

  // The run gate refuses the picture as it refuses a paint.
  PageWindow::SetSongRunInFlight(true);
  RecordingRenderer refused;
  EXPECT_FALSE(page.PaintPicture(refused, {0, 0, 100, 100}));
  PageWindow::SetSongRunInFlight(false);
  EXPECT_TRUE(refused.Calls().empty());
}

TEST_F(PageWindowPaintTest, ThePicturesKeyHoldsOverScrollsAndMarksAndChangesWithWhatTheWholePageShows) {
  PageWindow& page = Make(800, 600);
  AddNote(0);
  ASSERT_TRUE(list.GetRelayout());
  const std::optional<KeptPictureLayout> pending = page.GetKeptPicture();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->size, (geom::Size<int>{10500, 14850}));
  EXPECT_EQ(pending->clientOrigin, (geom::Point<int>{0, 0}));

  // The rebuild that a paint makes is what the pending key stood for: the
  // picture painted before it stays good after it.
  RecordingRenderer screen;
  ASSERT_TRUE(page.PaintPicture(screen, {0, 0, 800, 600}));
  EXPECT_FALSE(list.GetRelayout());
  EXPECT_EQ(page.GetKeptPicture()->key, pending->key);

  // Scrolling moves the client within the same picture; the marker changes
  // nothing of it and repaints through the picture.
  peer->scroller.SetYPos(2000);
  const std::optional<KeptPictureLayout> scrolled = page.GetKeptPicture();
  EXPECT_EQ(scrolled->clientOrigin, (geom::Point<int>{0, 2000}));
  EXPECT_EQ(scrolled->key, pending->key);
  peer->invalidated.clear();
  page.SetMarkerPoint({1000, 1500});
  EXPECT_FALSE(peer->invalidatedOver.empty());
  EXPECT_EQ(peer->invalidated, peer->invalidatedOver);
  EXPECT_EQ(page.GetKeptPicture()->key, pending->key);

  // Another page, another zoom, a rebuild due: each makes the picture stale.
  context.currentPage = 2;
  const std::uint64_t secondPage = page.GetKeptPicture()->key;
  EXPECT_NE(secondPage, pending->key);
  context.currentPage = 1;
  page.ZoomToFactor({5000, 7000}, 0.5, "test");
  const std::optional<KeptPictureLayout> half = page.GetKeptPicture();
  EXPECT_NE(half->key, pending->key);
  EXPECT_EQ(half->size, (geom::Size<int>{5250, 7425}));
  list.SetRelayout(true);
  EXPECT_NE(page.GetKeptPicture()->key, half->key);
}

TEST_F(PageWindowPaintTest, PageWindowAsksForItsScrollBarsDoubleClicksAndTheSurroundColour) {
  PageWindow& page = Make(800, 600);
  const WindowParams params = page.GetWindowParams();
  EXPECT_EQ(params.name, "PageWindow");
  EXPECT_TRUE(params.hasHScroll && params.hasVScroll && params.doubleClicks && params.hasBackground && params.border);
  EXPECT_EQ(params.backgroundColour, GetThemePalette().Get(ThemeRole::CanvasSurround).ToColorRef());
}

}  // namespace
}  // namespace qv::test
