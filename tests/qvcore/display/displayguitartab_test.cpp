#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcore/display/displayguitartab.h"
#include "tests/qvcore/display/display_marks_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

constexpr Colour kBlue{0xFF0000FFu};

// What was put on the surface, one line per call: "line x,y x,y", "fill
// l,t r,b" or "text <utf-8> x,y".
std::vector<std::string> Strokes(const RecordingRenderer& renderer) {
  std::vector<std::string> out;
  for (const RenderCall& call : renderer.Drawn()) {
    switch (call.op) {
      case RenderOp::Line:
        out.push_back(
            fmt::format("line {},{} {},{}", call.points[0].x, call.points[0].y, call.points[1].x, call.points[1].y));
        break;
      case RenderOp::FillRect:
        out.push_back(
            fmt::format("fill {},{} {},{}", call.rect.left, call.rect.top, call.rect.right, call.rect.bottom));
        break;
      case RenderOp::DrawText:
        out.push_back(fmt::format("text {} {},{}", call.text, call.points[0].x, call.points[0].y));
        break;
      default:
        out.push_back(std::string(RenderOpName(call.op)));
        break;
    }
  }
  return out;
}

class DisplayGuitarTabTest : public DisplayMarksFixture {
 protected:
  DisplayGuitarTabTest() {
    context.lineGap = 54;
    // C major over a nut, a finger on string 4 at the first fret, a fret
    // line and a barre of full blocks across all six strings.
    GuitarTabDefinition chord("C", "C major", "x  o o", "\xD5\xD1\xD1\xD1\xD1\xB8");
    chord.AddFretRow("\xB3\xB3\xB3\xB3\xFE\xB3");
    chord.AddFretRow("\xC3\xC5\xC5\xC5\xC5\xB4");
    chord.AddFretRow("\xDB\xDB\xDB\xDB\xDB\xDB");
    chord.AddFretRow("\xB3\xB3\xB3\xB3\xB3\xB3");
    AddGuitarTabDefinition(context.guitarTabs, chord);
    context.tabFont.faceName = "DUZ Guitar Tabs";
    context.tabFont.height = -12;
    track->SetColour(kBlue);
  }

  std::shared_ptr<GuitarTab> AddTab(const std::string& name, bool showName = true, bool showMatrix = true) {
    auto tab = std::make_shared<GuitarTab>(&context, env.song, &env.notifier, &env.undoManager, track, stave, 0, 41,
                                           name, showName, showMatrix, ObjectType::GuitarTab);
    env.song->AddToList(tab);
    return tab;
  }
  void ShowBoth(const std::shared_ptr<GuitarTab>& tab) {
    Display<DisplayGuitarTab>(tab, DisplayObjectType::GuitarTab)->Show(renderer);
    Display<DisplayGuitarTab>(tab, DisplayObjectType::GuitarTabName, {2000, 1000})->Show(renderer);
  }
};

// A cell at baseline (0, 100), 24 wide with rows 18 apart: its box runs from
// y 87 to 105, its middle at (12, 96); lines are 2 wide, the strokes of a
// double line 3 either side of the middle.
TEST(GuitarTabCellTest, CellsAreDrawnAsStrokesBlocksOrLetters) {
  struct Case {
    std::uint8_t cell;
    std::vector<std::string> strokes;
  };
  const Case cases[] = {
      {0xB3, {"line 12,87 12,105"}},
      {0xC4, {"line 0,96 24,96"}},
      {0xCD, {"line 0,93 24,93", "line 0,99 24,99"}},
      {0xD1, {"line 12,96 12,105", "line 0,93 24,93", "line 0,99 24,99"}},
      {0xD9, {"line 12,87 12,96", "line 0,96 12,96"}},
      {0xFE, {"line 12,87 12,105", "fill 6,90 18,102"}},
      {0xDB, {"fill 0,87 24,105"}},
      {0xDC, {"fill 0,96 24,105"}},
      {'x', {"text x 12,100"}},
      {0x9C, {"text \xC2\xA3 12,100"}},
      {' ', {}},
      {0x07, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cell));
    RecordingRenderer renderer;
    DrawGuitarTabCell(renderer, c.cell, {0, 100}, 24, 18, kBlue);
    EXPECT_EQ(Strokes(renderer), c.strokes);
    for (const RenderCall& call : renderer.Drawn()) {
      EXPECT_EQ(call.op == RenderOp::Line ? call.pen.colour : call.colour, kBlue);
      if (call.op == RenderOp::Line) {
        EXPECT_EQ(call.pen.width, 2.0f);
      }
      if (call.op == RenderOp::DrawText) {
        EXPECT_EQ(call.font, (graphics::FontSpec{"Arial", 20.0f, false, false, false, 0}));
        EXPECT_EQ(call.align, graphics::TextAlign::BaselineCentre);
      }
    }
  }
}

