// Drawing the parts of a stave and dragging its lines to reorder the staves.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/displaystave.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/fake_peer_page_window.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace display_stave_test {

using Kind = DisplayObjectType;
using Point = geom::Point<int>;
using Rect = geom::Rect<int>;

// Three staves 1200 apart in one system from tick 0 to 3840.
class DisplayStaveTest : public LayoutFixture {
 protected:
  DisplayStaveTest() {
    for (const char* name : {"Violin", "Viola", "Cello"}) {
      staves.push_back(AddStave(name));
      staves.back()->SetBraceToLast(false);
      staves.back()->SetScreenOffset(1200 * static_cast<int>(staves.size() - 1));
    }
    ruler = MakeRuler(1000, 4600, staves.front(), staves.back(),
                      {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1900, 3840, RuleMarkType::Bar)}, 0, 3840);
    layout.AddRuler(ruler);
    context.resourceInterface = &resources;
  }
  ~DisplayStaveTest() override { SetResourceStringLoader(m_previousLoader); }

  DisplayablePtr Make(const std::shared_ptr<IMusicObjectBase>& object, Kind type, Point at = {1000, 1600},
                      Rect rect = {1000, 1350, 1900, 1850}, int index = -1) {
    return DisplayObjectFactory::CreateDisplayObject(&context, at, rect, object, type, ruler, index);
  }
  std::vector<RenderCall> Show(const DisplayablePtr& object) {
    renderer.Clear();
    object->Show(renderer);
    return renderer.Drawn();
  }

  std::vector<std::shared_ptr<Stave>> staves;
  std::shared_ptr<Ruler> ruler;
  RecordingRenderer renderer;
  ResourceInterface resources;
  ResourceStringLoader m_previousLoader =
      SetResourceStringLoader([](int id) { return id == 305 ? std::string("Move Stave") : std::string(); });
};

TEST_F(DisplayStaveTest, TheFiveLinesAboutTheMiddleLine) {
  const auto drawn = Show(Make(staves[0], Kind::Stave));
  ASSERT_EQ(drawn.size(), 5u);
  const int ys[] = {1600, 1500, 1700, 1400, 1800};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(drawn[i].op, RenderOp::Line);
    EXPECT_EQ(drawn[i].points, (std::vector<Point>{{1000, ys[i]}, {1900, ys[i]}}));
    EXPECT_EQ(drawn[i].pen.width, 5.0f);
  }
  // Stave objects and stave clefs draw nothing of their own; a hidden stave
  // nothing at all; nor does a part whose object is no stave.
  EXPECT_TRUE(Show(Make(staves[0], Kind::StaveObject)).empty());
  EXPECT_TRUE(Show(Make(staves[0], Kind::StaveClef)).empty());
  EXPECT_TRUE(Show(Make(env.AddObject(0), Kind::Stave)).empty());
  staves[0]->SetHidden(true);
  EXPECT_TRUE(Show(Make(staves[0], Kind::Stave)).empty());
}

TEST_F(DisplayStaveTest, TitlesAndShortTitles) {
  struct Case {
    std::string name;
    Kind type;
    std::optional<int> shortLength;
    std::string drawn;  // empty: nothing drawn
  };
  const Case cases[] = {
      {"Violin", Kind::StaveTitle, 3, "Violin"},      {"Violin", Kind::StaveShortTitle, 3, "Vio"},
      {"Violin", Kind::StaveShortTitle, {}, "Violin"}, {"Violin", Kind::StaveShortTitle, 10, "Violin"},
      {"#Violin", Kind::StaveTitle, {}, ""},           {"#Violin", Kind::StaveShortTitle, 3, ""},
      {"", Kind::StaveTitle, {}, ""},                  {"Fl\xC3\xBBte", Kind::StaveShortTitle, 3, "Fl\xC3\xBB"},
  };
  context.font.faceName = "Liberation Serif";
  context.font.height = -12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(static_cast<int>(c.type)));
    staves[1]->SetTitle(c.name);
    context.shortStaveTitleLength = c.shortLength;
    const auto drawn = Show(Make(staves[1], c.type, {1300, 2800}, {1300, 2760, 1500, 2840}));
    if (c.drawn.empty()) {
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].op, RenderOp::DrawText);
    EXPECT_EQ(drawn[0].text, c.drawn);
    EXPECT_EQ(drawn[0].points, (std::vector<Point>{Point{1300, 2760}}));
    EXPECT_EQ(drawn[0].align, graphics::TextAlign::TopLeft);
    EXPECT_EQ(drawn[0].font.face, "Liberation Serif");
    EXPECT_EQ(drawn[0].font.size, 159.0f);
    EXPECT_FALSE(drawn[0].font.bold);
  }
}

