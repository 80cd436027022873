/*
 * Builds beams from notes at chosen ticks, asks the factory for their display objects, and
 * compares what a recording renderer receives, or what the song holds, with worked figures. A beam
 * gives a body for its piece in each system shown and, with selectBeamEnds on, a handle for each
 * end in view. The renderer and song live through a whole test, so drawings are separated by Clear
 * and edits are checked by comparing dumps. The figures rest on a gap of 100, 50 per pitch step,
 * heads 130 wide, and 120 across per 480 ticks, with tick 0 at x 1000 and pitch 41 at y 1600.
 */
#include "qvcore/display/displaybeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcore/display/beam_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using Part = DisplayObjectType;
using Interval = std::pair<int, int>;
using Point = geom::Point<int>;

// Replaces the process-wide resource string loader for the length of each test, so that undo names
// can be compared with fixed English text, and adds helpers that turn a beam into its display
// objects and the recorded polygons into bars.
class DisplayBeamTest : public BeamFixture {
 protected:
  DisplayBeamTest() {
    // The call hands back the loader it replaces, which is kept so the destructor can reinstall
    // it; otherwise tests that run later in the same process would read these strings.
    m_previousLoader = SetResourceStringLoader([](int id) -> std::string {
      switch (id) {
        case 376: return "Flip Beam";
        case 377: return "Move Beam";
        case 378: return "Adjust Beam";
        // Any other id gives an empty string, so an undo step that used an unexpected id would
        // fail the name comparison.
        default: return {};
      }
    });
  }
  ~DisplayBeamTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  std::vector<DisplayablePtr> Objects(const std::shared_ptr<Beam>& beam) {
    return DisplayObjectFactory::CreateDisplaysFor(&context, beam, kScreen);
  }
  // Returns the first body only. A beam broken over two systems has a second one, which must be
  // taken from Objects instead. The result is null when the beam has no body on the page.
  DisplayablePtr Body(const std::shared_ptr<Beam>& beam) {
    for (const auto& object : Objects(beam)) {
      if (object->GetType() == Part::Beam) return object;
    }
    return nullptr;
  }
  // The bars drawn under a flat beam line at lineY, by level (0 on the
  // line, 1 the next towards the heads, ...), each level's x ranges merged.
  std::map<int, std::vector<Interval>> VisibleBars(int lineY, int gap = kGap) const {
    // The level comes from the top left corner alone, which is why the beam line must be flat.
    // Bars are three quarters of a gap apart: with a gap of 100 and lineY 1250, a bar at 1325
    // gives 75 / 75 = level 1.
    std::map<int, std::vector<Interval>> levels;
    for (const auto& points : renderer.PointsOf(RenderOp::Polygon)) {
      const int level = (points[0].y - lineY) / (3 * gap / 4);
      levels[level].push_back({points[0].x, points[1].x});
    }
    // Sorting by left edge lets the merge compare each range with the last merged one only. Ranges
    // that just touch are joined too: 1065 to 1125 and 1125 to 1185 become 1065 to 1185, so the
    // expected values do not depend on how many polygons make up a bar.
    for (auto& [level, ranges] : levels) {
      std::sort(ranges.begin(), ranges.end());
      std::vector<Interval> merged;
      for (const Interval& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second) {
          merged.back().second = std::max(merged.back().second, range.second);
        } else {
          merged.push_back(range);
        }
      }
      ranges = merged;
    }
    return levels;
  }
  // Only the mouse points change with dy, where negative is up; the score position stays the same.
  // A pitch change seen after such a drag therefore comes from the distance moved, not from the
  // position under the cursor.
  CursorPos DragBy(int dy) const {
    return CursorPos({1100, 1250}, {1100, 1250 + dy}, {1100, 1250 + dy}, ScorePos(0, system1, stave, 41));
  }
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }

  ResourceStringLoader m_previousLoader;
};

