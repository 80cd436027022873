// A tempo mark over high notes with their stems up stands clear of them:
// no ink of the mark meets the ink of the heads, stems, flags and beams of
// its stave under it; over low notes, or none, it keeps its place just above
// the stave.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/tempo.h"
#include "qvcore/display/displayobjectfactory.h"
#include "tests/qvcore/display/beam_fixture.h"
#include "tests/qvcore/display/drawn_shapes.h"

namespace qv::test {
namespace {

class TempoClearanceTest : public BeamFixture {
 protected:
  // The mark's ink and that of the notes and beams of the page, drawn.
  InkBox TempoInk(const std::shared_ptr<Tempo>& tempo) {
    const auto shown = DisplayObjectFactory::CreateDisplaysFor(&context, tempo, kScreen);
    EXPECT_EQ(shown.size(), 1u);
    RecordingRenderer drawn;
    for (const auto& display : shown) display->Draw(drawn, display->GetPosition(), -1);
    InkBox whole = kNoInk;
    for (const InkBox& box : DrawnInk(drawn, 100)) JoinInk(whole, box);
    EXPECT_LE(whole.left, whole.right) << "the mark draws nothing";
    return whole;
  }
  std::vector<InkBox> MusicInk(const std::vector<std::shared_ptr<IMusicObjectBase>>& objects) {
    RecordingRenderer drawn;
    for (const auto& object : objects) {
      for (const auto& display : DisplayObjectFactory::CreateDisplaysFor(&context, object, kScreen)) {
        display->Draw(drawn, display->GetPosition(), -1);
      }
    }
    return DrawnInk(drawn, 100);
  }
  std::shared_ptr<Tempo> AddTempo(Tick tick, int value) {
    auto tempo = std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, tick, value);
    tempo->SetStave(stave);
    env.song->AddToList(tempo);
    return tempo;
  }
};

struct TempoOverNotes {
  const char* name;
  std::vector<NotePitch> pitches;  // a quaver apart, or a semiquaver when beamed
  bool beamed;
  bool chord;  // the pitches at one tick
};

class TempoOverNotesTest : public TempoClearanceTest, public ::testing::WithParamInterface<TempoOverNotes> {};

TEST_P(TempoOverNotesTest, AMarkOverHighNotesWithTheirStemsUpClearsTheirInk) {
  const TempoOverNotes& c = GetParam();
  std::vector<std::shared_ptr<IMusicObjectBase>> music;
  std::vector<std::shared_ptr<Note>> notes;
  Tick tick = 2 * kQuaver;
  for (const NotePitch pitch : c.pitches) {
    notes.push_back(MakeNote(tick, pitch, c.beamed ? kSemiquaver : kQuaver));
    music.push_back(notes.back());
    if (!c.chord) tick += c.beamed ? kSemiquaver : kQuaver;
  }
  if (c.beamed) music.push_back(MakeBeam(notes, c.pitches.front() + 7, c.pitches.back() + 7));
  const InkBox mark = TempoInk(AddTempo(2 * kQuaver, 114));
  const std::vector<InkBox> inked = MusicInk(music);
  ASSERT_FALSE(inked.empty()) << "the notes draw nothing";
  for (const InkBox& ink : inked) {
    EXPECT_FALSE(mark.Overlaps(ink)) << "mark " << mark.left << "," << mark.top << "," << mark.right << ","
                                     << mark.bottom << " meets " << ink.left << "," << ink.top << "," << ink.right
                                     << "," << ink.bottom;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TempoOverNotesTest,
    ::testing::Values(TempoOverNotes{"QuaversATenthAboveTheStave", {49, 50, 48}, false, false},
                      TempoOverNotes{"BeamedSemiquaversAboveTheStave", {47, 49, 51, 49}, true, false},
                      TempoOverNotes{"AChordReachingAboveTheStave", {41, 45, 48}, false, true},
                      TempoOverNotes{"AQuaverOnTheTopLine", {45}, false, false}),
    [](const ::testing::TestParamInfo<TempoOverNotes>& info) { return std::string(info.param.name); });

// Notes whose stems stay within the stave, and none, leave the mark half a
// gap above the top line (1400).
TEST_F(TempoClearanceTest, OverLowNotesOrNoneTheMarkKeepsItsPlace) {
  const auto tempo = AddTempo(2 * kQuaver, 120);
  const auto alone = DisplayObjectFactory::CreateDisplaysFor(&context, tempo, kScreen);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0]->GetPosition().y, 1350);
  MakeNote(2 * kQuaver, 36, 960);
  MakeNote(2 * kQuaver + 960, 37, 480);
  const auto over = DisplayObjectFactory::CreateDisplaysFor(&context, tempo, kScreen);
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0]->GetPosition().y, 1350);
}

}  // namespace
}  // namespace qv::test
