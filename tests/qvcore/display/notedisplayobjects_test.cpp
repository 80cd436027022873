#include "qvcore/display/notedisplayobjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <stdexcept>
#include <utility>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/notes/note.h"
#include "qvcore/display/displaynote.h"
#include "qvcore/display/notegeometry.h"
#include "tests/qvcore/display/drawn_shapes.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace {

using Part = DisplayObjectType;
constexpr auto kNoteScreen = graphics::OutputDeviceType::Screen;

// A treble stave whose top line lies at 1400 and bottom line at 1800 (the
// middle line, pitch 41, at 1600), and a ruler with the note's tick 0 at x
// 1000. The music font is the program's own, so a head is one line gap
// (100) to each side and the head glyph width Q is the head width (130).
class NoteDisplayObjectsTest : public LayoutFixture {
 protected:
  NoteDisplayObjectsTest() {
    stave = AddStave("Piano");
    track = env.AddTrack("Piano");
    ruler = MakeRuler(1000, 2200, stave, stave,
                      {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1900, 3840, RuleMarkType::Bar)}, 0, 3840);
    layout.AddRuler(ruler);
    layout.SetCurrentRuler(ruler);
  }

  std::shared_ptr<Note> MakeNote(NotePitch pitch, Tick duration, Accidental accidental = Accidental::None,
                                 Accent accent = Accent::None, std::shared_ptr<Track> on = nullptr) {
    ObjectAttributes attributes;
    attributes.accidental = accidental;
    auto note = Note::Create(&context, env.song, &env.notifier, &env.undoManager, on ? on : track, stave, 0, pitch,
                             duration,
                             100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, accent, true,
                             attributes, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    env.song->AddToList(note);
    return note;
  }

  static std::vector<Part> Types(const std::vector<DisplayablePtr>& objects) {
    std::vector<Part> types;
    for (const auto& object : objects) types.push_back(object->GetType());
    return types;
  }
  static DisplayablePtr First(const std::vector<DisplayablePtr>& objects, Part type) {
    for (const auto& object : objects) {
      if (object->GetType() == type) return object;
    }
    return nullptr;
  }

  std::shared_ptr<Stave> stave;
  std::shared_ptr<Track> track;
  std::shared_ptr<Ruler> ruler;
};

TEST_F(NoteDisplayObjectsTest, ThePartsMadeForEachKindOfNote) {
  struct Case {
    const char* what;
    NotePitch pitch;
    Tick duration;
    bool tailHidden;
    std::vector<Part> types;
  };
  const Case cases[] = {
      {"crotchet on the middle line", 41, 960, false, {Part::Note, Part::NoteStem}},
      {"quaver", 41, 480, false, {Part::Note, Part::NoteStem, Part::NoteTail}},
      {"quaver with its tail hidden", 41, 480, true, {Part::Note, Part::NoteStem}},
      {"semiquaver", 41, 240, false, {Part::Note, Part::NoteStem, Part::NoteTail}},
      {"minim", 41, 1920, false, {Part::Note, Part::NoteStem}},
      {"semibreve", 41, 3840, false, {Part::Note}},
      {"dotted crotchet", 41, 1440, false, {Part::Note, Part::NoteDot, Part::NoteStem}},
      {"double-dotted crotchet", 41, 1680, false, {Part::Note, Part::NoteDot, Part::NoteDot, Part::NoteStem}},
      {"on the top line", 45, 960, false, {Part::Note, Part::NoteStem}},
      {"half a gap above the top line", 46, 960, false, {Part::NoteLedgerLines, Part::Note, Part::NoteStem}},
      {"middle C below the stave", 35, 960, false, {Part::NoteLedgerLines, Part::Note, Part::NoteStem}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto note = MakeNote(c.pitch, c.duration);
    note->SetTailHidden(c.tailHidden);
    const auto objects = NoteCreateDisplayObjects(context, note, kNoteScreen);
    EXPECT_EQ(Types(objects), c.types);
    for (const auto& object : objects) {
      EXPECT_NE(std::dynamic_pointer_cast<DisplayNote>(object), nullptr);
      EXPECT_EQ(object->GetMusicObject(), note);
      EXPECT_EQ(object->GetRuler(), ruler);
      EXPECT_EQ(object->GetIndex(), -1);
    }
  }
}

TEST_F(NoteDisplayObjectsTest, HeadStemAndLedgerLinePlaces) {
  auto crotchet = MakeNote(41, 960);
  const auto objects = NoteCreateDisplayObjects(context, crotchet, kNoteScreen);
  const auto head = First(objects, Part::Note);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->GetPosition(), (geom::Point<int>{1000, 1600}));
  EXPECT_EQ(head->GetRect(), (geom::Rect<int>{900, 1549, 1100, 1651}));
  // An up stem at the head's right edge: (Q - stem width 5) / 2 right and a
  // tenth of a gap down.
  const auto stem = First(objects, Part::NoteStem);
  ASSERT_TRUE(stem);
  EXPECT_EQ(stem->GetPosition(), (geom::Point<int>{1062, 1610}));
  const int stemEnd = 1600 - crotchet->GetStemLength(true);
  EXPECT_EQ(stem->GetRect(), (geom::Rect<int>{1012, std::min(stemEnd, 1610), 1112, std::max(stemEnd, 1610)}));

  // A normal semibreve head is three gaps wide.
  const auto whole = First(NoteCreateDisplayObjects(context, MakeNote(41, 3840), kNoteScreen), Part::Note);
  EXPECT_EQ(whole->GetRect(), (geom::Rect<int>{850, 1549, 1150, 1651}));

  const auto below = First(NoteCreateDisplayObjects(context, MakeNote(35, 960), kNoteScreen), Part::NoteLedgerLines);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->GetPosition(), (geom::Point<int>{1000, 1800}));
  EXPECT_EQ(below->GetRect(), (geom::Rect<int>{895, 1800, 1105, 1925}));
  const auto above = First(NoteCreateDisplayObjects(context, MakeNote(46, 960), kNoteScreen), Part::NoteLedgerLines);
  ASSERT_TRUE(above);
  EXPECT_EQ(above->GetPosition(), (geom::Point<int>{1000, 1400}));
  EXPECT_EQ(above->GetRect(), (geom::Rect<int>{895, 1325, 1105, 1400}));
}

