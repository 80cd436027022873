// Drawing clefs, key and time signatures and tempo marks on the recording
// renderer, and dropping them elsewhere with their undo steps.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/displaysignatures.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/fake_peer_page_window.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace display_signatures_test {

using Kind = DisplayObjectType;
using Point = geom::Point<int>;
constexpr auto kOnScreen = graphics::OutputDeviceType::Screen;

struct Glyph {
  int id;
  Point at;
  friend bool operator==(const Glyph&, const Glyph&) = default;
};
std::ostream& operator<<(std::ostream& out, const Glyph& g) {
  return out << g.id << "@(" << g.at.x << "," << g.at.y << ")";
}

// Two staves in one system from tick 0 to 7680 with a gap of 100; every
// object is drawn at the anchor (1000, 1600).
class DisplaySignaturesTest : public LayoutFixture {
 protected:
  DisplaySignaturesTest() {
    upper = AddStave("Upper");
    lower = AddStave("Lower");
    lower->SetScreenOffset(1200);
    ruler = MakeRuler(1000, 3400, upper, lower,
                      {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(2000, 3840, RuleMarkType::Bar),
                       RuleMark(3000, 7680, RuleMarkType::Bar)},
                      0, 7680);
    layout.AddRuler(ruler);
  }

  DisplayablePtr Make(const std::shared_ptr<IMusicObjectBase>& object, Kind type) {
    return DisplayObjectFactory::CreateDisplayObject(&context, {1000, 1600}, {900, 1200, 1200, 2000}, object, type,
                                                     ruler, -1);
  }
  std::vector<Glyph> Glyphs(const DisplayablePtr& display) {
    renderer.Clear();
    display->Show(renderer);
    std::vector<Glyph> glyphs;
    for (const RenderCall& call : renderer.CallsOf(RenderOp::DrawGlyph)) glyphs.push_back({call.glyph, call.points[0]});
    return glyphs;
  }
  // A drop on the lower stave at the tick.
  CursorPos DropAt(Tick tick, NotePitch pitch = 35) const {
    return CursorPos({1000, 1600}, {2000, 2800}, {2000, 2800}, ScorePos(tick, ruler, lower, pitch));
  }
  void Drop(const DisplayablePtr& display, Tick tick, NotePitch pitch = 35) {
    display->StartDrag({1000, 1600}, display->GetType());
    display->FinishDrag(kOnScreen, DropAt(tick, pitch), pitch, display);
  }
  std::string UndoName() { return env.undoManager.GetUndo()->UndoName(); }

  std::shared_ptr<Stave> upper;
  std::shared_ptr<Stave> lower;
  std::shared_ptr<Ruler> ruler;
  RecordingRenderer renderer;
};

TEST_F(DisplaySignaturesTest, ClefGlyphsByType) {
  const int glyphs[] = {71, 70, 67, 68, 66, 81, 82};
  for (int type = 0; type < 7; ++type) {
    const auto clef = AddClef(upper, 3840, static_cast<ClefType>(type));
    // The glyph's baseline on the bottom line: two gaps below the anchor.
    EXPECT_EQ(Glyphs(Make(clef, Kind::Clef)), (std::vector<Glyph>{{glyphs[type], {1000, 1800}}})) << type;
  }
  const auto drawn = renderer.CallsOf(RenderOp::DrawGlyph);
  EXPECT_EQ(drawn[0].font.face, "Quillotone Symbols");
  EXPECT_EQ(drawn[0].font.size, 400.0f);
  EXPECT_EQ(drawn[0].pen.colour, renderer.GetInkColour());

  // No glyph for a type a document got wrong, and nothing logged.
  LogCapture log;
  EXPECT_TRUE(Glyphs(Make(AddClef(upper, 3840, static_cast<ClefType>(7)), Kind::Clef)).empty());
  EXPECT_EQ(log.Count(), 0u);
  // A clef code with an object that is no clef.
  EXPECT_TRUE(Glyphs(Make(env.AddObject(0), Kind::ClefExtra)).empty());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "could not cast object to clef"));
}

