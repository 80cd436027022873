// Painting the page window: the order of the fills, the rebuild of the page
// and the overlays drawn over it.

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

TEST_F(PageWindowPaintTest, PageWindowAsksForItsScrollBarsDoubleClicksAndTheSurroundColour) {
  PageWindow& page = Make(800, 600);
  const WindowParams params = page.GetWindowParams();
  EXPECT_EQ(params.name, "PageWindow");
  EXPECT_TRUE(params.hasHScroll && params.hasVScroll && params.doubleClicks && params.hasBackground && params.border);
  EXPECT_EQ(params.backgroundColour, GetThemePalette().Get(ThemeRole::CanvasSurround).ToColorRef());
}

}  // namespace
}  // namespace qv::test