// Checks the rectangles against the beam's ends, x 1065 and 1185 at y 1250. The body's position is
// their middle, 1125, and its rectangles reach 150 beyond each end.
TEST_F(DisplayBeamTest, HitBandsAndEndPartsOfUpAndDownBeams) {
  context.controlFlags->selectBeamEnds = true;
  auto up = MakeBeam({MakeNote(0, 41, kQuaver), MakeNote(kQuaver, 41, kQuaver)}, 48, 48);
  auto objects = Objects(up);
  ASSERT_EQ(objects.size(), 3u);
  // The ends sit over the right of the heads, half a head width (130) in.
  EXPECT_EQ(objects[0]->GetType(), Part::Beam);
  EXPECT_EQ(objects[0]->GetPosition(), (Point{1125, 1250}));
  // The hit band runs from 50 above the beam to 200 below it, while the full rectangle goes on to
  // 1650, which is 50 below the heads at 1600.
  EXPECT_EQ(objects[0]->GetHitRect(), (geom::Rect<int>{915, 1200, 1335, 1450}));
  EXPECT_EQ(objects[0]->GetRect(), (geom::Rect<int>{915, 1200, 1335, 1650}));
  EXPECT_EQ(objects[0]->GetRuler(), system1);
  EXPECT_EQ(objects[1]->GetType(), Part::BeamLeft);
  // Each handle is a square of one gap, centred on the beam's height and lying outside its end:
  // the left one stops at 1065, the right one starts at 1185.
  EXPECT_EQ(objects[1]->GetRect(), (geom::Rect<int>{965, 1200, 1065, 1300}));
  EXPECT_EQ(objects[2]->GetType(), Part::BeamRight);
  EXPECT_EQ(objects[2]->GetRect(), (geom::Rect<int>{1185, 1200, 1285, 1300}));
  for (const auto& object : objects) EXPECT_NE(std::dynamic_pointer_cast<DisplayBeam>(object), nullptr);

  auto down = MakeBeam({MakeNote(1920, 41, kQuaver), MakeNote(1920 + kQuaver, 41, kQuaver)}, 34, 34,
                       Beam::kOrientationDown);
  const auto body = Body(down);
  ASSERT_TRUE(body);
  // Mirrored for stems down. The beam is at y 1950 and its ends are at the left of the heads, 1480
  // - 65 = 1415 and 1600 - 65 = 1535. The band reaches 200 up towards the heads and 50 down.
  EXPECT_EQ(body->GetHitRect(), (geom::Rect<int>{1265, 1750, 1685, 2000}));
  EXPECT_EQ(body->GetRect(), (geom::Rect<int>{1265, 1550, 1685, 2000}));

  // A beam of one position gets no end parts.
  auto chord = MakeBeam({MakeNote(2880, 41, kQuaver), MakeNote(2880, 45, kQuaver)}, 52, 52);
  EXPECT_EQ(Objects(chord).size(), 1u);
  context.controlFlags->selectBeamEnds = false;
  // The same beam that gave three objects above gives its body alone, since the flag is read when
  // the objects are made.
  EXPECT_EQ(Objects(up).size(), 1u);
}