TEST_F(NoteDisplayObjectsTest, AccidentalsAsOneOrTwoObjects) {
  struct Case {
    Accidental accidental;
    bool doubleSharpSymbol;
    int count;
    int inkWidth;  // of the glyph: a flat 0.904 gaps, a sharp 0.996, a natural 0.672, a double sharp 0.988
  };
  const Case cases[] = {
      {Accidental::None, false, 0, 0},         {Accidental::Flat, false, 1, 90},
      {Accidental::Sharp, false, 1, 100},      {Accidental::Natural, false, 1, 67},
      {Accidental::DoubleFlat, false, 2, 90},  {Accidental::DoubleFlat, true, 2, 90},
      {Accidental::DoubleSharp, false, 2, 100}, {Accidental::DoubleSharp, true, 1, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.accidental));
    context.controlFlags->useDoubleSharpSymbol = c.doubleSharpSymbol;
    // Each note alone: notes left at the same tick would make a chord.
    const auto note = MakeNote(41, 960, c.accidental);
    const auto objects = NoteCreateDisplayObjects(context, note, kNoteScreen);
    env.song->DetachFromList(note, ShouldDelete::Keep);
    int count = 0;
    for (const auto& object : objects) count += object->GetType() == Part::NoteAccident ? 1 : 0;
    EXPECT_EQ(count, c.count);
    if (c.count == 0) continue;
    // Half a gap and a head's half width before the head's centre the
    // glyph would come closer to the head glyph (Q wide about the centre)
    // than a quarter gap: the last accidental's ink ends a quarter gap
    // before the head's; a second glyph stands a gap further left.
    const auto last = *std::find_if(objects.rbegin(), objects.rend(),
                                    [](const DisplayablePtr& o) { return o->GetType() == Part::NoteAccident; });
    const int left = 1000 - kHeadWidth / 2 - kGap / 4 - c.inkWidth;
    EXPECT_EQ(last->GetRect(), (geom::Rect<int>{left, 1400, left + kGap, 1800}));
    EXPECT_EQ(last->GetPosition(), (geom::Point<int>{left + kGap / 2, 1600}));
    if (c.count == 2) {
      const auto first = First(objects, Part::NoteAccident);
      EXPECT_EQ(first->GetRect(), (geom::Rect<int>{left - kGap, 1400, left, 1800}));
      EXPECT_EQ(first->GetPosition(), (geom::Point<int>{left - kGap / 2, 1600}));
    }
  }
}