TEST_F(DisplayStaveTest, BarLinesOfAStaveWithHiddenLines) {
  SongProperties& properties = *env.song->GetSongProperties();
  struct Case {
    bool hidden;
    bool left;
    bool right;
    std::vector<int> drawnAt;  // of the bar lines at ticks 0, 1920 and 3840
  };
  const Case cases[] = {{false, false, false, {0, 1920, 3840}},
                        {true, true, false, {0}},
                        {true, false, true, {3840}},
                        {true, false, false, {}}};
  for (const Case& c : cases) {
    staves[0]->SetHideLines(c.hidden);
    properties.showLeftBarLine = c.left;
    properties.showRightBarLine = c.right;
    std::vector<int> drawnAt;
    for (const int tick : {0, 1920, 3840}) {
      const auto drawn = Show(Make(staves[0], Kind::StaveBar, {1000, 1800}, {950, 1400, 1050, 1800}, tick));
      if (drawn.empty()) continue;
      drawnAt.push_back(tick);
      // A filled bar of the bar-line thickness (10) over the rectangle.
      EXPECT_EQ(drawn[0].op, RenderOp::FillRect);
      EXPECT_EQ(drawn[0].rect, (Rect{995, 1400, 1005, 1800}));
    }
    EXPECT_EQ(drawnAt, c.drawnAt) << c.hidden << c.left << c.right;
  }
}

TEST_F(DisplayStaveTest, BarNumbersFromTheStartNumber) {
  SongProperties& properties = *env.song->GetSongProperties();
  struct Case {
    std::uint32_t start;
    int tick;
    std::string drawn;
  };
  // 4/4 with a crotchet of 960: 3840 a bar.
  const Case cases[] = {{1, 0, "1"}, {1, 7680, "3"}, {0, 0, ""}, {0, 3840, "1"}, {100, 3840, "101"}};
  for (const Case& c : cases) {
    properties.startBarNumber = c.start;
    const auto drawn = Show(Make(staves[0], Kind::BarNumber, {1000, 1250}, {600, 850, 1400, 1250}, c.tick));
    if (c.drawn.empty()) {
      EXPECT_TRUE(drawn.empty()) << c.start;
      continue;
    }
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, c.drawn);
    EXPECT_EQ(drawn[0].points, (std::vector<Point>{Point{1000, 1250}}));
    EXPECT_EQ(drawn[0].align, graphics::TextAlign::BaselineCentre);
  }
}

TEST_F(DisplayStaveTest, BracesAndBrackets) {
  // A curly brace: one glyph, as tall as the braced staves.
  staves[1]->SetBraceToLast(true);
  staves[1]->SetBraceType(0);
  auto drawn = Show(Make(staves[1], Kind::StaveBrace, {1000, 3000}, {1000, 1200, 1300, 3200}));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].glyph, 180);
  EXPECT_EQ(drawn[0].font.size, 1600.0f);
  EXPECT_EQ(drawn[0].fallback.size, 400.0f);

  // A bracket over all three staves: its top drawn once (on the second
  // stave's brace), its bottom once (on the third's), a bar on each.
  staves[2]->SetBraceToLast(true);
  for (const auto& stave : staves) stave->SetBraceType(1);
  const auto second = Show(Make(staves[1], Kind::StaveBrace, {1000, 3000}, {1000, 1200, 1300, 3200}));
  const auto third = Show(Make(staves[2], Kind::StaveBrace, {1000, 4200}, {1000, 2400, 1300, 4400}));
  // Each hook starts at its end of the bar: the top hook at the bar's top
  // left corner, the bottom hook at its bottom left corner.
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].glyph, 182);
  EXPECT_EQ(second[0].points, (std::vector<Point>{Point{1100, 1400}}));
  EXPECT_EQ(second[1].op, RenderOp::FillRect);
  EXPECT_EQ(second[1].rect, (Rect{1100, 1400, 1100 + 56, 3000}));
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(third[0].glyph, 183);
  EXPECT_EQ(third[0].points, (std::vector<Point>{Point{1100, 4200}}));
  EXPECT_EQ(third[1].rect, (Rect{1100, 2600, 1100 + 56, 4200}));

  // A bracket continued from the previous system whose first stave here is
  // itself braced above: the second stave still opens it.
  staves[0]->SetBraceToLast(true);
  const auto continued = Show(Make(staves[1], Kind::StaveBrace, {1000, 3000}, {1000, 1200, 1300, 3200}));
  ASSERT_EQ(continued.size(), 2u);
  EXPECT_EQ(continued[0].glyph, 182);
}