// Compares the visible bars for rhythms that need full and partial second bars, then the stems and
// the fill colour.
TEST_F(DisplayBeamTest, BarsOfTheBeamCases) {
  struct Case {
    const char* what;
    std::vector<std::pair<Tick, Tick>> notes;  // tick, duration
    // Applies to the last note only; hiding its tail must take away the second bar but leave the
    // first.
    bool lastTailHidden;
    std::map<int, std::vector<Interval>> bars;  // shifted right by half the head width (65)
  };
  // Ticks become x by 1065 + tick / 4, so 720 is 1245. A lone semiquaver's bar covers half the
  // distance to its neighbour: from 1245 back to 1155 is half of 180. In the middle of three notes
  // it is half the shorter distance, 30 out of the 60 to the next note, and lies on the left. Two
  // semiquavers side by side are joined in full, 1185 to 1245.
  const Case cases[] = {
      {"two quavers", {{0, 480}, {480, 480}}, false, {{0, {{1065, 1185}}}}},
      {"dotted quaver and semiquaver", {{0, 720}, {720, 240}}, false, {{0, {{1065, 1245}}}, {1, {{1155, 1245}}}}},
      {"the same, the semiquaver's tail hidden", {{0, 720}, {720, 240}}, true, {{0, {{1065, 1245}}}}},
      {"dotted quaver, semiquaver, quaver",
       {{0, 720}, {720, 240}, {960, 480}},
       false,
       {{0, {{1065, 1305}}}, {1, {{1215, 1245}}}}},
      {"quaver and two semiquavers",
       {{0, 480}, {480, 240}, {720, 240}},
       false,
       {{0, {{1065, 1245}}}, {1, {{1185, 1245}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::shared_ptr<Note>> notes;
    for (const auto& [tick, duration] : c.notes) notes.push_back(MakeNote(tick, 41, duration));
    notes.back()->SetTailHidden(c.lastTailHidden);
    auto beam = MakeBeam(notes, 48, 48);
    // The renderer is shared by the cases, so bars and stems of the previous one must go before
    // this one is counted.
    renderer.Clear();
    Body(beam)->Show(renderer);
    EXPECT_EQ(VisibleBars(PitchY(48)), c.bars);
    // One stem per note, from a tenth of a gap above the head into the
    // beam by half the stem's width (5).
    const auto stems = renderer.PointsOf(RenderOp::Line);
    ASSERT_EQ(stems.size(), c.notes.size());
    EXPECT_EQ(stems[0], (std::vector<Point>{{1062, 1590}, {1062, PitchY(48) + 2}}));
    for (const auto& polygon : renderer.CallsOf(RenderOp::Polygon)) EXPECT_EQ(polygon.pen.fillColour, kRed);
  }
}

// The beam lies above a chord of pitches 38, 41 and 45, so the stem has to start at 38 to pass all
// the heads: 1750 less a tenth of a gap is 1740. Four notes thus give two stems.
TEST_F(DisplayBeamTest, AChordTakesOneStemFromTheHeadFarthestFromTheBeam) {
  auto beam = MakeBeam({MakeNote(0, 41, kQuaver), MakeNote(0, 45, kSemiquaver), MakeNote(0, 38, kQuaver),
                        MakeNote(kQuaver, 41, kQuaver)},
                       52, 52);
  Body(beam)->Show(renderer);
  const auto stems = renderer.PointsOf(RenderOp::Line);
  ASSERT_EQ(stems.size(), 2u);
  EXPECT_EQ(stems[0][0], (Point{1062, PitchY(38) - 10}));
  // The chord's semiquaver gives a second, partial bar.
  EXPECT_EQ(VisibleBars(PitchY(52)), (std::map<int, std::vector<Interval>>{{0, {{1065, 1185}}}, {1, {{1065, 1125}}}}));
}

// With both notes at one tick there is no width to draw a bar across, so the beam falls back to a
// stem and a flag, and the second head is reached by a separate line.
TEST_F(DisplayBeamTest, ABeamOfOnePositionDrawsOneStemAndFlagAndALineBetweenTheHeads) {
  auto beam = MakeBeam({MakeNote(0, 41, kQuaver), MakeNote(0, 45, kQuaver)}, 52, 52);
  Body(beam)->Show(renderer);
  EXPECT_TRUE(renderer.CallsOf(RenderOp::Polygon).empty());
  const auto glyphs = renderer.CallsOf(RenderOp::DrawGlyph);
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].glyph, 103);
  EXPECT_EQ(glyphs[0].points[0], (Point{935, 1450}));
  const auto lines = renderer.CallsOf(RenderOp::Line);
  ASSERT_EQ(lines.size(), 2u);
  // The highest note's up stem, 3.5 gaps from a tenth of a gap above its
  // head, then the line joining the heads, both at the heads' right side.
  const int x = 1000 + kHeadWidth / 2 - static_cast<int>(kHeadWidth * 0.08 / 2.6);
  // The 3.5 gaps are measured from the head's centre, 1400 - 350 = 1050, so the line drawn from
  // 1390 is 340 long.
  EXPECT_EQ(lines[0].points, (std::vector<Point>{{x, 1390}, {x, 1050}}));
  EXPECT_EQ(lines[1].points, (std::vector<Point>{{x, 1590}, {x, 1390}}));
  // The width, about 8 here, is cut to a whole number. It is twice the amount taken off x above,
  // which puts the line's outer edge on the side of the head.
  EXPECT_EQ(lines[0].pen.width, static_cast<float>(static_cast<int>(kHeadWidth * 0.16 / 2.6)));
}

TEST_F(DisplayBeamTest, NothingWithoutTwoNotesAndTheInkColourWithoutATrack) {
  LogCapture log;
  auto single = MakeBeam({MakeNote(0, 41, kQuaver)}, 48, 48);
  // The object is constructed directly rather than by the factory, so that Show itself has to deal
  // with a beam of too few notes.
  DisplayBeam lone(&context, {}, {}, single, Part::Beam, system1, -1);
  lone.Show(renderer);
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "attempting to display beam attached to single object"));
  auto empty = MakeBeam({}, 48, 48);
  DisplayBeam none(&context, {}, {}, empty, Part::Beam, system1, -1);
  none.Show(renderer);
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "attempting to display beam with no attachments"));
  // Checked after both calls, so it covers the beam with one note as well as the empty one.
  EXPECT_TRUE(renderer.Drawn().empty());

  const Colour blue{0xFF0000FFu};
  renderer.SetInkColour(blue);
  // The null argument is the track. The notes come from the fixture as usual; it is the beam that
  // has no track, and its bars and stems then take the renderer's ink colour.
  auto trackless = Beam::Create(&context, env.song, &env.notifier, &env.undoManager, nullptr, stave, 48, 48, 1);
  env.song->AddToList(trackless);
  Beam::AttachNote(MakeNote(960, 41, kQuaver), trackless);
  Beam::AttachNote(MakeNote(960 + kQuaver, 41, kQuaver), trackless);
  Body(trackless)->Show(renderer);
  // Without this the loop over the polygons would pass even if nothing had been drawn.
  ASSERT_FALSE(renderer.CallsOf(RenderOp::Polygon).empty());
  for (const auto& polygon : renderer.CallsOf(RenderOp::Polygon)) EXPECT_EQ(polygon.pen.fillColour, blue);
  for (const auto& line : renderer.CallsOf(RenderOp::Line)) EXPECT_EQ(line.pen.colour, blue);
}