// The ink of the accidental glyphs and note heads as the display list draws
// them (glyph boxes of the music font, whose accidentals and heads are
// Bravura's, in line gaps from the glyph's origin, y up).
InkBox GlyphInk(int glyph, geom::Point<int> origin, int gap) {
  struct Box {
    int glyph;
    double left, bottom, right, top;
  };
  static const Box kBoxes[] = {{109, 0, -1.392, 0.996, 1.4},
                               {110, 0, -0.7, 0.904, 1.756},
                               {111, 0, -1.34, 0.672, 1.364},
                               {112, 0, -0.5, 0.988, 0.508}};
  for (const Box& b : kBoxes) {
    if (b.glyph == glyph) {
      return {origin.x + static_cast<int>(b.left * gap), origin.y - static_cast<int>(b.top * gap),
              origin.x + static_cast<int>(b.right * gap), origin.y - static_cast<int>(b.bottom * gap)};
    }
  }
  ADD_FAILURE() << "no box for glyph " << glyph;
  return {};
}

TEST_F(NoteDisplayObjectsTest, ChordAccidentalsStackLeftwardsClearOfEveryHeadAndOfEachOther) {
  struct Case {
    const char* what;
    std::vector<std::pair<NotePitch, Accidental>> notes;
    int columns;  // how many columns the accidentals take
  };
  const Accidental sharp = Accidental::Sharp;
  const Case cases[] = {
      {"a second", {{41, sharp}, {42, sharp}}, 2},
      {"a third", {{41, sharp}, {43, sharp}}, 2},
      {"a sharp and a flat a third apart", {{41, Accidental::Flat}, {43, sharp}}, 2},
      {"a cluster of three", {{41, sharp}, {42, Accidental::Natural}, {43, sharp}}, 3},
      {"a seventh shares a column", {{38, sharp}, {44, sharp}}, 1},
      {"a second, only the upper note sharp", {{41, Accidental::None}, {42, sharp}}, 1},
      {"a doubled note", {{41, sharp}, {41, sharp}}, 1},
  };
  for (const bool up : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (up ? ", stem up" : ", stem down"));
      std::vector<std::shared_ptr<Note>> chord;
      for (const auto& [pitch, accidental] : c.notes) {
        chord.push_back(MakeNote(pitch, 960, accidental));
        chord.back()->SetOrientation(up ? 1 : 0);
      }
      // Seconds put one head on the other side of the stem, as the
      // automatic layout does: the upper one with the stem up, the lower
      // one with it down.
      for (std::size_t i = 1; i < chord.size(); ++i) {
        if (chord[i]->GetPitch() == chord[i - 1]->GetPitch() + 1) chord[up ? i : i - 1]->SetHeadFlipped(true);
      }
      RecordingRenderer renderer;
      std::vector<InkBox> heads;
      std::vector<InkBox> accidentals;
      std::set<int> columns;
      for (const auto& note : chord) {
        for (const auto& object : NoteCreateDisplayObjects(context, note, kNoteScreen)) {
          if (object->GetType() == Part::Note) {
            // The head glyph (Q wide) about its centre.
            const geom::Point<int> at = object->GetPosition();
            heads.push_back({at.x - kHeadWidth / 2, at.y - kGap / 2, at.x + kHeadWidth / 2, at.y + kGap / 2});
          } else if (object->GetType() == Part::NoteAccident) {
            const std::size_t before = renderer.Drawn().size();
            object->Show(renderer);
            const std::vector<RenderCall> drawn = renderer.Drawn();
            ASSERT_EQ(drawn.size(), before + 1) << "the accidental drew nothing";
            const RenderCall& call = drawn.back();
            accidentals.push_back(GlyphInk(call.glyph, call.points[0], kGap));
            columns.insert(call.points[0].x);
          }
        }
      }
      std::size_t expected = 0;
      for (const auto& note : c.notes) expected += note.second == Accidental::None ? 0 : 1;
      EXPECT_EQ(accidentals.size(), expected);
      EXPECT_EQ(static_cast<int>(columns.size()), c.columns);
      for (std::size_t i = 0; i < accidentals.size(); ++i) {
        for (const InkBox& head : heads) EXPECT_FALSE(accidentals[i].Overlaps(head)) << "accidental " << i;
        for (std::size_t j = i + 1; j < accidentals.size(); ++j) {
          // A doubled note's sharps coincide; any other two stay apart.
          if (c.notes[0].first != c.notes[1].first) {
            EXPECT_FALSE(accidentals[i].Overlaps(accidentals[j])) << "accidentals " << i << " and " << j;
          }
        }
      }
      for (const auto& note : chord) env.song->DetachFromList(note, ShouldDelete::Keep);
    }
  }
}

