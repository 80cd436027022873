#include "qvcore/display/displaytie.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/tie_display_fixture.h"
#include "tests/support/fake_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace {

using Kind = DisplayObjectType;
using Point = geom::Point<int>;
constexpr auto kTieScreen = graphics::OutputDeviceType::Screen;
const Colour kTrackColour(0xFF, 200, 10, 20);

class DisplayTieTest : public TieDisplayFixture {
 protected:
  DisplayTieTest() { track->SetColour(kTrackColour); }

  std::vector<DisplayablePtr> Displays(const std::shared_ptr<IMusicObjectBase>& object) {
    return DisplayObjectFactory::CreateDisplaysFor(&context, object, kTieScreen);
  }
  // Shows every display object of the connector; returns the polygons drawn.
  std::vector<RenderCall> ShowAll(const std::shared_ptr<IMusicObjectBase>& object) {
    for (const auto& display : Displays(object)) display->Show(renderer);
    return renderer.CallsOf(RenderOp::Polygon);
  }
  std::string UndoName() { return env.undoManager.GetUndo()->UndoName(); }

  RecordingRenderer renderer{kTieScreen};
};

// A tie above from (1000, 1550) to (1240, 1550): height -200, thickness 25.
// The crescent's outer edge passes 212.5 above the line at the middle, the
// inner 187.5, and both meet at the ends.
TEST_F(DisplayTieTest, TiesAndSlursAreTheSameCrescentInTheTrackColour) {
  const auto tieCurve = ShowAll(AddTie(AddNote(0, 41), AddNote(960, 41), 1));
  ASSERT_EQ(tieCurve.size(), 1u);
  const std::vector<Point>& points = tieCurve[0].points;
  ASSERT_EQ(points.size(), 130u);
  EXPECT_EQ(points[0], (Point{1000, 1550}));
  EXPECT_EQ(points[32], (Point{1120, 1338}));
  EXPECT_EQ(points[64], (Point{1240, 1550}));
  EXPECT_EQ(points[65], (Point{1240, 1550}));
  EXPECT_EQ(points[65 + 32], (Point{1120, 1363}));
  EXPECT_EQ(points[129], (Point{1000, 1550}));
  EXPECT_EQ(tieCurve[0].pen.colour, kTrackColour);
  EXPECT_TRUE(tieCurve[0].pen.fill);

  renderer.Clear();
  // Above stems down a slur starts from the heads, as a tie does.
  const auto slurCurve = ShowAll(AddSlur(AddNote(0, 41, Orientation::Down), AddNote(960, 41, Orientation::Down), 1));
  ASSERT_EQ(slurCurve.size(), 1u);
  EXPECT_EQ(slurCurve[0].points, points);
}

TEST_F(DisplayTieTest, TheCurveAccuracyIsHeldToAUsableRange) {
  struct Case {
    int setting;
    std::size_t points;
  };
  const Case cases[] = {{64, 130}, {8, 18}, {2, 6}, {1, 6}, {0, 6}, {-3, 6}, {1000000, 2050}};
  auto tie = AddTie(AddNote(0, 41), AddNote(960, 41), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    context.displayIni.curveAccuracy = c.setting;
    renderer.Clear();
    const auto curves = ShowAll(tie);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].points.size(), c.points);
    EXPECT_EQ(curves[0].points.front(), (Point{1000, 1650}));
  }
}

TEST_F(DisplayTieTest, OnlyTheWholeConnectorDrawsAndOnlyWhenItCan) {
  auto tie = AddTie(AddNote(0, 41), AddNote(960, 41), 1);
  for (Kind part : {Kind::TieLeft, Kind::TieRight, Kind::TieExtra}) {
    DisplayObjectFactory::CreateDisplayObject(&context, {1000, 1550}, {}, tie, part, first, -1)->Show(renderer);
  }
  EXPECT_TRUE(renderer.CallsOf(RenderOp::Polygon).empty());

  tie->SetHidden(true);
  EXPECT_TRUE(ShowAll(tie).empty());
  tie->SetHidden(false);

  // Without a track: the renderer's ink, never the track.
  renderer.SetInkColour(Colour(0xFF, 1, 2, 3));
  auto trackless = Tie::Create(&context, env.song, &env.notifier, &env.undoManager, nullptr, stave, AddNote(0, 41),
                               AddNote(960, 41), 1, 0, 0, 20);
  const auto curves = ShowAll(trackless);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].pen.colour, Colour(0xFF, 1, 2, 3));

  // A connector whose song has gone draws nothing and says why.
  renderer.Clear();
  LogCapture log;
  auto orphan = Tie::Create(&context, std::shared_ptr<ISong>(), &env.notifier, &env.undoManager, track, stave,
                            AddNote(0, 41), AddNote(960, 41), 1, 0, 0, 20);
  DisplayObjectFactory::CreateDisplayObject(&context, {}, {}, orphan, Kind::Tie, first, -1)->Show(renderer);
  EXPECT_TRUE(renderer.CallsOf(RenderOp::Polygon).empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
}