TEST_F(DisplayStaveTest, DraggingTheLinesShowsALineAcrossThePage) {
  FakePeerPageWindow window(context);
  context.highlightColour = 0x0000FF00;  // green as a COLORREF
  CursorPos cursor({1200, 1600}, {1200, 3010}, {1200, 3000}, ScorePos());
  Make(staves[0], Kind::Stave)->Drag(renderer, 0, cursor, static_cast<int>(Kind::Stave));
  ASSERT_EQ(window.peer->overlays.size(), 1u);
  const WindowOverlay& line = window.peer->overlays[0];
  EXPECT_EQ(line.kind, 1);
  EXPECT_TRUE(line.dotted);
  // From margin to margin of the A4 page.
  EXPECT_EQ(line.from, (Point{1250, 3000}));
  EXPECT_EQ(line.to, (Point{9250, 3000}));
  EXPECT_EQ(line.colour, Colour(0xFF00FF00u));
  // A title dragged shows nothing.
  window.peer->overlays.clear();
  Make(staves[0], Kind::StaveTitle)->Drag(renderer, 0, cursor, static_cast<int>(Kind::StaveTitle));
  EXPECT_TRUE(window.peer->overlays.empty());
}

TEST_F(DisplayStaveTest, DraggingTheLinesReordersTheStavesAndUndoRestoresThem) {
  const std::vector<std::string> before = DumpSong(*env.song);
  const auto lines = Make(staves[0], Kind::Stave);
  // Dragged from its middle line down below the cello's top.
  const CursorPos drop({1200, 1600}, {1200, 4100}, {1200, 4100}, ScorePos());
  lines->StartDrag({1200, 1600}, Kind::Stave);
  lines->FinishDrag(graphics::OutputDeviceType::Screen, drop, 35, lines);
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Move Stave");
  std::vector<std::string> order;
  for (const auto& stave : env.song->GetStaves()) order.push_back(stave->GetStaveName());
  EXPECT_EQ(order, (std::vector<std::string>{"Viola", "Cello", "Violin"}));
  EXPECT_EQ(staves[0]->GetScreenOffset(), 2500);

  env.song->Undo();
  order.clear();
  for (const auto& stave : env.song->GetStaves()) order.push_back(stave->GetStaveName());
  EXPECT_EQ(order, (std::vector<std::string>{"Violin", "Viola", "Cello"}));
  // The screen offset is the layout's and is set again at the next layout.
  staves[0]->SetScreenOffset(0);
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(DisplayStaveTest, DropsThatDoNotReorder) {
  const std::vector<std::string> before = DumpSong(*env.song);
  const CursorPos drop({1200, 1600}, {1200, 4100}, {1200, 4100}, ScorePos());
  // A title opens the step but moves nothing.
  const auto title = Make(staves[0], Kind::StaveTitle);
  title->StartDrag({1200, 1600}, Kind::StaveTitle);
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Move Stave");
  title->FinishDrag(graphics::OutputDeviceType::Screen, drop, 35, title);
  EXPECT_EQ(DumpSong(*env.song), before);
  // Nothing moves while the song plays.
  context.playerStatus = PlayerStatus::Playing;
  const auto lines = Make(staves[0], Kind::Stave);
  lines->FinishDrag(graphics::OutputDeviceType::Screen, drop, 35, lines);
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(DisplayStaveTest, ADragAcrossTheWholeIntRangeHoldsTheOffsetAtItsLimits) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  const auto lines = Make(staves[0], Kind::Stave);
  struct Case {
    int from;
    int to;
    int offset;
  };
  for (const Case& c : {Case{kMin, kMax, kMax}, Case{kMax, kMin, kMin}}) {
    SCOPED_TRACE(c.from);
    staves[0]->SetScreenOffset(0);
    lines->StartDrag({1200, c.from}, Kind::Stave);
    lines->FinishDrag(graphics::OutputDeviceType::Screen, CursorPos({1200, c.from}, {1200, c.to}, {1200, c.to}, ScorePos()),
                      35, lines);
    EXPECT_EQ(staves[0]->GetScreenOffset(), c.offset);
  }
}

}  // namespace display_stave_test
}  // namespace qv::test