// Drawing fails half way; the grace sizes must still be undone.
class BeamPolygonFailingRenderer : public RecordingRenderer {
 public:
  // Records the call before throwing, so the failure comes at the first bar, while the halved
  // sizes are in force.
  void Polygon(const std::vector<Point>& points, const graphics::Pen& pen) override {
    RecordingRenderer::Polygon(points, pen);
    throw std::runtime_error("device lost");
  }
};

TEST_F(DisplayBeamTest, AGraceBeamIsDrawnAtHalfSizeAndTheContextIsRestored) {
  auto first = MakeNote(0, 41, kQuaver);
  // One grace note is enough to halve the whole beam; the second note stays an ordinary one.
  first->SetGraceType(1);
  auto beam = MakeBeam({first, MakeNote(kQuaver, 41, kQuaver)}, 48, 48);
  const auto body = Body(beam);
  body->Show(renderer);
  EXPECT_EQ(context.lineGap, kGap);
  EXPECT_EQ(context.headWidth, kHeadWidth);
  // The line stays where the full gap puts it; the bar is 25 thick and the
  // stems stand half a head width (65 - 5) / 2 in.
  const auto bar = renderer.PointsOf(RenderOp::Polygon).back();
  EXPECT_EQ(bar[0].y, PitchY(48));
  // Corner 3 lies under corner 0, so the difference is the bar's thickness: half of the halved
  // gap, 50 / 2 = 25.
  EXPECT_EQ(bar[3].y - bar[0].y, 25);
  EXPECT_EQ(renderer.PointsOf(RenderOp::Line)[0][0].x, 1030);

  // The second Show leaves by an exception. The gap and head width sit in the context that other
  // drawing reads, so they must be put back on that way out as well.
  BeamPolygonFailingRenderer thrower;
  EXPECT_THROW(body->Show(thrower), std::runtime_error);
  EXPECT_EQ(context.lineGap, kGap);
  EXPECT_EQ(context.headWidth, kHeadWidth);
}