TEST_F(DisplayTieTest, ExtremeStoredShapesAndATieToItselfDrawInFiniteTime) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // Stored as a document gives them: gaps and offsets far off the page.
  for (int value : {kMax, kMin}) {
    SCOPED_TRACE(value);
    renderer.Clear();
    auto tie = Tie::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, AddNote(0, 41),
                           AddNote(960, 41), 1, value, value, value);
    DisplayObjectFactory::CreateDisplayObject(&context, {}, {}, tie, Kind::Tie, first, -1)->Show(renderer);
    for (const auto& call : renderer.CallsOf(RenderOp::Polygon)) EXPECT_LE(call.points.size(), 130u);
  }

  renderer.Clear();
  auto note = AddNote(0, 41);
  const auto curves = ShowAll(AddTie(note, note, 0));
  ASSERT_EQ(curves.size(), 1u);
  // A zero-length segment: the crescent collapses onto the note's x.
  ASSERT_EQ(curves[0].points.size(), 130u);
  for (const Point& p : curves[0].points) EXPECT_EQ(p.x, 1000);

  // The slur class of the slur codes draws nothing at all.
  renderer.Clear();
  auto slur = AddSlur(AddNote(0, 41), AddNote(960, 41), 1);
  const auto slurObject = DisplayObjectFactory::CreateDisplayObject(&context, {}, {}, slur, Kind::Slur, first, -1);
  ASSERT_NE(std::dynamic_pointer_cast<DisplaySlur>(slurObject), nullptr);
  slurObject->Show(renderer);
  EXPECT_TRUE(renderer.CallsOf(RenderOp::Polygon).empty());
}

// The tie from x 1900 (system 1) down to x 1060 (system 2): the first half
// runs to its system's closing bar line at the start's height, the second comes
// in from its rectangle's left edge (three gaps left of the system's start)
// at the end's height, each with the full height.
TEST_F(DisplayTieTest, ATieAcrossASystemBreakDrawsAHalfInEachSystem) {
  const auto curves = ShowAll(AddTie(AddNote(3600, 41), AddNote(4080, 41), 0));
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].points[0], (Point{1900, 1650}));
  EXPECT_EQ(curves[0].points[64], (Point{kFirstSystemEnd, 1650}));
  EXPECT_EQ(curves[0].points[32].y, 1650 + 213);
  EXPECT_EQ(curves[1].points[0], (Point{700, 3650}));
  EXPECT_EQ(curves[1].points[64], (Point{1060, 3650}));
  EXPECT_EQ(curves[1].points[32].y, 3650 + 213);
}