// Two tracks on one stave, a note of each at one tick. The automatic layout
// flips the heads of seconds within a track only; a second between the
// tracks is drawn side by side all the same, its accidentals clear of both
// heads, while a wider interval, and a second of one track left unflipped
// by the user, stand as the song has them.
TEST_F(NoteDisplayObjectsTest, ASecondBetweenTwoTracksIsDrawnSideBySide) {
  struct Case {
    const char* what;
    NotePitch lower, upper;
    bool lowerUp, upperUp;
    Accidental lowerSign, upperSign;
    bool oneTrack;
    int upperShift;  // of the upper head from the lower, in head widths
  };
  const Accidental none = Accidental::None;
  const Case cases[] = {
      {"stems up, two sharps", 41, 42, true, true, Accidental::Sharp, Accidental::Sharp, false, 1},
      {"stems down, a flat and a natural", 43, 44, false, false, Accidental::Flat, Accidental::Natural, false, -1},
      {"upper stem up, lower down", 39, 40, false, true, none, Accidental::Sharp, false, 1},
      {"upper stem down, lower up", 41, 42, true, false, Accidental::Sharp, none, false, -1},
      {"a third", 41, 43, true, true, Accidental::Sharp, Accidental::Flat, false, 0},
      {"a second of one track, left unflipped", 41, 42, true, true, none, none, true, 0},
  };
  const auto alto = env.AddTrack("Alto");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lower = MakeNote(c.lower, 960, c.lowerSign, Accent::None, c.oneTrack ? track : alto);
    const auto upper = MakeNote(c.upper, 960, c.upperSign);
    lower->SetOrientation(c.lowerUp ? 1 : 0);
    upper->SetOrientation(c.upperUp ? 1 : 0);
    RecordingRenderer renderer;
    std::vector<InkBox> heads;
    std::vector<int> headX;
    std::vector<InkBox> accidentals;
    for (const auto& note : {lower, upper}) {
      for (const auto& object : NoteCreateDisplayObjects(context, note, kNoteScreen)) {
        if (object->GetType() == Part::Note) {
          const geom::Point<int> at = object->GetPosition();
          heads.push_back({at.x - kHeadWidth / 2, at.y - kGap / 2, at.x + kHeadWidth / 2, at.y + kGap / 2});
          headX.push_back(at.x);
        } else if (object->GetType() == Part::NoteAccident) {
          object->Show(renderer);
          const RenderCall call = renderer.Drawn().back();
          accidentals.push_back(GlyphInk(call.glyph, call.points[0], kGap));
        }
      }
    }
    ASSERT_EQ(headX.size(), 2u);
    EXPECT_EQ(headX[1] - headX[0], c.upperShift * kHeadWidth);
    if (c.upperShift != 0) {
      EXPECT_FALSE(heads[0].Overlaps(heads[1]));
    }
    for (std::size_t i = 0; i < accidentals.size(); ++i) {
      for (const InkBox& head : heads) EXPECT_FALSE(accidentals[i].Overlaps(head)) << "accidental " << i;
      for (std::size_t j = i + 1; j < accidentals.size(); ++j) EXPECT_FALSE(accidentals[i].Overlaps(accidentals[j]));
    }
    // Nothing of the song is changed to draw it so.
    EXPECT_FALSE(lower->IsHeadFlipped());
    EXPECT_FALSE(upper->IsHeadFlipped());
    env.song->DetachFromList(lower, ShouldDelete::Keep);
    env.song->DetachFromList(upper, ShouldDelete::Keep);
  }
}

TEST_F(NoteDisplayObjectsTest, ADotOnALineStandsInTheSpaceAbove) {
  const auto onLine = First(NoteCreateDisplayObjects(context, MakeNote(41, 1440), kNoteScreen), Part::NoteDot);
  ASSERT_TRUE(onLine);
  EXPECT_EQ(onLine->GetRect(), (geom::Rect<int>{1065, 1500, 1165, 1600}));
  EXPECT_EQ(onLine->GetPosition(), (geom::Point<int>{935, 1600}));
  const auto inSpace = First(NoteCreateDisplayObjects(context, MakeNote(42, 1440), kNoteScreen), Part::NoteDot);
  ASSERT_TRUE(inSpace);
  EXPECT_EQ(inSpace->GetRect(), (geom::Rect<int>{1065, 1500, 1165, 1600}));
  EXPECT_EQ(inSpace->GetPosition(), (geom::Point<int>{935, 1600}));
  // Pitch 42 lies at 1550, in the space: its dot is centred on the head,
  // while the middle line's dot is half a gap above its head at 1600.
}