// Four notes at 2880, 3360, 3840 and 4320 fall two on each side of the break at tick 3840. The
// beam must show as two pieces while the song keeps a single beam.
TEST_F(DisplayBeamTest, ABeamAcrossASystemBreakIsDrawnInPiecesAndTheSongIsNeverEdited) {
  context.controlFlags->selectBeamEnds = true;
  std::vector<std::shared_ptr<Note>> notes;
  for (int i = 0; i < 4; ++i) notes.push_back(MakeNote(2880 + i * kQuaver, 41, kQuaver));
  auto beam = MakeBeam(notes, 48, 56);
  // Taken before any display object exists, so that neither making them nor showing them can alter
  // the song unnoticed.
  const auto before = DumpSong(*env.song);

  // Lay out every object of the song and paint it, as a page paint does.
  std::vector<DisplayablePtr> shown;
  for (const ObjectList* list : {&env.song->GetNoteList(), &env.song->GetExtrasList()}) {
    for (const auto& [key, object] : *list) {
      const auto scoreObject = std::dynamic_pointer_cast<IMusicObjectBase>(object);
      if (!scoreObject) continue;
      for (const auto& display : DisplayObjectFactory::CreateDisplaysFor(&context, scoreObject, kScreen)) {
        display->Show(renderer);
        // Everything is painted, but only the objects that belong to the beam are kept for the
        // checks below.
        if (display->GetMusicObject() == beam) shown.push_back(display);
      }
    }
  }
  EXPECT_EQ(DumpSong(*env.song), before);
  for (const auto& note : notes) EXPECT_EQ(note->GetBeam(), beam);

  std::vector<std::pair<Part, std::shared_ptr<Ruler>>> parts;
  for (const auto& display : shown) parts.push_back({display->GetType(), display->GetRuler()});
  // Each handle appears only in the system that holds its end of the beam, which makes entries 0
  // and 2 the two bodies.
  EXPECT_EQ(parts, (std::vector<std::pair<Part, std::shared_ptr<Ruler>>>{
                       {Part::Beam, system1}, {Part::BeamLeft, system1}, {Part::Beam, system2}, {Part::BeamRight, system2}}));
  // Each system's piece has its own bar, two stems each.
  renderer.Clear();
  shown[0]->Show(renderer);
  EXPECT_EQ(renderer.PointsOf(RenderOp::Line).size(), 2u);
  // The slope runs over the whole beam, 8 steps in 1440 ticks. At 3360 it has reached 48 + 8 / 3,
  // rounded to 51; the second system picks it up at 3840 with 53.
  EXPECT_EQ(renderer.PointsOf(RenderOp::Polygon).back()[1], (Point{1905, PitchY(51)}));
  renderer.Clear();
  shown[2]->Show(renderer);
  EXPECT_EQ(renderer.PointsOf(RenderOp::Line).size(), 2u);
  EXPECT_EQ(renderer.PointsOf(RenderOp::Polygon).back()[0], (Point{1065, PitchY(53) + 2000}));
}

