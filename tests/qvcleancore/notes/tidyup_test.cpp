/*
 * Checks the two repairs TidyUp makes on a song's extras list: removing beams with fewer than two
 * note entries, and moving a beam with its notes to the stave and track of its first note. The
 * tests build notes and beams through the fixture, run a static repair on the live list, and read
 * the result from the beams, the notes and the song's membership. Some also check that a repair
 * stays out of the log and the undo records.
 */
#include "qvcleancore/notes/tidyup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/qvcleancore/notes/note_fixture.h"
#include "qvcleancore/undo/iundo.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

class TidyUpTest : public test::NoteFixture {
 protected:
  // A beam filed in the song with the given notes, linked both ways.
  std::shared_ptr<Beam> Beamed(const std::vector<std::shared_ptr<Note>>& notes) { return BeamNotes(notes); }
  ObjectList& Extras() { return m_env.song->GetExtrasList(); }
  bool InSong(const std::shared_ptr<IPersistable>& object) const { return m_env.song->IsInList(object); }
};

TEST_F(TidyUpTest, AListWithoutBeamsIsLeftAlone) {
  const auto a = AddNote(0, 30, 480);
  const auto b = AddNote(480, 30, 480);
  // The tie gives the notes a connector that is not a beam; the repairs must pass over it, so both
  // the list size and the log stay as they were.
  TieNotes(a, b);
  const std::size_t before = Extras().size();
  test::LogCapture log;
  EXPECT_EQ(TidyUp::RemoveEmptyBeamsMutable(Extras()), 0);
  TidyUp::AlignBeamsWithFirstNote(Extras());
  EXPECT_EQ(Extras().size(), before);
  EXPECT_EQ(log.Count(), 0u);
}

TEST_F(TidyUpTest, BeamsWithFewerThanTwoEntriesAreLoggedAndRemoved) {
  const auto kept1 = AddNote(0, 30, 480);
  const auto kept2 = AddNote(480, 32, 480);
  const auto kept = Beamed({kept1, kept2});
  const auto lone = AddNote(960, 34, 480);
  const auto single = Beamed({lone});
  const auto empty = Beamed({});
  StartOperation();
  // Counted after the setup, so a record added by the repair would show as a difference at the
  // end.
  const std::uint64_t undoRecords = m_env.undoManager.GetUndo()->GetUndoCount();
  test::LogCapture log;

  // The result is the number of beams removed: single and empty go, kept has two entries and
  // stays, which gives 2.
  EXPECT_EQ(TidyUp::RemoveEmptyBeamsMutable(Extras()), 2);

  EXPECT_TRUE(InSong(kept));
  EXPECT_FALSE(InSong(single));
  EXPECT_FALSE(InSong(empty));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "beam id " + std::to_string(single->GetId()) +
                                                   " attached to only one note pitch left 40 right 40 beat -1"));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "beam id " + std::to_string(empty->GetId()) +
                                                   " has no attachments pitch left 40 right 40 beat -1"));
  // The removed beam's note no longer points outside the song, and the
  // unlinking is no step of any undo.
  EXPECT_EQ(lone->GetBeam(), nullptr);
  EXPECT_EQ(kept1->GetBeam(), kept);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), undoRecords);
}

TEST_F(TidyUpTest, ANoteOnALockedTrackLetsGoOfItsRemovedBeamToo) {
  // A document may store its track read-only: the repair runs after that.
  const auto lone = AddNote(0, 34, 480);
  const auto single = Beamed({lone});
  // Locked after the beam is built, so that the repair alone meets the read-only track.
  m_track->SetEditable(false);
  EXPECT_EQ(TidyUp::RemoveEmptyBeamsMutable(Extras()), 1);
  EXPECT_FALSE(InSong(single));
  EXPECT_EQ(lone->GetBeam(), nullptr);
}

TEST_F(TidyUpTest, ABeamOfTwoEntriesIsKeptWhenOneNoteHasGone) {
  const auto living = AddNote(0, 30, 480);
  auto passing = MakeNote(480, 32, 480);
  const auto beam = Beamed({living, passing});
  // Releases the test's own pointer; the check below shows that the beam still counts an entry for
  // the departed note.
  passing.reset();
  ASSERT_EQ(beam->GetNoteCount(), 2u);

  // The repair goes by entries and not by living notes: two entries remain, so the result is 0.
  EXPECT_EQ(TidyUp::RemoveEmptyBeamsMutable(Extras()), 0);
  EXPECT_TRUE(InSong(beam));
}

TEST_F(TidyUpTest, ABeamAndAllItsNotesTakeTheStaveAndTrackOfItsFirstNote) {
  const auto lower = m_env.AddStave("Lower");
  const auto guitar = m_env.AddTrack("Guitar");
  const auto first = AddNote(0, 30, 480);
  const auto second = AddNote(480, 32, 480);
  const auto third = AddNote(960, 34, 480);
  const auto beam = Beamed({first, second, third});
  // The move is made on the first note alone; the beam and the other two notes are expected to
  // follow it.
  first->SetStave(lower);
  first->SetTrack(guitar);

  TidyUp::AlignBeamsWithFirstNote(Extras());

  EXPECT_EQ(beam->GetStave(), lower);
  EXPECT_EQ(beam->GetTrack(), guitar);
  for (const auto& note : {second, third}) {
    EXPECT_EQ(note->GetStave(), lower);
    EXPECT_EQ(note->GetTrack(), guitar);
  }
}

TEST_F(TidyUpTest, ABeamWithoutAStaveTakesTheOneItsNotesShare) {
  // As a document's beams are read: without stave or track of their own.
  const auto first = AddNote(0, 30, 480);
  const auto second = AddNote(480, 32, 480);
  auto beam = Beam::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, nullptr, nullptr, 40, 40, 1);
  m_env.song->AddToList(beam);
  Beam::AttachNote(first, beam);
  Beam::AttachNote(second, beam);

  // The combined call returns the number of removals. This beam has two entries, so the result is
  // 0 and what shows is the alignment.
  EXPECT_EQ(TidyUp::AlignBeamsAndRemoveEmpty(Extras()), 0);

  EXPECT_EQ(beam->GetStave(), m_stave);
  EXPECT_EQ(beam->GetTrack(), m_track);
  EXPECT_EQ(second->GetStave(), m_stave);
}

TEST_F(TidyUpTest, ABeamWhoseFirstNoteHasGoneIsNotMoved) {
  const auto lower = m_env.AddStave("Lower");
  auto gone = MakeNote(0, 30, 480);
  const auto second = AddNote(480, 32, 480);
  const auto beam = Beamed({gone, second});
  gone.reset();
  // Now second and the beam disagree. Without a first note to go by, the beam is not pulled to
  // lower, and second is not pulled back to m_stave.
  second->SetStave(lower);

  TidyUp::AlignBeamsWithFirstNote(Extras());

  EXPECT_EQ(beam->GetStave(), m_stave);
  EXPECT_EQ(second->GetStave(), lower);
}

}  // namespace
}  // namespace qv