// At line gap 54 rows are 18 apart and columns 24: the diagram starts three
// columns left of the anchor and its six rows (marks, nut, four fret rows)
// end on the baseline 5 * 18 below it.
TEST_F(DisplayGuitarTabTest, TheDiagramsRowsAndColumnsAndTheNameAbove) {
  ShowBoth(AddTab("C"));
  const std::vector<std::string> strokes = Strokes(renderer);
  auto has = [&](const std::string& stroke) { return std::count(strokes.begin(), strokes.end(), stroke) == 1; };
  // The marks above the nut, centred in columns 0, 3 and 5.
  EXPECT_TRUE(has("text x 1940,1600"));
  EXPECT_TRUE(has("text o 2012,1600"));
  EXPECT_TRUE(has("text o 2060,1600"));
  // The finger on string 4 in the first fret row (baseline 1636).
  EXPECT_TRUE(has("fill 2030,1626 2042,1638"));
  // The barre: six blocks side by side from the diagram's left edge to its
  // right edge on the fourth row (baseline 1672).
  for (int string = 0; string < 6; ++string) {
    EXPECT_TRUE(has(fmt::format("fill {},1659 {},1677", 1928 + 24 * string, 1952 + 24 * string))) << string;
  }
  // Each string runs down the last row, to 5 below its baseline 1690.
  for (int string = 0; string < 6; ++string) {
    EXPECT_TRUE(has(fmt::format("line {},1677 {},1695", 1940 + 24 * string, 1940 + 24 * string))) << string;
  }
  // The name, centred on its own anchor, in the tab font's size with a face
  // a user has.
  const auto texts = renderer.CallsOf(RenderOp::DrawText);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().text, "C major");
  EXPECT_EQ(texts.back().points.at(0), (geom::Point<int>{2000, 1000}));
  EXPECT_EQ(texts.back().font, (graphics::FontSpec{"Arial", 159.0f, false, false, false, 0}));
  EXPECT_EQ(texts.back().colour, kBlue);
  for (const RenderCall& call : renderer.Drawn()) {
    EXPECT_EQ(call.op == RenderOp::Line ? call.pen.colour : call.colour, kBlue);
  }
}

TEST_F(DisplayGuitarTabTest, SettingsAndFlagsChooseWhatIsShown) {
  struct Case {
    const char* name;
    bool showTabs;
    std::optional<bool> bodies;
    bool showName;
    bool showMatrix;
    bool matrixDrawn;
    bool nameDrawn;
  };
  const Case cases[] = {
      {"everything", true, std::nullopt, true, true, true, true},
      {"bodies set on", true, true, true, true, true, true},
      {"bodies set off", true, false, true, true, false, true},
      {"tabs off", false, std::nullopt, true, true, false, false},
      {"no matrix", true, std::nullopt, true, false, false, true},
      {"no name", true, std::nullopt, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context.config->SetBool("Tabs.ShowTabs", c.showTabs);
    context.displayIni.showTabBodies = c.bodies;
    auto tab = AddTab("C", c.showName, c.showMatrix);
    renderer.Clear();
    Display<DisplayGuitarTab>(tab, DisplayObjectType::GuitarTab)->Show(renderer);
    EXPECT_EQ(!renderer.Drawn().empty(), c.matrixDrawn);
    renderer.Clear();
    Display<DisplayGuitarTab>(tab, DisplayObjectType::GuitarTabName)->Show(renderer);
    EXPECT_EQ(!renderer.Drawn().empty(), c.nameDrawn);
  }
}

TEST_F(DisplayGuitarTabTest, AChordWithoutADefinitionDrawsNothingAndSaysSo) {
  LogCapture log;
  ShowBoth(AddTab("c"));
  EXPECT_TRUE(renderer.Drawn().empty());
  EXPECT_EQ(log.Find(spdlog::level::err, "unable to find guitar tab named c trying to draw tab").size(), 2u);
}

TEST_F(DisplayGuitarTabTest, DroppingAChordMovesItAsOneUndoStepButNotWhilePlaying) {
  auto tab = AddTab("C");
  auto display = Display<DisplayGuitarTab>(tab, DisplayObjectType::GuitarTabName);
  const auto before = DumpSong(*env.song);
  display->StartDrag({2000, 1600}, DisplayObjectType::GuitarTabName);
  EXPECT_EQ(UndoName(), "Move Guitar Chord");
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1600}, {3000, 2300}, 960, other), 39, display);
  EXPECT_EQ(tab->GetTick(), 960);
  EXPECT_EQ(tab->GetPitch(), 39);
  EXPECT_EQ(tab->GetStave(), other);
  ExpectUndoAndRedo(before);

  context.playerStatus = PlayerStatus::Playing;
  const auto playing = DumpSong(*env.song);
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({0, 0}, {3000, 1600}, 0, stave), 35, display);
  EXPECT_EQ(DumpSong(*env.song), playing);
}

}  // namespace
}  // namespace qv::test