// A bracket above two stems-down notes: from (1000, 1525) to (1240, 1525),
// apex (1120, 1325); the number's gap is 66 to each side of the apex.
TEST_F(DisplayTieTest, ABracketLeavesAGapForItsNumberFromOneToNine) {
  struct Case {
    int number;
    int glyph;
  };
  for (const Case& c : {Case{0, 211}, Case{3, 213}, Case{9, 219}, Case{12, 219}}) {
    SCOPED_TRACE(c.number);
    renderer.Clear();
    const auto arcs =
        ShowAll(AddTriplet(AddNote(0, 41, Orientation::Down), AddNote(960, 41, Orientation::Down), 1, c.number));
    ASSERT_EQ(arcs.size(), 2u);
    for (const auto& arc : arcs) {
      for (const Point& p : arc.points) EXPECT_TRUE(p.x <= 1054 || p.x >= 1186) << p.x;
    }
    EXPECT_EQ(arcs[0].points.front(), (Point{1000, 1525}));
    const auto glyphs = renderer.CallsOf(RenderOp::DrawGlyph);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].glyph, c.glyph);
    EXPECT_EQ(glyphs[0].points[0], (Point{1070, 1391}));
    EXPECT_EQ(glyphs[0].font.face, context.GetControlFlags().musicFontName);
    EXPECT_EQ(glyphs[0].fallback.face, "Quillotone Symbols");
    EXPECT_EQ(glyphs[0].font.size, 400.0f);
    EXPECT_EQ(glyphs[0].pen.colour, kTrackColour);
  }

  // Square brackets: a hook at each end and a line from each hook toward
  // the gap, five times the thickness wide.
  context.displayIni.useSquareTriplets = 1;
  context.displayIni.squareTripletLineThickness = 2;
  renderer.Clear();
  ShowAll(AddTriplet(AddNote(0, 41, Orientation::Down), AddNote(960, 41, Orientation::Down), 1));
  const auto lines = renderer.CallsOf(RenderOp::Line);
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::vector<Point>> expected = {{{1000, 1525}, {1000, 1325}},
                                                    {{1000, 1325}, {1054, 1325}},
                                                    {{1240, 1525}, {1240, 1325}},
                                                    {{1240, 1325}, {1186, 1325}}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].points, expected[i]) << i;
    EXPECT_EQ(lines[i].pen.width, 10.0f);
  }

  // With the Bravura font the number is centred on its measured width.
  context.SetMusicFontName("Bravura");
  context.displayIni.useSquareTriplets = 0;
  renderer.Measurer().SetGlyphSize(213, {90, 120});
  renderer.Clear();
  ShowAll(AddTriplet(AddNote(0, 41, Orientation::Down), AddNote(960, 41, Orientation::Down), 1));
  const auto glyphs = renderer.CallsOf(RenderOp::DrawGlyph);
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].points[0].x, 1120 - 45 + FontSymbolMap::GetScaledLayoutOffset(213, 400.0f).first);
}

TEST_F(DisplayTieTest, ADoubleClickFlipsATieOrSlurAsOneUndoStep) {
  auto tie = AddTie(AddNote(0, 41), AddNote(960, 41), 1);
  auto slur = AddSlur(AddNote(0, 41), AddNote(960, 41), 0);
  auto bracket = AddTriplet(AddNote(0, 41), AddNote(960, 41), 1);
  struct Case {
    std::shared_ptr<TieImpl> connector;
    Kind type;
    int flipped;
    const char* undoName;
  };
  const Case cases[] = {{tie, Kind::Tie, 0, "Flip Tie"}, {slur, Kind::TieLeft, 1, "Flip Slur"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undoName);
    const auto before = DumpSong(*env.song);
    const int orientation = c.connector->GetOrientation();
    const auto display = DisplayObjectFactory::CreateDisplayObject(&context, {}, {}, c.connector, c.type, first, -1);
    display->LButtonDblClk({0, 0}, c.type);
    EXPECT_EQ(c.connector->GetOrientation(), c.flipped);
    EXPECT_EQ(UndoName(), c.undoName);
    env.song->Undo();
    EXPECT_EQ(c.connector->GetOrientation(), orientation);
    EXPECT_EQ(DumpSong(*env.song), before);
    env.song->Redo();
    EXPECT_EQ(c.connector->GetOrientation(), c.flipped);
  }

  // A bracket does not flip; a locked track flips nothing and opens no step.
  const std::string last = UndoName();
  DisplayObjectFactory::CreateDisplayObject(&context, {}, {}, bracket, Kind::Triplet, first, -1)
      ->LButtonDblClk({0, 0}, Kind::Triplet);
  EXPECT_EQ(bracket->GetOrientation(), 1);
  track->SetEditable(false);
  DisplayObjectFactory::CreateDisplayObject(&context, {}, {}, tie, Kind::Tie, first, -1)
      ->LButtonDblClk({0, 0}, Kind::Tie);
  EXPECT_EQ(tie->GetOrientation(), 0);
  EXPECT_EQ(UndoName(), last);
}