TEST_F(NoteDisplayObjectsTest, AccentsOnTheHeadSideAwayFromTheStem) {
  struct Case {
    Accent accent;
    NotePitch pitch;
    geom::Rect<int> rect;
  };
  // Up stems: on a line the accent first moves half a gap down.
  const Case cases[] = {
      {Accent::Staccato, 41, {900, 1650, 1100, 1850}},
      {Accent::Tenuto, 42, {900, 1550, 1100, 1750}},
      {Accent::Marcato, 41, {900, 1650, 1100, 1850}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.accent));
    const auto accent = First(NoteCreateDisplayObjects(context, MakeNote(c.pitch, 960, Accidental::None, c.accent),
                                                       kNoteScreen),
                              Part::NoteAccent);
    ASSERT_TRUE(accent);
    EXPECT_EQ(accent->GetRect(), c.rect);
  }
  // Staccatissimo beyond the end of the up stem.
  auto note = MakeNote(42, 960, Accidental::None, Accent::Staccatissimo);
  const auto accent = First(NoteCreateDisplayObjects(context, note, kNoteScreen), Part::NoteAccent);
  ASSERT_TRUE(accent);
  const int ay = 1550 - note->GetStemLength(true) - 50;
  EXPECT_EQ(accent->GetRect(), (geom::Rect<int>{1065 - 100, ay - 100, 1065 + 100, ay + 100}));
  EXPECT_EQ(accent->GetPosition(), (geom::Point<int>{1000, ay + 50}));
}

TEST_F(NoteDisplayObjectsTest, GraceNotesAreHalfSizeAndTheContextIsRestored) {
  auto grace = MakeNote(35, 960);
  grace->SetGraceType(1);
  const auto objects = NoteCreateDisplayObjects(context, grace, kNoteScreen);
  EXPECT_EQ(context.lineGap, kGap);
  EXPECT_EQ(context.headWidth, kHeadWidth);
  // Half gap 50: the head is 50 to each side and 25 up and down.
  EXPECT_EQ(First(objects, Part::Note)->GetRect(), (geom::Rect<int>{950, 1874, 1050, 1926}));
  // The ledger lines keep the full gap.
  EXPECT_EQ(First(objects, Part::NoteLedgerLines)->GetRect(), (geom::Rect<int>{895, 1800, 1105, 1925}));
  // The stem rectangle is a full gap wide; the stem half the head width in.
  const auto stem = First(objects, Part::NoteStem);
  EXPECT_EQ(stem->GetPosition().x, 1000 + (65 - 2) / 2);
  EXPECT_EQ(stem->GetRect().right - stem->GetRect().left, kGap);
}

// A context whose display settings cannot be read, so that the note's
// objects are abandoned after the grace-note sizes are in force.
class ThrowingContext : public FakeContext {
 public:
  const DisplayIni& GetDisplayIni() const override { throw std::runtime_error("display settings"); }
};

TEST_F(NoteDisplayObjectsTest, TheContextIsRestoredWhenAnExceptionPasses) {
  ThrowingContext thrower;
  thrower.layout = &layout;
  thrower.lineGap = kGap;
  thrower.headWidth = kHeadWidth;
  auto grace = MakeNote(41, 960);
  grace->SetGraceType(1);
  EXPECT_THROW(NoteCreateDisplayObjects(thrower, grace, kNoteScreen), std::runtime_error);
  EXPECT_EQ(thrower.lineGap, kGap);
  EXPECT_EQ(thrower.headWidth, kHeadWidth);
}

TEST_F(NoteDisplayObjectsTest, NothingWithoutARulerAndTheSongIsNeverEdited) {
  auto beamed = MakeNote(41, 480, Accidental::Sharp, Accent::Staccato);
  auto beam = Beam::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, 40, 40, 1);
  env.song->AddToList(beam);
  beamed->SetBeam(beam);
  auto grace = MakeNote(35, 1440, Accidental::DoubleFlat, Accent::Martelato);
  grace->SetGraceType(1);
  const auto before = DumpSong(*env.song);

  // A beamed quaver's stem and tail belong to its beam.
  EXPECT_EQ(Types(NoteCreateDisplayObjects(context, beamed, kNoteScreen)),
            (std::vector<Part>{Part::Note, Part::NoteAccident, Part::NoteAccent}));
  NoteCreateDisplayObjects(context, grace, kNoteScreen);
  EXPECT_EQ(DumpSong(*env.song), before);

  layout.ClearRulers();
  EXPECT_TRUE(NoteCreateDisplayObjects(context, beamed, kNoteScreen).empty());
}

