// The song's counts and pitch range over real notes: after-touch samples
// live inside the notes, and the range sounds each note in its key.

#include <gtest/gtest.h>

#include "qvcleancore/notes/aftertouch.h"
#include "qvcleancore/objects/midievents.h"
#include "tests/qvcleancore/notes/note_fixture.h"

namespace qv::test {
namespace {

class SongCountsTest : public NoteFixture {};

TEST_F(SongCountsTest, AfterTouchSamplesCountOneByOneAndArePlayable) {
  // Two notes with three samples each give the six after-touch objects expected below. The two
  // notes themselves bring the playable count to eight, so a note and its samples are counted
  // separately.
  const AfterTouchList samples{AfterTouch(0, 10), AfterTouch(16, 20), AfterTouch(32, 30)};
  for (const Tick tick : {0, 480}) {
    auto note = AddNote(tick, 35, 240);
    note->SetAfterTouch(samples);
  }
  const std::shared_ptr<IStave> stave = m_stave;
  EXPECT_EQ(m_env.song->CountObjectsOfType(ObjectType::AfterTouch, stave), 6u);
  EXPECT_EQ(m_env.song->CountPlayableObjects(stave), 8u);
  EXPECT_EQ(m_env.song->CountObjectsOfType(ObjectType::Note, std::shared_ptr<ITrack>(m_track)), 2u);
}

TEST_F(SongCountsTest, ATrackCountsItsNotesAfterTouchAndEventsButNoTie) {
  auto strings = m_env.AddTrack("Strings");
  auto silent = m_env.AddTrack("Silent");
  AddNote(0, 35, 240)->SetAfterTouch({AfterTouch(0, 10), AfterTouch(16, 20)});
  AddNote(480, 35, 240);
  m_env.song->AddToList(std::make_shared<Event>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, strings,
                                                m_stave, 0, 255, Event::kStatus, EventImpl::Data{64, 127}));
  TieNotes(AddNote(960, 35, 240), AddNote(1200, 35, 240));  // the tie is no playable object

  // Four notes and two samples make six. The event was filed on the other track and counts there,
  // and the tie adds nothing although it joins two notes of this track.
  EXPECT_EQ(m_env.song->CountPlayableObjects(std::shared_ptr<ITrack>(m_track)), 6u);
  EXPECT_EQ(m_env.song->CountPlayableObjects(std::shared_ptr<ITrack>(strings)), 1u);
  EXPECT_EQ(m_env.song->CountPlayableObjects(std::shared_ptr<ITrack>(silent)), 0u);
}

TEST_F(SongCountsTest, TheTrackPitchRangeSoundsEachNoteInItsKeyWithTheTracksOffset) {
  const std::shared_ptr<ITrack> track = m_track;
  // A track without notes has an empty range and not a pair of zeros, so a caller has to test the
  // optional before reading it.
  EXPECT_FALSE(m_env.song->GetTrackPitchRange(track).has_value());

  AddNote(0, 35, 240);    // middle C
  AddNote(240, 37, 240);  // E above
  AddNote(480, 34, 240);  // B below
  // The higher sound comes first. Stored pitches are steps of the scale: 35 sounds 60, 37 sounds
  // 64 and 34 sounds 59, so the pair is {64, 59}.
  EXPECT_EQ(m_env.song->GetTrackPitchRange(track), (std::pair<int, int>{64, 59}));

  // The offset counts in semitones and moves both ends alike, 64 to 76 and 59 to 71, though no
  // note was edited.
  m_track->SetPitchOffset(12);
  EXPECT_EQ(m_env.song->GetTrackPitchRange(track), (std::pair<int, int>{76, 71}));
  EXPECT_FALSE(m_env.song->GetTrackPitchRange(m_env.AddTrack("Empty")).has_value());
}

}  // namespace
}  // namespace qv::test