// The third note, at tick 3840, is the only one in system 2. Its piece is drawn with a stem and
// flag like a beam of one position.
TEST_F(DisplayBeamTest, ANoteAloneInItsSystemGetsItsOwnStemAndFlag) {
  context.controlFlags->selectBeamEnds = false;
  auto beam = MakeBeam({MakeNote(2880, 41, kQuaver), MakeNote(3360, 41, kQuaver), MakeNote(3840, 41, kQuaver)}, 48,
                       48);
  const auto objects = Objects(beam);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1]->GetRuler(), system2);
  objects[1]->Show(renderer);
  EXPECT_TRUE(renderer.CallsOf(RenderOp::Polygon).empty());
  ASSERT_EQ(renderer.CallsOf(RenderOp::DrawGlyph).size(), 1u);
  EXPECT_EQ(renderer.CallsOf(RenderOp::DrawGlyph)[0].glyph, 103);
  // The stem, 3.5 gaps up from the head in system 2.
  EXPECT_EQ(renderer.PointsOf(RenderOp::Line).at(0)[1].y, PitchY(41) + 2000 - 350);
}

TEST_F(DisplayBeamTest, HugeOffsetsFromADocumentAreDrawnWithoutOverflow) {
  context.controlFlags->selectBeamEnds = true;
  auto a = MakeNote(0, 41, kQuaver);
  auto b = MakeNote(kSemiquaver, 41, kSemiquaver);
  auto c = MakeNote(kQuaver, 41, kSemiquaver);
  // 3.0e9 is beyond the largest 32-bit integer, 2147483647, so these offsets cannot be converted
  // to int coordinates as they are.
  a->SetXAdjust(-3.0e9);
  c->SetXAdjust(3.0e9);
  auto beam = MakeBeam({a, b, c}, 0, 127);
  const auto objects = Objects(beam);
  ASSERT_FALSE(objects.empty());
  for (const auto& object : objects) {
    object->Show(renderer);
    // Each part is also dragged by a very large distance. No coordinates are compared; the test
    // asks that every call returns and that some bar is drawn.
    object->DragWithPitch(renderer, DragBy(-1000000000), static_cast<int>(object->GetType()));
  }
  EXPECT_FALSE(renderer.CallsOf(RenderOp::Polygon).empty());
}

TEST_F(DisplayBeamTest, ABeamOffThePageHasNoObjectsAndOneOverAPageBreakShowsItsPartOnEachPage) {
  // The page now ends at tick 1920, well before the beam at 2880.
  pageDetails->SetPageTicks(1, 0, 1920);
  auto off = MakeBeam({MakeNote(2880, 41, kQuaver), MakeNote(2880 + kQuaver, 41, kQuaver)}, 48, 48);
  EXPECT_TRUE(Objects(off).empty());

  // Page 1 ends with system 1 (its end tick included), page 2 is system 2.
  context.controlFlags->selectBeamEnds = true;
  std::vector<std::shared_ptr<Note>> notes;
  for (int i = 0; i < 5; ++i) notes.push_back(MakeNote(2400 + i * kQuaver, 41, kQuaver));
  auto beam = MakeBeam(notes, 48, 48);
  layout.ClearRulers();
  layout.AddRuler(system1);
  pageDetails->SetPageTicks(1, 0, 3840);
  std::vector<Part> types;
  for (const auto& object : Objects(beam)) types.push_back(object->GetType());
  EXPECT_EQ(types, (std::vector<Part>{Part::Beam, Part::BeamLeft}));

  // The page turn changes the rulers, the current ruler, the page number and the page's ticks
  // together. The same beam, unchanged, must then give its other part.
  layout.ClearRulers();
  layout.AddRuler(system2);
  layout.SetCurrentRuler(system2);
  context.currentPage = 2;
  pageDetails->SetPageTicks(2, 3840, 7680);
  types.clear();
  for (const auto& object : Objects(beam)) types.push_back(object->GetType());
  EXPECT_EQ(types, (std::vector<Part>{Part::Beam, Part::BeamRight}));
}