// The last system of a page ends at 3840: a note there begins the next page
// and draws nothing at this system's closing bar line, where its stem and
// tail would stand past the line; one just before it is drawn here.
TEST_F(NoteDisplayObjectsTest, ANoteAtTheTickThePagesLastSystemEndsAtIsLeftToTheNextPage) {
  auto quaver = MakeNote(35, 240);
  quaver->SetTick(3840);
  EXPECT_TRUE(NoteCreateDisplayObjects(context, quaver, kNoteScreen).empty());
  quaver->SetTick(3600);
  EXPECT_NE(First(NoteCreateDisplayObjects(context, quaver, kNoteScreen), Part::NoteTail), nullptr);
}

TEST(NoteGeometryTest, HeadAndFlagGlyphsAndWidths) {
  FakeContext flagsContext;
  ControlFlags& flags = *flagsContext.controlFlags;
  flags.drumHead = 100;
  flags.breveHead = 96;
  flags.semiBreveHead = 97;
  flags.minimHead = 98;
  flags.crotchetHead = 99;
  EXPECT_EQ(GetNoteheadGlyph(4, 6, flags, 300), 300);
  EXPECT_EQ(GetNoteheadGlyph(4, 0, flags, 0), 100);
  EXPECT_EQ(GetNoteheadGlyph(4, 2, flags, 0), 100);
  EXPECT_EQ(GetNoteheadGlyph(5, 1, flags, 0), 98);
  EXPECT_EQ(GetNoteheadGlyph(7, 1, flags, 0), 96);
  EXPECT_EQ(GetNoteheadGlyph(0, 1, flags, 0), 99);
  for (int type = 0; type <= 7; ++type) EXPECT_EQ(GetNoteheadGlyph(type, 6, flags, 0), 233);
  EXPECT_EQ(GetNoteheadGlyph(5, 8, flags, 0), 248);
  EXPECT_EQ(GetNoteheadGlyph(6, 8, flags, 0), 248);
  EXPECT_EQ(GetNoteheadGlyph(7, 10, flags, 0), 255);
  EXPECT_EQ(GetNoteheadGlyph(2, 11, flags, 0), 256);

  EXPECT_EQ(GetNoteheadGlyphWidth("Bravura", 230, 10, 7), 10);
  EXPECT_EQ(GetNoteheadGlyphWidth("Bravura", 233, 10, 7), 16);
  EXPECT_EQ(GetNoteheadGlyphWidth("Bravura", 245, 10, 7), 10);
  EXPECT_EQ(GetNoteheadGlyphWidth("Bravura", 98, 10, 7), 12);
  EXPECT_EQ(GetNoteheadGlyphWidth("Bravura", 100, 10, 7), 12);
  EXPECT_EQ(GetNoteheadGlyphWidth("bravura", 98, 10, 7), 7);
  EXPECT_EQ(GetNoteheadGlyphWidth("Quillotone Symbols", 100, 10, 7), 7);
  // The last shaped heads, a thousandth of a space to the page unit: the
  // moon heads, then the plus heads from crotchet to breve.
  const std::pair<int, int> lastHeads[] = {{254, 1260}, {255, 1260}, {256, 996}, {257, 1044}, {258, 1140}, {259, 1892}};
  for (const auto& [glyph, width] : lastHeads) EXPECT_EQ(GetNoteheadGlyphWidth("Bravura", glyph, 1000, 7), width) << glyph;

  EXPECT_EQ(GetFlagGlyph(3, 1), 103);
  EXPECT_EQ(GetFlagGlyph(3, 0), 76);
  EXPECT_EQ(GetFlagGlyph(0, 1), 106);
  EXPECT_EQ(GetFlagGlyph(0, 0), 79);
  EXPECT_DOUBLE_EQ(BravuraAccidentalFactor("Bravura", 111), 0.672);
  EXPECT_DOUBLE_EQ(BravuraAccidentalFactor("Quillotone Symbols", 111), 0.0);
}

}  // namespace
}  // namespace qv::test