// On a page window at zoom 1: the preview is two dotted strokes through the
// apex in the highlight colour, and the song is left alone.
TEST_F(DisplayTieTest, ADragPreviewsTheNewShapeAsTwoStrokesThroughTheApex) {
  FakeWindowFactory factory;
  PositionState state;
  context.windowFactory = &factory;
  context.highlightColour = 0x000000FF;
  auto made = std::make_unique<PageWindow>();
  made->SetContext(&context, nullptr, &state);
  PageWindow* page = made.get();
  factory.CreateTopLevelWindow(*made.release(), {0, 0, 20000, 20000});
  FakeWindowPeer* peer = factory.PeerOf(*page);
  context.SetPageWindow(page);

  // A bracket below stems up: from (1000, 1675) to (1240, 1675); the curve
  // dragged 300 below the middle stops at its natural curvature (20 tenths).
  auto bracket = AddTriplet(AddNote(0, 41), AddNote(960, 41), 0);
  const auto display = DisplayObjectFactory::CreateDisplayObject(&context, {}, {}, bracket, Kind::Triplet, first, -1);
  const auto before = DumpSong(*env.song);
  CursorPos cursor({1120, 1700}, {1120, 1975}, {1120, 1975}, ScorePos(0, first, stave, 41));
  display->Drag(renderer, 0, cursor, static_cast<int>(Kind::Triplet));
  ASSERT_EQ(peer->overlays.size(), 2u);
  EXPECT_EQ(peer->overlays[0].from, (Point{1000, 1675}));
  EXPECT_EQ(peer->overlays[0].to, (Point{1120, 1875}));
  EXPECT_EQ(peer->overlays[1].from, (Point{1120, 1875}));
  EXPECT_EQ(peer->overlays[1].to, (Point{1240, 1675}));
  EXPECT_EQ(peer->overlays[0].colour, Colour(0xFFFF0000u));
  EXPECT_TRUE(peer->overlays[0].dotted);
  EXPECT_EQ(DumpSong(*env.song), before);

  // Off the staves, or for a connector that cannot be placed: nothing.
  peer->overlays.clear();
  CursorPos off({1120, 1700}, {1120, 1825}, {1120, 1825}, ScorePos());
  display->Drag(renderer, 0, off, static_cast<int>(Kind::Triplet));
  auto lost = AddTie(AddNote(9000, 41), AddNote(9960, 41), 0);
  DisplayObjectFactory::CreateDisplayObject(&context, {}, {}, lost, Kind::Tie, first, -1)
      ->Drag(renderer, 0, cursor, static_cast<int>(Kind::Tie));
  EXPECT_TRUE(peer->overlays.empty());
  context.SetPageWindow(nullptr);
}

TEST_F(DisplayTieTest, ADropReshapesTheConnectorAsOneNamedUndoStep) {
  struct Case {
    std::shared_ptr<TieImpl> connector;
    Kind type;
    const char* undoName;
  };
  const Case cases[] = {
      {AddTie(AddNote(0, 41), AddNote(960, 41), 0), Kind::Tie, "Edit Tie"},
      {AddSlur(AddNote(0, 41), AddNote(960, 41), 0), Kind::TieRight, "Edit Slur"},
      {AddTriplet(AddNote(0, 41), AddNote(960, 41), 0), Kind::TripletLeft, "Edit Triplet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undoName);
    const auto display = DisplayObjectFactory::CreateDisplayObject(&context, {}, {}, c.connector, c.type, first, -1);
    const auto before = DumpSong(*env.song);
    const std::string lastStep = UndoName();
    CursorPos cursor({1100, 1700}, {1100, 1700}, {1100, 1700}, ScorePos());

    // Released where it was pressed, or never started: nothing.
    display->StartDrag(cursor.mouseDownPt, c.type);
    display->FinishDrag(kTieScreen, cursor, 0, display);
    display->FinishDrag(kTieScreen, cursor.WithSecondMember({1100, 1800}), 0, display);
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), lastStep);

    display->StartDrag(cursor.mouseDownPt, c.type);
    display->FinishDrag(kTieScreen, cursor.WithSecondMember({1150, 1800}), 0, display);
    const auto after = DumpSong(*env.song);
    EXPECT_NE(after, before);
    EXPECT_EQ(UndoName(), c.undoName);
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before);
    env.song->Redo();
    EXPECT_EQ(DumpSong(*env.song), after);
  }
}

}  // namespace
}  // namespace qv::test