// Runs each drag from start to finish and steps it back and forth through the undo list, comparing
// whole dumps so that a side effect on other objects would show too.
TEST_F(DisplayBeamTest, DragsNameTheirUndoStepsAndUndoRestoresTheSong) {
  auto a = MakeNote(0, 41, kQuaver);
  auto b = MakeNote(kQuaver, 41, kQuaver);
  auto beam = MakeBeam({a, b}, 52, 52);
  context.controlFlags->selectBeamEnds = true;
  const auto objects = Objects(beam);
  ASSERT_EQ(objects.size(), 3u);
  const std::shared_ptr<Song> song = env.song;
  // Opens a new operation after the notes and beam are in place, so that undoing a drag does not
  // also take back their creation.
  song->StartNewOperation("Before", 1);
  const auto original = DumpSong(*song);

  struct Case {
    size_t object;
    int dy;
    const char* undoName;
    NotePitch left;
    NotePitch right;
  };
  // One gap is two pitch steps, so 100 up turns 52 into 54 and 50 down turns it into 51.
  const Case cases[] = {
      {0, -100, "Move Beam", 54, 54},   // up a gap: both ends two steps higher
      {1, -100, "Adjust Beam", 54, 52}, // the left handle moves the left end only
      {2, 50, "Adjust Beam", 52, 51},   // half a gap down: one step lower on the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undoName);
    const auto& object = objects[c.object];
    object->StartDrag({1100, 1250}, object->GetType());
    object->FinishDrag(kScreen, DragBy(c.dy), 0, object);
    EXPECT_EQ(UndoName(), c.undoName);
    EXPECT_EQ(beam->GetLeftPitch(), c.left);
    EXPECT_EQ(beam->GetRightPitch(), c.right);
    const auto edited = DumpSong(*song);
    song->Undo();
    EXPECT_EQ(DumpSong(*song), original);
    song->Redo();
    EXPECT_EQ(DumpSong(*song), edited);
    // Puts both ends back to 52, where the next case and the double click below expect to start.
    song->Undo();
  }

  objects[0]->LButtonDblClk({1100, 1250}, Part::Beam);
  EXPECT_EQ(UndoName(), "Flip Beam");
  EXPECT_EQ(beam->GetOrientation(), Beam::kOrientationDown);
  song->Undo();
  EXPECT_EQ(DumpSong(*song), original);
}

// Uses DragWithPitch alone, without starting or finishing a drag, so the beam's stored pitches
// have to stay at 52 throughout.
TEST_F(DisplayBeamTest, ThePreviewMovesTheDraggedEndsByWholeSteps) {
  auto beam = MakeBeam({MakeNote(0, 41, kQuaver), MakeNote(kQuaver, 41, kQuaver)}, 52, 52);
  context.controlFlags->selectBeamEnds = true;
  const auto objects = Objects(beam);
  // Each entry is an object's index with the heights expected at the left and right end of the
  // previewed bar; a handle moves its own end and leaves the other.
  const std::pair<size_t, std::pair<int, int>> cases[] = {
      {0, {PitchY(54), PitchY(54)}}, {1, {PitchY(54), PitchY(52)}}, {2, {PitchY(52), PitchY(54)}}};
  for (const auto& [index, ends] : cases) {
    renderer.Clear();
    objects[index]->DragWithPitch(renderer, DragBy(-100), static_cast<int>(objects[index]->GetType()));
    const auto bar = renderer.PointsOf(RenderOp::Polygon).back();
    EXPECT_EQ(bar[0].y, ends.first) << index;
    EXPECT_EQ(bar[1].y, ends.second) << index;
  }
  // The preview ends with the drag; the beam is drawn as stored again.
  renderer.Clear();
  // A handle draws nothing in a normal paint; it is there to be hit and dragged.
  objects[1]->Show(renderer);
  EXPECT_TRUE(renderer.Drawn().empty());
  renderer.Clear();
  objects[0]->Show(renderer);
  EXPECT_EQ(renderer.PointsOf(RenderOp::Polygon).back()[0].y, PitchY(52));
  // Off the staves there is no preview.
  renderer.Clear();
  CursorPos off = DragBy(-100);
  off.scorePos = ScorePos();
  objects[0]->DragWithPitch(renderer, off, static_cast<int>(Part::Beam));
  EXPECT_TRUE(renderer.Drawn().empty());
}

}  // namespace
}  // namespace qv::test