TEST_F(DisplaySignaturesTest, AClefIsDrawnAtItsOwnScaleButACarriedClefIsNot) {
  context.lineGap = 20;
  context.headWidth = 26;
  auto clef = std::make_shared<Clef>(&context, env.song, &env.notifier, &env.undoManager, upper, 3840,
                                     ClefType::Treble, 50);
  env.song->AddToList(clef);
  auto drawn = Glyphs(Make(clef, Kind::Clef));
  EXPECT_EQ(drawn, (std::vector<Glyph>{{71, {1000, 1620}}}));
  EXPECT_EQ(renderer.CallsOf(RenderOp::DrawGlyph)[0].font.size, 40.0f);
  EXPECT_EQ(context.lineGap, 20);
  EXPECT_EQ(context.headWidth, 26);

  drawn = Glyphs(Make(clef, Kind::ClefExtra));
  EXPECT_EQ(drawn, (std::vector<Glyph>{{71, {1000, 1640}}}));
  // A scale a document got wrong draws no glyph larger than the page.
  clef->SetScalePercent(-400);
  EXPECT_EQ(Glyphs(Make(clef, Kind::Clef)), (std::vector<Glyph>{{71, {1000, 1600}}}));
  EXPECT_EQ(context.lineGap, 20);
}

TEST_F(DisplaySignaturesTest, KeySignaturesWithAndWithoutCancellation) {
  struct Case {
    const char* name;
    int cancel;
    KeySigType before;
    KeySigType after;
    std::vector<int> glyphs;
  };
  const Case cases[] = {
      {"three sharps to one flat, no cancel", 0, KeySigType::AMajor, KeySigType::FMajor, {110}},
      {"three sharps to one sharp", 1, KeySigType::AMajor, KeySigType::GMajor, {111, 111, 109}},
      {"two sharps to one flat", 1, KeySigType::DMajor, KeySigType::FMajor, {111, 111, 110}},
      {"two flats to none", 1, KeySigType::BFlatMajor, KeySigType::CMajor, {111, 111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context.displayIni.cancelKeySignatures = c.cancel;
    auto stave = AddStave(c.name);
    AddKeySig(stave, 0, c.before);
    const auto key = AddKeySig(stave, 3840, c.after);
    const auto glyphs = Glyphs(Make(key, Kind::KeySig));
    std::vector<int> ids;
    for (const Glyph& g : glyphs) ids.push_back(g.id);
    EXPECT_EQ(ids, c.glyphs);
    // One gap apart, naturals first, each at its step under the treble clef.
    for (std::size_t k = 0; k < glyphs.size(); ++k) EXPECT_EQ(glyphs[k].at.x, 1000 + 100 * static_cast<int>(k));
  }
  // The sharp after two naturals: G major's F sharp, a step above the top
  // line's middle under the treble clef.
  const std::vector<int> fSharp = KeySig::GetAccidentalSteps(Accidental::Sharp, 1, ClefType::Treble);
  context.displayIni.cancelKeySignatures = 1;
  auto stave = AddStave("Check");
  AddKeySig(stave, 0, KeySigType::AMajor);
  const auto glyphs = Glyphs(Make(AddKeySig(stave, 3840, KeySigType::GMajor), Kind::KeySig));
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[2].at, (Point{1200, 1600 + 50 * (fSharp[0] + 1)}));
  // Carried to a system's start, a key signature cancels nothing.
  EXPECT_EQ(Glyphs(Make(AddKeySig(stave, 7680, KeySigType::GMajor), Kind::KeySigExtra)).size(), 1u);
}

TEST_F(DisplaySignaturesTest, AKeySignatureOnAStaveWithoutAClefIsLaidOutForTheTrebleClef) {
  auto bare = env.AddStave("No clef");
  const auto glyphs = Glyphs(Make(AddKeySig(bare, 0, KeySigType::EFlatMajor), Kind::KeySig));
  const std::vector<int> steps = KeySig::GetAccidentalSteps(Accidental::Flat, 3, ClefType::Treble);
  ASSERT_EQ(glyphs.size(), steps.size());
  for (std::size_t k = 0; k < steps.size(); ++k) {
    EXPECT_EQ(glyphs[k], (Glyph{110, {1000 + 100 * static_cast<int>(k), 1600 + 50 * (steps[k] + 1)}}));
  }
  // Under a bass clef the same key sits a line lower.
  AddClef(bare, 0, ClefType::Bass);
  const std::vector<int> bass = KeySig::GetAccidentalSteps(Accidental::Flat, 3, ClefType::Bass);
  EXPECT_EQ(Glyphs(Make(AddKeySig(bare, 0, KeySigType::EFlatMajor), Kind::KeySig))[0].at.y, 1600 + 50 * (bass[0] + 1));
}

TEST_F(DisplaySignaturesTest, TimeSignatureDigitsAndSymbols) {
  struct Case {
    const char* font;
    int numerator;
    int denominator;
    bool alternate;
    std::vector<Glyph> glyphs;
  };
  // Advance 120 with the program's own font, 150 with Bravura.
  const Case cases[] = {
      {"Quillotone Symbols", 3, 4, false, {{51, {940, 1600}}, {52, {940, 1800}}}},
      {"Quillotone Symbols", 12, 8, false, {{49, {880, 1600}}, {50, {1000, 1600}}, {56, {940, 1800}}}},
      {"Bravura", 12, 8, false, {{49, {850, 1600}}, {50, {1000, 1600}}, {56, {925, 1800}}}},
      {"Quillotone Symbols", 4, 4, true, {{47, {1000, 1800}}}},
      {"Quillotone Symbols", 2, 2, true, {{45, {1000, 1800}}}},
      {"Quillotone Symbols", 3, 4, true, {{51, {940, 1600}}, {52, {940, 1800}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
    context.controlFlags->musicFontName = c.font;
    auto time = std::make_shared<TimeSig>(&context, env.song, &env.notifier, &env.undoManager, 3840, c.numerator,
                                          c.denominator, c.alternate);
    EXPECT_EQ(Glyphs(Make(time, Kind::TimeSig)), c.glyphs);
    EXPECT_EQ(Glyphs(Make(time, Kind::TimeSigExtra)), c.glyphs);
  }
}

// The crotchet one gap left of the anchor and the tempo right of it, on a
// baseline level with the crotchet's foot; an edited tempo shows at once.
TEST_F(DisplaySignaturesTest, ATempoMarkIsACrotchetOneGapLeftOfItsAnchorAndItsTempo) {
  auto tempo = std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, 0, 120);
  env.song->AddToList(tempo);
  const DisplayablePtr mark = Make(tempo, Kind::Tempo);
  EXPECT_EQ(Glyphs(mark), (std::vector<Glyph>{{62, {900, 1600}}}));
  const auto glyph = renderer.CallsOf(RenderOp::DrawGlyph);
  const auto texts = renderer.CallsOf(RenderOp::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "= 120");
  EXPECT_EQ(texts[0].align, graphics::TextAlign::BaselineLeft);
  EXPECT_GT(texts[0].points[0].x, 1000);
  EXPECT_GT(texts[0].points[0].y, 1600);
  EXPECT_LT(texts[0].points[0].y, 1600 + 100);
  // Text size: the label and the crotchet are smaller than a note.
  EXPECT_LT(std::abs(texts[0].font.size), glyph[0].font.size);
  EXPECT_LT(glyph[0].font.size, 4 * 100);
  tempo->SetTempo(72);
  Glyphs(mark);
  ASSERT_EQ(renderer.CallsOf(RenderOp::DrawText).size(), 1u);
  EXPECT_EQ(renderer.CallsOf(RenderOp::DrawText)[0].text, "= 72");
}

TEST_F(DisplaySignaturesTest, DropsMoveTheMarksAndUndoRestoresTheSong) {
  auto clef = AddClef(upper, 3840, ClefType::Bass);
  auto key = AddKeySig(upper, 0, KeySigType::DMajor);
  auto time = AddTimeSig(3840, 3, 4);
  auto tempo = std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, 0, 120);
  tempo->SetStave(upper);
  env.song->AddToList(tempo);
  env.undoManager.GetUndo()->ClearUndoList();
  struct Case {
    std::shared_ptr<MusicObjectBase> object;
    Kind type;
    std::string undoName;
    Tick tick;
    bool staveChanges;
  };
  const Case cases[] = {
      {clef, Kind::Clef, "Move Clef", 1920, true},
      // Also at tick 0 a key signature moves.
      {key, Kind::KeySig, "Move Key Signature", 1920, true},
      // A time signature keeps its stave.
      {time, Kind::TimeSig, "Move Time Signature", 1920, false},
      {tempo, Kind::Tempo, "Move Tempo", 1920, true},
  };
  DisplayList list(&context, nullptr);
  context.displayList = &list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undoName);
    const std::vector<std::string> before = DumpSong(*env.song);
    const auto staveBefore = c.object->GetStave();
    const auto shown = Make(c.object, c.type);
    list.AddObjects({shown});
    list.SetRelayout(false);
    Drop(shown, c.tick, 40);
    // A moved clef or key signature takes space elsewhere: the page is laid
    // out again (time signatures and tempo marks come back through their
    // change notices).
    if (c.type == Kind::Clef || c.type == Kind::KeySig) {
      EXPECT_TRUE(list.GetRelayout());
    }
    EXPECT_EQ(UndoName(), c.undoName);
    EXPECT_EQ(c.object->GetTick(), c.tick);
    EXPECT_EQ(c.object->GetStave(), c.staveChanges ? lower : staveBefore);
    const std::vector<std::string> moved = DumpSong(*env.song);
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before);
    env.song->Redo();
    EXPECT_EQ(DumpSong(*env.song), moved);
    env.song->Undo();
  }
  context.displayList = nullptr;
}

