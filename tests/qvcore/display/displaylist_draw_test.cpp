/*
 * Checks how a display list draws itself: which objects are drawn, in what order, and what is
 * added for debugging and for the selection. The tests place box objects with known rectangles in
 * the list, call ShowObjects with an area or for the whole list, and read the recorded calls and
 * the log line. The two forms differ: only the one with an area stops for an aborted print, and
 * they react to different outline bits. The last tests call the colour and box-merging helpers
 * directly, without a list.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/settings/controlflags.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace {

using Kind = DisplayObjectType;
const geom::Rect<int> kArea{1000, 1000, 2000, 2000};

class DisplayListDrawTest : public DisplayListFixture {
 protected:
  // A placed object records its own rectangle as a Box call when shown, so this gives the objects
  // drawn, in drawing order and with repeats.
  std::vector<geom::Rect<int>> Boxes(const RecordingRenderer& renderer) const {
    std::vector<geom::Rect<int>> boxes;
    for (const RenderCall& call : renderer.CallsOf(RenderOp::Box)) boxes.push_back(call.rect);
    return boxes;
  }
  // Selection frames arrive as Rectangle calls, which keeps them apart from the objects' own
  // boxes.
  std::vector<geom::Rect<int>> SelectionBoxes(const RecordingRenderer& renderer) const {
    std::vector<geom::Rect<int>> boxes;
    for (const RenderCall& call : renderer.CallsOf(RenderOp::Rectangle)) boxes.push_back(call.rect);
    return boxes;
  }
  void Select(const std::shared_ptr<IMusicObjectBase>& object) { env.song->GetSelectList()->AddObject(object); }

  RecordingRenderer screen{graphics::OutputDeviceType::Screen};
};

TEST_F(DisplayListDrawTest, OnlyObjectsMeetingTheAreaAreDrawnAndTheCountLineSaysSo) {
  auto note = AddNote(0);
  const geom::Rect<int> inside{1100, 1100, 1200, 1200};
  Place(note, Kind::Note, inside);
  Place(note, Kind::Note, {2000, 1100, 2100, 1200});  // touches the right edge only
  Place(note, Kind::Note, {1100, 800, 1200, 1000});   // touches the top edge only
  Place(note, Kind::Note, {1950, 1950, 2050, 2050});  // overlaps a corner
  // Set beforehand so that the check below proves ShowObjects clears it.
  context.redrawing = true;
  LogCapture log;
  list.ShowObjects(screen, kArea);
  EXPECT_EQ(Boxes(screen), (std::vector<geom::Rect<int>>{inside, {1950, 1950, 2050, 2050}}));
  // Every renderer state saved while drawing must have been restored by the end.
  EXPECT_EQ(screen.StateDepth(), 0);
  const auto lines = log.Find(spdlog::level::debug, "count displayed");
  ASSERT_EQ(lines.size(), 1u);
  // The two durations vary from run to run, so only their form is matched. The two objects that
  // merely touch an edge of the area count as hidden.
  EXPECT_TRUE(std::regex_match(lines[0].message,
                               std::regex(R"(count displayed: 2, hidden: 2 \(draw \d+ ms, selection \d+ ms\))")))
      << lines[0].message;
  EXPECT_FALSE(context.redrawing);

  // An empty list still logs its line.
  list.flush();
  log.Clear();
  list.ShowObjects(screen, kArea);
  ASSERT_EQ(log.Find(spdlog::level::debug, "count displayed").size(), 1u);
  EXPECT_EQ(log.Find(spdlog::level::debug, "count displayed")[0].message.rfind("count displayed: 0, hidden: 0 (", 0),
            0u);
}

TEST_F(DisplayListDrawTest, TheDrawFilterChoosesByTypeNameAndIsIgnoredWhenItNamesNothingShown) {
  auto note = AddNote(0);
  const geom::Rect<int> head{1100, 1100, 1200, 1200};
  const geom::Rect<int> stem{1200, 1100, 1210, 1300};
  const geom::Rect<int> clef{1300, 1100, 1400, 1300};
  Place(note, Kind::Note, head);
  Place(note, Kind::NoteStem, stem);
  Place(note, Kind::Clef, clef);
  // A plain name matches any type name containing it, so Note also brings in the stem, while
  // quotes ask for the exact name. Semicolons separate entries, and spaces and letter case do not
  // matter. Beam is a usable name, but no object here has that type, so everything is drawn, as
  // with an empty filter.
  struct Case {
    std::string filter;
    std::vector<geom::Rect<int>> drawn;
  };
  const Case cases[] = {
      {"", {head, stem, clef}},
      {"Note", {head, stem}},
      {"\"Note\"", {head}},
      {" ; clef ", {clef}},
      {"Beam", {head, stem, clef}},
      {";", {head, stem, clef}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    context.controlFlags->objectsFilter = c.filter;
    // Recorders keep adding to what they hold, so each case and each form of ShowObjects gets a
    // new one.
    RecordingRenderer area;
    list.ShowObjects(area, kArea);
    EXPECT_EQ(Boxes(area), c.drawn);
    RecordingRenderer whole(graphics::OutputDeviceType::Printer);
    list.ShowObjects(whole);
    EXPECT_EQ(Boxes(whole), c.drawn);
  }
}

TEST_F(DisplayListDrawTest, DebugOutlinesByTheExtentsBitsOfEachForm) {
  auto note = AddNote(0);
  auto box = Place(note, Kind::Note, {1100, 1100, 1200, 1200});
  // Bits 1 and 4 cause an outline only when an area is given, bit 2 does so in both forms, and bit
  // 8 in neither. One outline is the most a single call makes for the object.
  struct Case {
    int extents;
    int areaOutlines;
    int wholeOutlines;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {4, 1, 0}, {8, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extents);
    context.controlFlags->showObjectExtents = c.extents;
    // The box counts outlines across calls, so the counter goes back to zero before each form is
    // tried.
    box->outlines = 0;
    list.ShowObjects(screen, kArea);
    EXPECT_EQ(box->outlines, c.areaOutlines);
    box->outlines = 0;
    list.ShowObjects(screen);
    EXPECT_EQ(box->outlines, c.wholeOutlines);
  }
  // The outline filter is effective only when it names a type present.
  context.controlFlags->showObjectExtents = 1;
  context.controlFlags->objectExtentsFilter = "Beam";
  list.ShowObjects(screen, kArea);
  // The outline is still drawn but told not to filter, since no beam is in the list; the
  // lower-case name below does match the note.
  EXPECT_FALSE(box->lastOutlineFilter);
  context.controlFlags->objectExtentsFilter = "note";
  list.ShowObjects(screen, kArea);
  EXPECT_TRUE(box->lastOutlineFilter);
}

TEST_F(DisplayListDrawTest, AnAbortedPrintStopsDrawingAndCountingButStillLogs) {
  auto note = AddNote(0);
  auto first = Place(note, Kind::Note, {1100, 1100, 1200, 1200});
  Place(note, Kind::Note, {1300, 1100, 1400, 1200});
  // The abort is raised while the first object is being shown, so that object still counts as
  // displayed. The second is never reached and counts as neither displayed nor hidden.
  first->onShow = [&] { context.abortPrint = true; };
  RecordingRenderer printer(graphics::OutputDeviceType::Printer);
  LogCapture log;
  list.ShowObjects(printer, kArea);
  EXPECT_EQ(Boxes(printer).size(), 1u);
  const auto lines = log.Find(spdlog::level::debug, "count displayed");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message.rfind("count displayed: 1, hidden: 0 (", 0), 0u);
  // The whole-list form knows no abort and draws everything.
  RecordingRenderer whole(graphics::OutputDeviceType::Printer);
  // The abort flag is still set here, yet both objects are drawn.
  list.ShowObjects(whole);
  EXPECT_EQ(Boxes(whole).size(), 2u);
}

TEST_F(DisplayListDrawTest, SelectedObjectsAreDrawnAgainSeeThroughAndBoxedWhenTwoOrMore) {
  // The lowest byte holds red, which is why the override below reads 255 for red.
  context.highlightColour = 0x0000FF;  // red
  context.lineGap = 100;
  auto a = AddNote(0);
  auto b = AddNote(960);
  auto c = AddNote(1920);
  const geom::Rect<int> ra{1100, 1100, 1200, 1200};
  const geom::Rect<int> rb{1350, 1150, 1450, 1250};  // 150 right of a: within two gaps
  const geom::Rect<int> rc{1700, 1100, 1800, 1200};  // 250 right of b: beyond
  Place(a, Kind::Note, ra);
  Place(b, Kind::Note, rb);
  Place(c, Kind::Note, rc);

  Select(a);
  list.ShowObjects(screen, kArea);
  // Drawn once plainly, once in the highlight; no box for one object.
  EXPECT_EQ(Boxes(screen), (std::vector<geom::Rect<int>>{ra, rb, rc, ra}));
  const auto overrides = screen.CallsOf(RenderOp::SetColourOverride);
  // One call sets the highlight before the selected objects are redrawn and the other removes it,
  // so nothing drawn later is tinted.
  ASSERT_EQ(overrides.size(), 2u);
  ASSERT_TRUE(overrides[0].colourOverride.has_value());
  EXPECT_EQ(overrides[0].colourOverride->GetAlpha(), 140);
  EXPECT_EQ(overrides[0].colourOverride->GetRed(), 255);
  EXPECT_FALSE(overrides[1].colourOverride.has_value());
  EXPECT_TRUE(SelectionBoxes(screen).empty());

  Select(b);
  Select(c);
  screen.Clear();
  list.ShowObjects(screen, kArea);
  // a and b in one box, c alone; each grown by 4 device pixels.
  EXPECT_EQ(SelectionBoxes(screen), (std::vector<geom::Rect<int>>{{1096, 1096, 1454, 1254}, {1696, 1096, 1804, 1204}}));
}

TEST_F(DisplayListDrawTest, SelectedObjectsOnDifferentRulersNeverShareABox) {
  auto other = MakeRuler(2300, 3500, stave, stave, {RuleMark(1000, 3840, RuleMarkType::Bar)}, 3840, 7680);
  auto a = AddNote(0);
  auto b = AddNote(3840);
  Place(a, Kind::Note, {1100, 1100, 1200, 1200});
  // The two rectangles overlap horizontally, from 1150 to 1200, so only the different rulers can
  // keep their boxes apart.
  Place(b, Kind::Note, {1150, 1300, 1250, 1400}, {-1, -1}, other);
  env.song->GetSelectList()->AddObject(a);
  env.song->GetSelectList()->AddObject(b);
  list.ShowObjects(screen, kArea);
  EXPECT_EQ(SelectionBoxes(screen).size(), 2u);
}

TEST(ContrastHighlightTest, TheHighlightIsMovedAwayFromObjectColoursOfSimilarBrightness) {
  // The brightness of highlight and object must differ by at least 96. Blue on black is mixed with
  // white: red and green rise to 76 while blue stays at 255, giving about 76 + 0.114 * 179 = 96.
  // White on white comes down to 255 - 96 = 159. A highlight already far enough away keeps its
  // colour.
  struct Case {
    const char* what;
    Colour highlight;
    Colour object;
    Colour expected;
  };
  const Case cases[] = {
      {"far enough apart", Colour(255, 255, 255, 0), Colour(255, 0, 0, 0), Colour(255, 255, 255, 0)},
      // Blue (luma 29) on black: lifted until its luma is 96.
      {"dark object: towards white", Colour(255, 0, 0, 255), Colour(255, 0, 0, 0), Colour(255, 76, 76, 255)},
      // White on white: lowered until its luma is 159.
      {"light object: towards black", Colour(255, 255, 255, 255), Colour(255, 255, 255, 255),
       Colour(255, 159, 159, 159)},
      {"alpha becomes opaque", Colour(10, 0, 0, 255), Colour(255, 0, 0, 0), Colour(255, 76, 76, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Colour got = ContrastHighlight(c.highlight, c.object);
    EXPECT_EQ(got.GetAlpha(), c.expected.GetAlpha());
    EXPECT_EQ(got.GetRed(), c.expected.GetRed());
    EXPECT_EQ(got.GetGreen(), c.expected.GetGreen());
    EXPECT_EQ(got.GetBlue(), c.expected.GetBlue());
  }
}

TEST(MergeSelectionBoxesTest, MergesWhileTheNextStartsWithinTheGap) {
  // Given out of order on purpose: the merge has to go by left edges, 0, 150, 300 and 500. The
  // spaces between neighbours are then 50, 100 and 100.
  const std::vector<geom::Rect<int>> rects{{500, 0, 600, 10}, {0, 0, 100, 10}, {300, 5, 400, 20}, {150, 0, 200, 30}};
  // Each next left edge lies exactly a gap of 100 beyond the box so far.
  EXPECT_EQ(MergeSelectionBoxes(rects, 100, 0), (std::vector<geom::Rect<int>>{{0, 0, 600, 30}}));
  // A gap of 99 joins only the first pair, into (0,0,200,30), as the other spaces of 100 are too
  // wide. The margin of 2 is added after merging and so does not help boxes to meet.
  EXPECT_EQ(MergeSelectionBoxes(rects, 99, 2),
            (std::vector<geom::Rect<int>>{{-2, -2, 202, 32}, {298, 3, 402, 22}, {498, -2, 602, 12}}));
  EXPECT_TRUE(MergeSelectionBoxes({}, 100, 2).empty());
}

}  // namespace
}  // namespace qv::test
