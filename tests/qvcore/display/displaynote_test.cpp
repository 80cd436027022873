/*
 * Checks how a note is drawn part by part, previewed under the pointer and moved by a drop. Most
 * tests build a DisplayNote for one part, show it on a recording renderer and compare the recorded
 * glyphs, lines, pens and points; others call the stem function or the layout function directly.
 * The fixture's context carries the line gap, the head width and the control flags, which the
 * tests change to steer the drawing and which grace notes alter for a while. The drop test works
 * on the song itself and compares whole dumps of it before and after.
 */
#include "qvcore/display/displaynote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <vector>

#include "qvcleancore/settings/controlflags.h"
#include "qvcore/display/displaybeam.h"
#include "qvcore/display/notedisplayobjects.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/imusictool.h"
#include "tests/support/fake_window.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcore/display/beam_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using Part = DisplayObjectType;
using Point = geom::Point<int>;
using Rect = geom::Rect<int>;

class DisplayNoteTest : public BeamFixture {
 protected:
  // Draws one part of the note standing at (1000, y) with the rectangle.
  void DrawPart(const std::shared_ptr<Note>& note, Part part, Point position = {1000, 1600},
                Rect rect = {900, 1550, 1100, 1650}) {
    // Position and rectangle are passed separately because the parts use them differently: the
    // head is placed from the position, while the stem and the ledger lines also take their limits
    // from the rectangle.
    DisplayNote display(&context, position, rect, note, part, system1, -1);
    display.Show(renderer);
  }
  // The numbers come in drawing order, so comparing the whole vector checks the order and the
  // absence of further glyphs as well.
  std::vector<int> Glyphs() const {
    std::vector<int> glyphs;
    for (const auto& call : renderer.CallsOf(RenderOp::DrawGlyph)) glyphs.push_back(call.glyph);
    return glyphs;
  }
};

TEST_F(DisplayNoteTest, HeadGlyphsWidthsAndFaces) {
  struct Case {
    const char* what;
    Tick duration;
    HeadType head;
    int symbol;
    const char* font;
    int glyph;
    int x;  // the glyph's left: 1000 less half its width, less a shift
    const char* face;
  };
  // At a gap of 100 the normal head is 130 wide, so its left is 1000 - 65 = 935. The semibreve
  // goes another 25 left to 910 and the breve another 50 to 885. Bravura's crotchet is 118 wide,
  // giving 1000 - 59 = 941, and its diamond 98 wide, giving 951. The diamonds and the chosen
  // symbol are drawn from Bravura even when the other font is set. An x of -1 means that the place
  // is not checked.
  const Case cases[] = {
      {"crotchet", 960, HeadType::Normal, 0, "Quillotone Symbols", 99, 935, "Quillotone Symbols"},
      {"minim", 1920, HeadType::Normal, 0, "Quillotone Symbols", 98, 935, "Quillotone Symbols"},
      {"semibreve, a quarter gap left", 3840, HeadType::Normal, 0, "Quillotone Symbols", 97, 910,
       "Quillotone Symbols"},
      {"breve, half a gap left", 7680, HeadType::Normal, 0, "Quillotone Symbols", 96, 885, "Quillotone Symbols"},
      {"drum", 960, HeadType::Drum, 0, "Quillotone Symbols", 100, 935, "Quillotone Symbols"},
      {"Bravura crotchet, 1.18 gaps", 960, HeadType::Normal, 0, "Bravura", 99, 941, "Bravura"},
      {"diamond from Bravura, 0.98 gaps", 960, HeadType::Diamond, 0, "Quillotone Symbols", 230, 951, "Bravura"},
      {"diamond semibreve keeps its place", 3840, HeadType::Diamond, 0, "Quillotone Symbols", 237, 917,
       "Bravura"},
      {"a chosen head symbol wins", 960, HeadType::Cross, 260, "Quillotone Symbols", 260, -1, "Bravura"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context.controlFlags->musicFontName = c.font;
    auto note = MakeNote(0, 41, c.duration);
    note->SetHeadType(c.head);
    note->SetHeadSymbol(c.symbol);
    renderer.Clear();
    DrawPart(note, Part::Note);
    const auto glyphs = renderer.CallsOf(RenderOp::DrawGlyph);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].glyph, c.glyph);
    if (c.x >= 0) {
      // The glyph's y is half a gap below the note's position: 1600 + 50.
      EXPECT_EQ(glyphs[0].points[0], (Point{c.x, 1650}));
    }
    EXPECT_EQ(glyphs[0].font.face, c.face);
    // Four line gaps of 100; the grace note test expects 200 from the halved gap.
    EXPECT_EQ(glyphs[0].font.size, 400.0f);
    EXPECT_EQ(glyphs[0].pen.colour, kRed);
  }
}