TEST_F(DisplaySignaturesTest, DragFeedbackBoxesSitOnTheStaveUnderThePointer) {
  FakePeerPageWindow window(context);
  context.highlightColour = 0x000000FF;  // red as a COLORREF
  auto clef = AddClef(upper, 3840, ClefType::Bass);
  auto key = AddKeySig(upper, 3840, KeySigType::DMajor);
  auto time = AddTimeSig(3840, 3, 4);
  auto tempo = std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, 3840, 120);
  env.song->AddToList(tempo);
  // The pointer on the lower stave (middle line 2800), a little below it.
  CursorPos cursor({0, 0}, {2000, 2950}, {2000, 2900}, ScorePos(3840, ruler, lower, 33));
  const geom::Rect<int> keyBox = bl::KeySigUtils::GetDisplayExtents(*key);
  struct Case {
    const char* name;
    DisplayablePtr display;
    geom::Rect<int> box;
  };
  const Case cases[] = {
      // The clef's extents at the pointer.
      {"clef", Make(clef, Kind::Clef), {2000, 2500, 2400, 3300}},
      // Key and time signatures snapped to the stave's middle line.
      {"key", Make(key, Kind::KeySig),
       {2000 + keyBox.left, 2800 + keyBox.top, 2000 + keyBox.right, 2800 + keyBox.bottom}},
      {"time", Make(time, Kind::TimeSig), {2000, 2600, 2200, 3000}},
      // Two gaps wide, hanging from the system's top.
      {"tempo", Make(tempo, Kind::Tempo), {1900, 1000, 2100, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.peer->overlays.clear();
    c.display->Drag(renderer, 0, cursor, static_cast<int>(c.display->GetType()));
    ASSERT_EQ(window.peer->overlays.size(), 1u);
    EXPECT_EQ(window.peer->overlays[0].kind, 0);
    EXPECT_EQ(window.peer->overlays[0].box, c.box);
    EXPECT_EQ(window.peer->overlays[0].colour, Colour(0xFFFF0000u));
    // Off the staves: no box.
    window.peer->overlays.clear();
    CursorPos off({0, 0}, {2000, 9000}, {2000, 9000}, ScorePos());
    c.display->Drag(renderer, 0, off, static_cast<int>(c.display->GetType()));
    EXPECT_TRUE(window.peer->overlays.empty());
  }
  // A dropped clef repaints the page at once.
  const int updates = window.peer->updates;
  Drop(Make(clef, Kind::Clef), 1920);
  EXPECT_GT(window.peer->updates, updates);
}

TEST_F(DisplaySignaturesTest, DropsThatChangeNothing) {
  const auto firstClef = std::dynamic_pointer_cast<Clef>(
      bl::KeySigUtils::ClefForTick(env.song->GetKeySigList(), 0, upper.get()).value());
  auto firstTime = AddTimeSig(0, 4, 4);
  auto laterClef = AddClef(upper, 3840, ClefType::Alto);
  auto laterTime = AddTimeSig(3840, 3, 4);
  auto tempo = std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, 0, 120);
  env.song->AddToList(tempo);
  const std::vector<std::string> before = DumpSong(*env.song);
  // The song's first clef and time signature stay where they are.
  Drop(Make(firstClef, Kind::Clef), 1920);
  Drop(Make(firstTime, Kind::TimeSig), 1920);
  // A drop off the staves moves nothing.
  const auto offStave = Make(laterClef, Kind::Clef);
  offStave->FinishDrag(kOnScreen, CursorPos({0, 0}, {0, 0}, {0, 0}, ScorePos()), 35, offStave);
  EXPECT_EQ(DumpSong(*env.song), before);
  // While playing, only a key signature moves.
  context.playerStatus = PlayerStatus::Playing;
  Drop(Make(laterClef, Kind::Clef), 1920);
  Drop(Make(laterTime, Kind::TimeSig), 1920);
  Drop(Make(tempo, Kind::Tempo), 1920);
  EXPECT_EQ(DumpSong(*env.song), before);
  auto key = AddKeySig(upper, 3840, KeySigType::DMajor);
  Drop(Make(key, Kind::KeySig), 1920);
  EXPECT_EQ(key->GetTick(), 1920);
}

}  // namespace display_signatures_test
}  // namespace qv::test
