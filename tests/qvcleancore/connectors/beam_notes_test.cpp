// Beams over real notes: made, extended and merged by the tie operations,
// and dissolved when a note leaves a beam of two.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/tieoperations.h"
#include "tests/qvcleancore/connectors/connector_fixture.h"

namespace qv {
namespace {

// Works on real notes filed in the song and lets TieOperations make the beams, so links, list
// membership and end heights are checked together.
class BeamNotesOfASongTest : public ::testing::Test, protected test::ConnectorFixture {
 protected:
  // A filed quaver (the song has 960 ticks per crotchet), stem up.
  std::shared_ptr<Note> Quaver(Tick tick, NotePitch pitch) {
    auto note = Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, tick, pitch,
                             480, 100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal,
                             Accent::None, true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    m_env.song->AddToList(note);
    return note;
  }

  static bool Beamed(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    // The callback answers false to a warning; whether the join took place is the returned value,
    // which the tests assert.
    return TieOperations::AddBeam(a, b, true, [](const BeamWarning&) { return false; });
  }

  static std::shared_ptr<Beam> BeamOf(const std::shared_ptr<Note>& note) {
    // Null when the note has no beam.
    return std::dynamic_pointer_cast<Beam>(note->GetBeam());
  }

  // The ends that AutoBeam gives for the beam's orientation: Up, else Down.
  static void ExpectEnds(const Beam& beam, NotePitch upLeft, NotePitch upRight, NotePitch downLeft,
                         NotePitch downRight) {
    // Which way a new beam points is left to AddBeam, so the tests pass the ends for both
    // directions.
    if (beam.GetOrientation() == Beam::kOrientationUp) {
      EXPECT_EQ(beam.GetLeftPitch(), upLeft);
      EXPECT_EQ(beam.GetRightPitch(), upRight);
    } else {
      EXPECT_EQ(beam.GetLeftPitch(), downLeft);
      EXPECT_EQ(beam.GetRightPitch(), downRight);
    }
  }
};

TEST_F(BeamNotesOfASongTest, ANewBeamJoinsTwoNotesAndAThirdExtendsIt) {
  const auto first = Quaver(0, 30);
  const auto second = Quaver(480, 36);
  m_env.song->StartNewOperation("Beam", 1);
  ASSERT_TRUE(Beamed(first, second));
  const auto beam = BeamOf(first);
  ASSERT_TRUE(beam);
  EXPECT_EQ(BeamOf(second), beam);
  EXPECT_TRUE(m_env.song->IsInList(beam));
  // Up: the right end is 36 + 8 = 44 and the left 2 lower. Down: the left end is 30 - 8 = 22 and
  // the right 2 higher.
  ExpectEnds(*beam, 42, 44, 22, 24);

  const auto third = Quaver(960, 32);
  ASSERT_TRUE(Beamed(second, third));
  EXPECT_EQ(BeamOf(third), beam);
  EXPECT_EQ(beam->GetNoteCount(), 3u);
  // Above, the middle note at 36 now decides: 36 + 8 = 44 halfway, so 43 and 45. Below, 30 - 8 and
  // 32 - 8 give the same ends as before.
  ExpectEnds(*beam, 43, 45, 22, 24);
}

TEST_F(BeamNotesOfASongTest, MergingTwoBeamsKeepsTheFirstAndRemovesTheSecond) {
  const std::vector<std::shared_ptr<Note>> notes{Quaver(0, 30), Quaver(480, 31), Quaver(960, 32), Quaver(1440, 33)};
  m_env.song->StartNewOperation("Beam", 1);
  ASSERT_TRUE(Beamed(notes[0], notes[1]));
  ASSERT_TRUE(Beamed(notes[2], notes[3]));
  const auto kept = BeamOf(notes[0]);
  const auto merged = BeamOf(notes[2]);
  ASSERT_NE(kept, merged);
  // Joining the inner neighbours, one from each beam, is what merges the two.
  ASSERT_TRUE(Beamed(notes[1], notes[2]));
  for (const auto& note : notes) {
    EXPECT_EQ(BeamOf(note), kept);
  }
  EXPECT_EQ(kept->GetNoteCount(), 4u);
  EXPECT_TRUE(merged->IsEmpty());
  EXPECT_FALSE(m_env.song->IsInList(merged));
  // The slope stays limited to 2 over four notes: 33 + 8 = 41 on the right, 39 on the left.
  ExpectEnds(*kept, 39, 41, 22, 24);

  // The three joins share one operation, so a single undo takes the notes back to having no beam.
  m_env.song->Undo();
  EXPECT_FALSE(notes[0]->GetBeam());
  EXPECT_FALSE(notes[3]->GetBeam());
}

TEST_F(BeamNotesOfASongTest, ABeamLeftWithOneNoteDissolves) {
  const auto first = Quaver(0, 30);
  auto second = Quaver(480, 34);
  m_env.song->StartNewOperation("Beam", 1);
  ASSERT_TRUE(Beamed(first, second));
  const auto beam = BeamOf(first);

  // A separate operation, so that the undo below brings back the beam instead of the state before
  // it was made.
  m_env.song->StartNewOperation("Delete", 1);
  m_env.song->DetachFromList(second, ShouldDelete::Delete);
  EXPECT_FALSE(first->GetBeam());
  EXPECT_FALSE(second->GetBeam());
  EXPECT_FALSE(m_env.song->IsInList(beam));

  m_env.song->Undo();
  EXPECT_EQ(BeamOf(first), beam);
  EXPECT_EQ(BeamOf(second), beam);
  EXPECT_TRUE(m_env.song->IsInList(beam));
  EXPECT_EQ(beam->GetNoteCount(), 2u);
}

}  // namespace
}  // namespace qv