TEST_F(DisplayNoteTest, FlagsByNoteTypeAndStemDirection) {
  struct Case {
    Tick duration;
    int up;
    int down;
  };
  // Each halving of the duration below a crotchet has a flag glyph of its own for either
  // direction. A 0 stands for no glyph at all, as for the crotchet and the semibreve.
  const Case cases[] = {{480, 103, 76}, {240, 104, 77}, {120, 105, 78}, {60, 106, 79}, {960, 0, 0}, {3840, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    auto note = MakeNote(0, 41, c.duration);
    for (int orientation : {1, 0}) {
      note->SetOrientation(orientation);
      renderer.Clear();
      DrawPart(note, Part::NoteTail);
      const int expected = orientation == 1 ? c.up : c.down;
      EXPECT_EQ(Glyphs(), expected == 0 ? std::vector<int>{} : std::vector<int>{expected});
    }
  }
}

TEST_F(DisplayNoteTest, StemLengthsUpAndDown) {
  struct Case {
    Tick duration;
    int up;    // stem length in page units, line gap 100
    int down;
  };
  // Up and down are listed apart because they differ for the quaver (350 and 400) and for the
  // shortest note here (500 and 550). A 0 marks durations without a stem.
  const Case cases[] = {{60, 500, 550},  {120, 450, 450}, {240, 400, 400}, {480, 350, 400},
                        {960, 350, 350}, {1920, 350, 350}, {3840, 0, 0},   {7680, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    auto note = MakeNote(0, 41, c.duration);
    for (int orientation : {1, 0}) {
      note->SetOrientation(orientation);
      renderer.Clear();
      // Called directly because here the function works out the stem's length from the note, while
      // the stem part of a DisplayNote takes its ends from a rectangle.
      DrawNoteStemAndFlag(context, renderer, note, {1000, 1600}, false);
      const auto lines = renderer.PointsOf(RenderOp::Line);
      const int expected = orientation == 1 ? c.up : c.down;
      if (expected == 0) {
        // Nothing at all may be recorded, so this rules out a stray flag as well as a stem.
        EXPECT_TRUE(renderer.Drawn().empty());
        continue;
      }
      ASSERT_EQ(lines.size(), 1u);
      // The length counts from the head's middle at 1600, not from where the line starts. An
      // upward quaver stem of 350 ends at 1250 but is drawn from 1590, so the line itself is 340
      // long.
      EXPECT_EQ(lines[0][1].y, orientation == 1 ? 1600 - expected : 1600 + expected);
      // A tenth of a gap from the head's middle, on the stem side.
      EXPECT_EQ(lines[0][0].y, orientation == 1 ? 1590 : 1610);
    }
  }
}

TEST_F(DisplayNoteTest, TheStemPartAndTheSlashOfAGraceNotePlayedEarly) {
  auto note = MakeNote(0, 41, 960);
  DrawPart(note, Part::NoteStem, {1062, 1590}, {1012, 1240, 1112, 1590});
  auto lines = renderer.CallsOf(RenderOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  // The line keeps five units inside the rectangle's top and bottom: 1240 + 5 and 1590 - 5.
  EXPECT_EQ(lines[0].points, (std::vector<Point>{{1062, 1245}, {1062, 1585}}));
  EXPECT_EQ(lines[0].pen.width, 5.0f);

  note->SetGraceType(1);
  // Being a grace note is not enough for the slash: it appears only with a negative play offset,
  // so offset 0 must give the stem alone.
  for (int offset : {0, -10}) {
    note->SetPlayTickOffset(offset);
    renderer.Clear();
    DrawPart(note, Part::NoteStem, {1000, 1600}, {950, 1100, 1050, 1600});
    lines = renderer.CallsOf(RenderOp::Line);
    ASSERT_EQ(lines.size(), offset < 0 ? 2u : 1u);
    // A grace note's stem is thinner too: 2 where the full-sized one above is 5.
    EXPECT_EQ(lines[0].pen.width, 2.0f);
    if (offset < 0) {
      // The slash spans the rectangle's full width, falling from its right edge at 1300 to its
      // left edge at 1400.
      EXPECT_EQ(lines[1].points, (std::vector<Point>{{1050, 1300}, {950, 1400}}));
    }
  }
}

// Drawing fails half way; the grace sizes must still be undone.
class NoteGlyphFailingRenderer : public RecordingRenderer {
 public:
  void DrawGlyph(int glyph, const Point& point, const graphics::FontSpec& font, const graphics::FontSpec& fallback,
                 const graphics::Pen& pen) override {
    // Recorded first and thrown after, so the exception leaves from inside the drawing, while the
    // context still holds the halved sizes.
    RecordingRenderer::DrawGlyph(glyph, point, font, fallback, pen);
    throw std::runtime_error("device lost");
  }
};

TEST_F(DisplayNoteTest, GraceNotesAreHalfSizeAndTheContextIsRestoredEvenWhenDrawingThrows) {
  auto grace = MakeNote(0, 41, 960);
  grace->SetGraceType(1);
  DrawPart(grace, Part::Note);
  const auto head = renderer.CallsOf(RenderOp::DrawGlyph).at(0);
  EXPECT_EQ(head.font.size, 200.0f);
  EXPECT_EQ(head.fallback.size, 200.0f);
  // Both sizes are halved before the place is worked out: the head is 65 wide, and 65 / 2 gives 32
  // in whole numbers, so x is 968; half of the 50 gap puts y at 1625.
  EXPECT_EQ(head.points[0], (Point{1000 - 65 / 2, 1625}));
  // The halving is done in the shared context, so a value left behind would shrink whatever is
  // drawn next.
  EXPECT_EQ(context.lineGap, kGap);
  EXPECT_EQ(context.headWidth, kHeadWidth);

  NoteGlyphFailingRenderer thrower;
  DisplayNote display(&context, {1000, 1600}, {900, 1550, 1100, 1650}, grace, Part::Note, system1, -1);
  // Show must let the exception through, not swallow it, and still put the gap and the head width
  // back on the way out.
  EXPECT_THROW(display.Show(thrower), std::runtime_error);
  EXPECT_EQ(context.lineGap, kGap);
  EXPECT_EQ(context.headWidth, kHeadWidth);
}

TEST_F(DisplayNoteTest, AccidentalDotAndAccentGlyphs) {
  struct Case {
    Accidental accidental;
    bool doubleSharpSymbol;
    int glyph;
  };
  // One accidental part draws one sign, so a double flat gives a single 110 here, the same as a
  // flat; the preview test expects both signs. The flag matters for the double sharp: its own
  // symbol 112 when set, the ordinary sharp 109 when not.
  const Case cases[] = {{Accidental::Flat, false, 110},       {Accidental::Sharp, false, 109},
                        {Accidental::Natural, false, 111},    {Accidental::DoubleFlat, false, 110},
                        {Accidental::DoubleSharp, true, 112}, {Accidental::DoubleSharp, false, 109},
                        {Accidental::None, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.accidental));
    context.controlFlags->useDoubleSharpSymbol = c.doubleSharpSymbol;
    auto note = MakeNote(0, 41, 960, c.accidental);
    renderer.Clear();
    DrawPart(note, Part::NoteAccident, {900, 1600});
    EXPECT_EQ(Glyphs(), c.glyph == 0 ? std::vector<int>{} : std::vector<int>{c.glyph});
    // With no accidental there is no recorded call, so element 0 may not be read.
    if (c.glyph != 0) {
      // The sign is placed half a gap left of the part's position and half a gap below it: 900 -
      // 50 and 1600 + 50.
      EXPECT_EQ(renderer.CallsOf(RenderOp::DrawGlyph)[0].points[0], (Point{850, 1650}));
    }
    // An accidental that is not to be shown is not drawn.
    note->SetShowAccidental(false);
    renderer.Clear();
    DrawPart(note, Part::NoteAccident, {900, 1600});
    EXPECT_TRUE(renderer.Drawn().empty());
  }

  const std::pair<Accent, int> accents[] = {{Accent::Staccato, 72}, {Accent::Staccatissimo, 73},
                                            {Accent::Martelato, 74}, {Accent::Marcato, 69},
                                            {Accent::Tenuto, 75},    {Accent::None, 0}};
  for (const auto& [accent, glyph] : accents) {
    renderer.Clear();
    DrawPart(MakeNote(0, 41, 960, Accidental::None, accent), Part::NoteAccent);
    EXPECT_EQ(Glyphs(), glyph == 0 ? std::vector<int>{} : std::vector<int>{glyph});
  }
  renderer.Clear();
  // 1440 is a crotchet and a half, so the note has one dot. Unlike the head and the accidental,
  // the dot is drawn exactly at the position given, without the half gap.
  DrawPart(MakeNote(0, 41, 1440), Part::NoteDot, {1135, 1650});
  EXPECT_EQ(renderer.CallsOf(RenderOp::DrawGlyph).at(0).glyph, 101);
  EXPECT_EQ(renderer.CallsOf(RenderOp::DrawGlyph).at(0).points[0], (Point{1135, 1650}));
}

TEST_F(DisplayNoteTest, LedgerLinesRunFromTheStaveToTheHead) {
  const Colour ink{0xFF102030u};
  // An ink unlike the note's red shows that ledger lines take the renderer's ink and not the
  // colour of the note.
  renderer.SetInkColour(ink);
  auto note = MakeNote(0, 33, 960);
  struct Case {
    Point position;
    Rect rect;
    std::vector<int> ys;
  };
  // The same note serves lines below and above the stave, so the direction comes from the position
  // and the rectangle. Lines stand one gap apart, starting one gap beyond the position, as long as
  // they lie within the rectangle: from 1800 down to 2025 gives 1900 and 2000, as 2100 is outside;
  // from 1400 up to 1325 gives none, as 1300 is outside.
  const Case cases[] = {
      // Below the stave: the position is the rectangle's top.
      {{1000, 1800}, {895, 1800, 1105, 2025}, {1900, 2000}},
      {{1000, 1800}, {895, 1800, 1105, 1925}, {1900}},
      // Above it: upwards from the position at the bottom.
      {{1000, 1400}, {895, 1175, 1105, 1400}, {1300, 1200}},
      {{1000, 1400}, {895, 1325, 1105, 1400}, {}},
  };
  for (const Case& c : cases) {
    renderer.Clear();
    DrawPart(note, Part::NoteLedgerLines, c.position, c.rect);
    std::vector<int> ys;
    for (const auto& line : renderer.CallsOf(RenderOp::Line)) {
      // The lines end five units inside the rectangle's sides, 895 and 1105.
      EXPECT_EQ(line.points[0].x, 900);
      EXPECT_EQ(line.points[1].x, 1100);
      EXPECT_EQ(line.pen.colour, ink);
      EXPECT_EQ(line.pen.width, 5.0f);
      ys.push_back(line.points[0].y);
    }
    EXPECT_EQ(ys, c.ys);
  }
  // Ledger lines keep the full gap for a grace note; a gap of 0 or a
  // rectangle from a broken document never draws without end.
  note->SetGraceType(1);
  renderer.Clear();
  DrawPart(note, Part::NoteLedgerLines, {1000, 1800}, {895, 1800, 1105, 2025});
  // With the gap halved to 50 there would be four lines, at 1850, 1900, 1950 and 2000; two show
  // that the full gap was kept.
  EXPECT_EQ(renderer.CallsOf(RenderOp::Line).size(), 2u);
  renderer.Clear();
  DrawPart(note, Part::NoteLedgerLines, {1000, 1800}, {895, 1800, 1105, 2147483647});
  // At one line per 100 units this rectangle would ask for more than 21 million lines, so the
  // count must be capped.
  EXPECT_LE(renderer.CallsOf(RenderOp::Line).size(), 128u);
  // A step of 0 would not move from one line to the next, so nothing may be drawn at all.
  context.lineGap = 0;
  renderer.Clear();
  DrawPart(note, Part::NoteLedgerLines, {1000, 1800}, {895, 1800, 1105, 2025});
  EXPECT_TRUE(renderer.Drawn().empty());
}

TEST_F(DisplayNoteTest, ThePreviewDrawsTheWholeNoteAtThePointer) {
  // The preview's place comes from this cursor; the DisplayNote in the loop gets an empty position
  // and rectangle.
  const CursorPos cursor({0, 0}, {1000, 1600}, {1000, 1600}, ScorePos(0, system1, stave, 41));
  struct Case {
    const char* what;
    Tick duration;
    Accidental accidental;
    bool doubleSharpSymbol;
    std::vector<int> glyphs;
    size_t lines;
  };
  // The durations choose the parts: 720 is 480 + 240, a quaver with one dot, and 1680 is 960 + 480
  // + 240, a crotchet with two. Glyphs are listed in drawing order, with the head first and the
  // flag before the dot; stems are lines and so are counted separately.
  const Case cases[] = {
      {"dotted quaver: head, flag, stem, dot", 720, Accidental::None, false, {99, 103, 101}, 1},
      {"double-dotted crotchet", 1680, Accidental::None, false, {99, 101, 101}, 1},
      {"semibreve: no stem, no flag", 3840, Accidental::Sharp, false, {97, 109}, 0},
      {"breve with a double flat", 7680, Accidental::DoubleFlat, false, {96, 110, 110}, 0},
      {"double sharp as two sharps", 960, Accidental::DoubleSharp, false, {99, 109, 109}, 1},
      {"double sharp symbol", 960, Accidental::DoubleSharp, true, {99, 112}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context.controlFlags->useDoubleSharpSymbol = c.doubleSharpSymbol;
    auto note = MakeNote(0, 41, c.duration, c.accidental);
    DisplayNote display(&context, {}, {}, note, Part::Note, system1, -1);
    renderer.Clear();
    display.DragWithPitch(renderer, cursor, static_cast<int>(Part::Note));
    EXPECT_EQ(Glyphs(), c.glyphs);
    EXPECT_EQ(renderer.CallsOf(RenderOp::Line).size(), c.lines);
    // Only these cases draw two separate signs. None of them has dots, so the signs are the last
    // two glyphs recorded.
    if (c.accidental == Accidental::DoubleFlat || (c.accidental == Accidental::DoubleSharp && !c.doubleSharpSymbol)) {
      const auto glyphs = renderer.CallsOf(RenderOp::DrawGlyph);
      // The signs are measured from the plain head's left, 1000 - 65 = 935, for the breve as well,
      // although its head is drawn further left. The first stands one gap away at 835 and the
      // second two gaps away at 735.
      const int headX = 1000 - kHeadWidth / 2;
      EXPECT_EQ(glyphs[glyphs.size() - 2].points[0], (Point{headX - kGap, 1650}));
      EXPECT_EQ(glyphs[glyphs.size() - 1].points[0], (Point{headX - 2 * kGap, 1650}));
    }
  }
}

TEST_F(DisplayNoteTest, HugeOffsetsFromADocumentAreLaidOutAndDrawnWithoutOverflow) {
  // Both values lie outside the range of a 32-bit int, one on each side, so an unchecked
  // conversion or addition would overflow.
  for (double adjust : {3.0e9, -3.0e9}) {
    // Pitch, duration, accidental and accent are chosen so that many kinds of part take the huge
    // offset at once: ledger lines, flag, dot, double sharp and accent.
    auto note = MakeNote(0, 33, 720, Accidental::DoubleSharp, Accent::Staccatissimo);
    note->SetXAdjust(adjust);
    note->SetHeadFlipped(true);
    const auto objects = NoteCreateDisplayObjects(context, note, kScreen);
    EXPECT_FALSE(objects.empty());
    for (const auto& object : objects) object->Show(renderer);
    DisplayNote display(&context, {}, {}, note, Part::Note, system1, -1);
    // The same limits now arrive through the pointer, with a default score position, and then
    // through the stem function with the corners swapped. No places are compared; the calls have
    // to come back without failing.
    display.DragWithPitch(renderer, CursorPos({0, 0}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MIN}, ScorePos()), 10);
    DrawNoteStemAndFlag(context, renderer, note, {INT_MIN, INT_MAX}, false);
  }
}

// A tool that only says what it is and whether it drags.
class PointerStateTool final : public IMusicTool {
 public:
  PointerStateTool(MusicToolType type, bool dragging) : m_type(type), m_dragging(dragging) {}
  MusicToolType GetToolType() const override { return m_type; }
  bool IsDragging() const override { return m_dragging; }

 private:
  MusicToolType m_type;
  bool m_dragging;
};

TEST_F(DisplayNoteTest, StemsDraggedByThePointerToolAreDrawnInInk) {
  const Colour ink{0xFF102030u};
  renderer.SetInkColour(ink);
  // A quaver, so that both a stem line and a flag glyph are recorded for the colour checks below.
  auto note = MakeNote(0, 41, 480);
  struct Case {
    MusicToolType tool;
    bool dragging;
    Colour colour;
  };
  // Ink needs both conditions, the pointer tool and a drag in progress. The second and third cases
  // each drop one of them and must keep the note's red.
  const Case cases[] = {{MusicToolType::Pointer, true, ink},
                        {MusicToolType::Pointer, false, kRed},
                        {MusicToolType::Note, true, kRed}};
  for (const Case& c : cases) {
    context.currentMusicTool = std::make_shared<PointerStateTool>(c.tool, c.dragging);
    renderer.Clear();
    DrawNoteStemAndFlag(context, renderer, note, {1000, 1600}, false);
    EXPECT_EQ(renderer.CallsOf(RenderOp::Line).at(0).pen.colour, c.colour);
    EXPECT_EQ(renderer.CallsOf(RenderOp::DrawGlyph).at(0).pen.colour, c.colour);
  }
}

TEST_F(DisplayNoteTest, LedgerLinesAndTheLineOfAOnePositionBeamAreDrawnInThePageMapping) {
  FakeWindowFactory factory;
  PositionState state;
  context.windowFactory = &factory;
  auto made = std::make_unique<PageWindow>();
  made->SetContext(&context, &env.notifier, &state);
  // Kept as a plain pointer because made gives up its ownership on the next line, and the window
  // is still needed for the context and for its mapping.
  PageWindow* page = made.get();
  factory.CreateTopLevelWindow(*made.release(), {0, 0, 800, 600});
  context.SetPageWindow(page);

  DrawPart(MakeNote(0, 33, 960), Part::NoteLedgerLines, {1000, 1800}, {895, 1800, 1105, 1925});
  const auto& calls = renderer.Calls();
  const auto mapping = std::find_if(calls.begin(), calls.end(),
                                    [](const RenderCall& call) { return call.op == RenderOp::SetWorldMapping; });
  const auto line = std::find_if(calls.begin(), calls.end(),
                                 [](const RenderCall& call) { return call.op == RenderOp::Line; });
  // Must hold before the mapping is read through the iterator below.
  ASSERT_NE(mapping, calls.end());
  // The mapping has to be set before the line, because it applies to what is drawn after it.
  EXPECT_LT(mapping, line);
  EXPECT_EQ(mapping->mapping, page->GetPageMapping());

  renderer.Clear();
  // Both notes stand on tick 960, so the beam has a single position and no width of its own; it is
  // drawn as a line.
  auto beam = MakeBeam({MakeNote(960, 41, kQuaver), MakeNote(960, 45, kQuaver)}, 52, 52);
  DisplayBeam body(&context, {}, {}, beam, Part::Beam, system1, -1);
  body.Show(renderer);
  // Counted since the Clear above, so the beam must set the mapping once itself and cannot rely on
  // the one from the ledger lines.
  EXPECT_EQ(renderer.CallsOf(RenderOp::SetWorldMapping).size(), 1u);
  EXPECT_EQ(renderer.Calls().back().op, RenderOp::Line);
  // The context belongs to the fixture and outlives this test's locals, so the page is taken out
  // of it before they go.
  context.SetPageWindow(nullptr);
}

TEST_F(DisplayNoteTest, ADropMovesTheNoteUnlessPlaying) {
  auto note = MakeNote(0, 41, 960);
  DisplayNote display(&context, {1000, 1600}, {900, 1550, 1100, 1650}, note, Part::Note, system1, -1);
  auto other = AddStave("Bass");
  // The drop changes three things at once: the tick to 960, the stave to the added one and the
  // pitch to 43.
  const CursorPos drop({1000, 1600}, {1240, 1500}, {1240, 1500}, ScorePos(960, system1, other, 43));
  // Opened before the drops so that the single Undo below has an operation to take back; the dump
  // is taken after it and so serves for all comparisons.
  env.song->StartNewOperation("Move Note", 1);
  const auto original = DumpSong(*env.song);

  context.playerStatus = PlayerStatus::Playing;
  display.FinishDrag(graphics::OutputDeviceType::Screen, drop, 43, nullptr);
  // The whole song is compared, so a change to something other than the note would also show up.
  EXPECT_EQ(DumpSong(*env.song), original);

  context.playerStatus = PlayerStatus::Stopped;
  display.FinishDrag(graphics::OutputDeviceType::Screen, drop, 43, nullptr);
  EXPECT_EQ(note->GetPitch(), 43);
  EXPECT_EQ(note->GetStave(), other);
  EXPECT_EQ(note->GetTick(), 960);
  env.song->Undo();
  // Undo must restore tick, stave and pitch together. It also returns the song to its starting
  // state for the last drop.
  EXPECT_EQ(DumpSong(*env.song), original);

  // A drop on a stave that has gone is ignored.
  ScorePos gone(960, system1, MakeStave("Gone", 9), 43);
  display.FinishDrag(graphics::OutputDeviceType::Screen, drop.WithScorePos(gone), 43, nullptr);
  EXPECT_EQ(DumpSong(*env.song), original);
}

}  // namespace
}  // namespace qv::test
