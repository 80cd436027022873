/*
 * Exercises Beam through small test notes: the order of its note list, attaching, removing and
 * transferring notes, clamped end heights, orientation, selection, undo, and the repair after
 * notes change stave or track. A note and its beam refer to each other, and some operations touch
 * one side of that pair only, so the tests look at both. Changes are read from a recording
 * subscriber, which is cleared before the step under test because building the beam publishes too.
 * Expected heights follow from an extension of 8 and a slope of at most 2.
 */
#include "qvcleancore/connectors/beam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "qvcleancore/connectors/large_clear.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/select_criteria.h"
#include "tests/qvcleancore/connectors/connector_fixture.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using test::TestTieable;

class BeamTest : public ::testing::Test, protected test::ConnectorFixture {
 protected:
  // Both ends start at 0, so a re-beam over the pitches used here shows up as a changed height.
  std::shared_ptr<Beam> AddBeam(int orientation = Beam::kOrientationUp) {
    auto beam =
        Beam::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, 0, 0, orientation);
    m_env.song->AddToList(beam);
    return beam;
  }
  // Links note and beam both ways. AttachNote does not re-beam, so the ends stay put until a test
  // causes it.
  std::shared_ptr<TestTieable> Beamed(const std::shared_ptr<Beam>& beam, Tick tick, NotePitch pitch,
                                      Tick duration = 240) {
    auto note = AddNote(tick, pitch, duration);
    Beam::AttachNote(note, beam);
    return note;
  }
  static std::vector<NotePitch> Pitches(const Beam& beam) {
    std::vector<NotePitch> pitches;
    for (const auto& entry : beam.GetNotes()) {
      const auto note = entry.lock();
      // The beam's entries are weak references; -1 marks one whose note has been destroyed.
      pitches.push_back(note ? note->GetPitch() : -1);
    }
    return pitches;
  }
  RecordingSubscriber::Action Change(const IPersistable* object) const { return {ActionType::Change, object}; }
};

TEST_F(BeamTest, ANewBeamHasNoPositionAndNoNotes) {
  // The end heights lie outside the 0 to 127 that the setters allow and the orientation is neither
  // Up nor Down, to show that Create takes them unchecked. The orientation's text is then empty.
  // With no notes, the checks for zero length and for a common stave both hold.
  const auto beam =
      Beam::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, 200, -4, 7);
  EXPECT_EQ(beam->GetTick(), -1);
  EXPECT_EQ(beam->GetPitch(), -1);
  EXPECT_EQ(beam->hashValue(), 99u);
  EXPECT_EQ(beam->GetOrientation(), 7);
  EXPECT_EQ(beam->GetLeftPitch(), 200) << "stored as given";
  EXPECT_EQ(beam->GetRightPitch(), -4);
  const PropertyMap properties = beam->GetProperties();
  EXPECT_EQ(properties.size(), 22u);
  EXPECT_EQ(properties.at("notes"), "");
  EXPECT_EQ(properties.at("orientation"), "");
  EXPECT_EQ(properties.at("objectType"), "Beam");
  EXPECT_EQ(beam->GetClassId(), 262);
  EXPECT_EQ(beam->GetListType(), ListType::ExtrasList);
  EXPECT_EQ(beam->GetDisplayObjectType(), DisplayObjectType::Beam);
  EXPECT_TRUE(beam->IsZeroLength());
  EXPECT_TRUE(beam->CheckAllNotesOnSameStave());
  EXPECT_FALSE(beam->CanBeam() || beam->CanTie() || beam->IsGroupSelection());
}

TEST_F(BeamTest, NotesAreKeptInTickThenPitchOrder) {
  const auto beam = AddBeam();
  Beamed(beam, 480, 30);
  Beamed(beam, 0, 34);
  Beamed(beam, 0, 30);
  // Called directly, AddNote also sorts: tick 240 goes between the chord at 0 and the note at 480.
  beam->AddNote(AddNote(240, 20));
  EXPECT_EQ(Pitches(*beam), (std::vector<NotePitch>{30, 34, 20, 30}));
  EXPECT_EQ(beam->GetFirstNote()->GetTick(), 0);

  // A note that sorts after the last entry still goes to its place when an
  // entry moved since (the list is no longer in order).
  const auto moved = Beamed(beam, 720, 40);
  // The qualified call goes straight to the base class and past any override, so the beam is not
  // told. The entry at tick 120 is now last, behind 240 and 480. The next note, at 1200, sorts
  // after it, yet merely appending would leave pitch 40 out of place; the expected list has it
  // back between 34 and 20.
  moved->MusicObjectBase::SetTick(120);
  Beamed(beam, 1200, 50);
  EXPECT_EQ(Pitches(*beam), (std::vector<NotePitch>{30, 34, 40, 20, 30, 50}));
}

TEST_F(BeamTest, AttachingLinksTheNoteAndAnnouncesItOnlyOnce) {
  const auto beam = AddBeam();
  const auto note = AddNote(0, 30);
  m_recorder.Clear();
  Beam::AttachNote(note, beam);
  EXPECT_EQ(note->GetBeam(), beam);
  EXPECT_EQ(beam->GetNoteCount(), 1u);
  EXPECT_EQ(ChangesOf(note.get()), 2u) << "the link setter's and the attach's own";
  EXPECT_EQ(ChangesOf(beam.get()), 0u) << "no re-beaming";

  m_recorder.Clear();
  // Attaching again to the same beam adds no second entry, and a null beam is ignored: it does not
  // detach the note.
  Beam::AttachNote(note, beam);
  Beam::AttachNote(note, nullptr);
  EXPECT_EQ(m_recorder.Count(), 0u);
  EXPECT_EQ(beam->GetNoteCount(), 1u);
}

TEST_F(BeamTest, TheNotesTextShowsZeroForANoteDeletedElsewhere) {
  const auto beam = AddBeam();
  const auto first = Beamed(beam, 0, 30);
  auto second = Beamed(beam, 240, 31);
  const auto third = Beamed(beam, 480, 32);
  // Read before the note is destroyed, for the comparison just below.
  const std::string secondId = std::to_string(second->GetId());
  EXPECT_EQ(beam->GetProperties().at("notes"),
            std::to_string(first->GetId()) + "," + secondId + "," + std::to_string(third->GetId()));
  Destroy(second);
  EXPECT_EQ(beam->GetProperties().at("notes"), std::to_string(first->GetId()) + ",0," + std::to_string(third->GetId()));
  EXPECT_EQ(beam->GetNoteCount(), 3u) << "an entry whose note has gone stays";
  // The remaining notes stand at ticks 0 and 480, so the beam still has a length.
  EXPECT_FALSE(beam->IsZeroLength());
}

TEST_F(BeamTest, RemovingTheLastNotePublishesTheEmptyBeamWithoutRebeaming) {
  const auto beam = AddBeam();
  const auto note = Beamed(beam, 0, 30);
  // Two heights that a re-beam would not give, so their survival shows that none took place.
  beam->SetLeftPitch(50);
  beam->SetRightPitch(60);
  m_recorder.Clear();
  beam->RemoveNote(note);
  EXPECT_TRUE(beam->IsEmpty());
  EXPECT_EQ(beam->GetLeftPitch(), 50);
  EXPECT_EQ(beam->GetRightPitch(), 60);
  EXPECT_EQ(m_recorder.Actions(), (std::vector<RecordingSubscriber::Action>{Change(beam.get())}));
  EXPECT_EQ(note->GetBeam(), beam) << "the caller clears the note's own link";
}

TEST_F(BeamTest, RemovingANoteRebeamsTheRest) {
  const auto beam = AddBeam();
  Beamed(beam, 0, 30);
  const auto middle = Beamed(beam, 120, 36);
  Beamed(beam, 240, 32);
  beam->AutoBeam();
  // The note at 36 puts the line at 44 halfway. Once it is gone, 32 decides: 32 + 8 = 40 on the
  // right, 38 on the left.
  EXPECT_EQ(beam->GetLeftPitch(), 43);
  beam->RemoveNote(middle);
  EXPECT_EQ(beam->GetLeftPitch(), 38);
  EXPECT_EQ(beam->GetRightPitch(), 40);
}

TEST_F(BeamTest, RemovingANoteWhileTheWholeBeamIsSelectedOnlyDropsTheEntry) {
  const auto beam = AddBeam();
  const auto first = Beamed(beam, 0, 30);
  const auto second = Beamed(beam, 240, 34);
  const auto third = Beamed(beam, 480, 38);
  ISelectList& selection = *m_env.song->GetSelectList();
  selection.AddObject(first);
  selection.AddObject(second);
  selection.AddObject(third);
  // Both conditions are needed for the short path: the edit mode is Selected and all the beam's
  // notes are in the selection. RemoveNote then drops the entry without a re-beam or a notice.
  m_context.editMode = EditMode::Selected;
  m_recorder.Clear();
  beam->RemoveNote(third);
  EXPECT_EQ(beam->GetNoteCount(), 2u);
  EXPECT_EQ(ChangesOf(beam.get()), 0u);
  EXPECT_EQ(beam->GetLeftPitch(), 0) << "not re-beamed";

  // The notes are still selected, so the edit mode alone brings back the normal path. The one note
  // left, at 30, gives 30 + 8 - 1 = 37 for both ends.
  m_context.editMode = EditMode::Current;
  beam->RemoveNote(second);
  EXPECT_EQ(ChangesOf(beam.get()), 3u) << "both ends of the re-beam, then the notice";
  EXPECT_EQ(beam->GetLeftPitch(), 37) << "one note is a flat beam";
}

TEST_F(BeamTest, EndHeightsAreClampedAndOnlyAChangeIsRecorded) {
  const auto beam = AddBeam();
  m_env.song->StartNewOperation("Drag beam", 1);
  const auto before = UndoRecords();
  EXPECT_TRUE(beam->SetLeftPitch(200));
  EXPECT_EQ(beam->GetLeftPitch(), 127);
  EXPECT_EQ(UndoRecords(), before + 1);
  m_env.song->StartNewOperation("Drag again", 1);
  // Counted after the new operation is opened, so that only a record taken by the setter could
  // change it.
  const auto second = UndoRecords();
  m_recorder.Clear();
  EXPECT_FALSE(beam->SetLeftPitch(127));
  EXPECT_EQ(UndoRecords(), second);
  EXPECT_EQ(m_recorder.Count(), 0u);
  // The right end starts at 0. Without this step -5 would clamp to the value already there, and
  // the setter would report no change.
  beam->SetRightPitch(10);
  EXPECT_TRUE(beam->SetRightPitch(-5));
  EXPECT_EQ(beam->GetRightPitch(), 0);
  EXPECT_EQ(beam->GetProperties().at("rightPitch"), "0");

  m_track->SetEditable(false);
  // On a locked track the setter refuses and returns false, leaving the height alone.
  EXPECT_FALSE(beam->SetRightPitch(50));
  EXPECT_EQ(beam->GetRightPitch(), 0);
}

TEST_F(BeamTest, ANewOrientationRebeamsReorientsNotesAndTellsTheirConnectors) {
  const auto beam = AddBeam(Beam::kOrientationUp);
  const auto first = Beamed(beam, 0, 30);
  const auto second = Beamed(beam, 240, 34);
  first->SetClassId(299);  // stands for a Note; the other is not one
  first->SetOrientation(1);
  second->SetOrientation(1);
  const auto tie = Tie::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, first,
                               AddNote(480, 30), 1, 2, 2, 4);
  first->SetTieRight(tie);
  // Puts the ends at 40 and 42, so that turning the beam to 22 and 24 changes both and publishes a
  // notice for each.
  beam->AutoBeam();

  m_recorder.Clear();
  // The orientation it already has: nothing is re-beamed or published.
  beam->SetOrientation(Beam::kOrientationUp);
  EXPECT_EQ(m_recorder.Count(), 0u);

  beam->SetOrientation(Beam::kOrientationDown);
  EXPECT_EQ(beam->GetLeftPitch(), 22);
  EXPECT_EQ(beam->GetRightPitch(), 24);
  EXPECT_EQ(first->GetOrientation(), 0);
  EXPECT_EQ(second->GetOrientation(), 1) << "not a note: left as it was";
  const auto actions = m_recorder.Actions();
  // The order matters to a subscriber: the ends move first, then the note turns, then the beam
  // announces itself, and the connectors that hang on the note come last.
  ASSERT_EQ(actions.size(), 5u);
  EXPECT_EQ(actions[0], Change(beam.get()));  // left end
  EXPECT_EQ(actions[1], Change(beam.get()));  // right end
  EXPECT_EQ(actions[2], Change(first.get()));
  EXPECT_EQ(actions[3], Change(beam.get()));
  EXPECT_EQ(actions[4], Change(tie.get())) << "the note's other connectors, not the beam";
  EXPECT_EQ(beam->GetProperties().at("orientation"), "Down");
}

TEST_F(BeamTest, ResortingANoteAfterItsTickChangedRebeams) {
  const auto beam = AddBeam();
  const auto moving = Beamed(beam, 0, 30);
  Beamed(beam, 240, 34);
  // The tick has to change before ResortNote, which files the note by its current position. The
  // pair now runs 34 at 240, 30 at 480, so it falls: 34 + 8 = 42 on the left, 40 on the right.
  moving->SetTick(480);
  beam->ResortNote(moving);
  EXPECT_EQ(Pitches(*beam), (std::vector<NotePitch>{34, 30}));
  EXPECT_EQ(beam->GetNoteCount(), 2u);
  EXPECT_EQ(beam->GetLeftPitch(), 42);
  EXPECT_EQ(beam->GetRightPitch(), 40);
}

TEST_F(BeamTest, TransferringNotesMovesThemToTheTargetAndEmptiesTheSource) {
  const auto source = AddBeam();
  const auto target = AddBeam();
  const auto a = Beamed(source, 240, 34);
  const auto b = Beamed(target, 0, 30);
  m_recorder.Clear();
  // The moved note is sorted into the target, its link is switched over and the target is
  // re-beamed. The source loses its entries without announcing it.
  source->TransferNotesTo(target);
  EXPECT_TRUE(source->IsEmpty());
  EXPECT_EQ(a->GetBeam(), target);
  EXPECT_EQ(Pitches(*target), (std::vector<NotePitch>{30, 34}));
  EXPECT_EQ(target->GetLeftPitch(), 40);
  EXPECT_EQ(target->GetRightPitch(), 42);
  EXPECT_EQ(ChangesOf(source.get()), 0u);
  (void)b;

  // Passing the beam itself or null counts as having no target.
  target->TransferNotesTo(target);
  target->TransferNotesTo(nullptr);
  EXPECT_EQ(target->GetNoteCount(), 2u) << "no target: nothing moves";
}

TEST_F(BeamTest, RemovingTheBeamFromTheSongClearsItsNotesLinks) {
  const auto beam = AddBeam();
  const auto first = Beamed(beam, 0, 30);
  const auto second = Beamed(beam, 240, 34);
  m_env.song->StartNewOperation("Delete beam", 1);
  m_recorder.Clear();
  // A free function sets this flag, so it belongs to no object of the fixture and must be switched
  // off by hand once the beam is out.
  SetLargeClearInProgress(true);
  m_env.song->DetachFromList(beam, ShouldDelete::Delete);
  SetLargeClearInProgress(false);
  EXPECT_FALSE(first->GetBeam());
  EXPECT_FALSE(second->GetBeam());
  EXPECT_EQ(beam->GetNoteCount(), 2u) << "the list itself stays";
  EXPECT_EQ(ChangesOf(first.get()), 1u) << "only the link setter's notice during a large clear";

  // The beam kept its entries while it was out of the song, and undo sets the notes' links to it
  // again.
  m_env.song->Undo();
  EXPECT_EQ(first->GetBeam(), beam);
  EXPECT_TRUE(m_env.song->IsInList(beam));

  // Clears only the note's side. It is static and takes no beam, so no entry is removed here.
  Beam::RemoveNoteLink(first);
  EXPECT_FALSE(first->GetBeam());
}

TEST_F(BeamTest, UndoRestoresTheNoteListAndTheEnds) {
  const auto beam = AddBeam();
  Beamed(beam, 0, 30);
  Beamed(beam, 240, 34);
  beam->AutoBeam();
  // Attaching and re-beaming fall into one operation, so a single undo takes back both the third
  // entry and the new heights, and redo brings the entry back.
  m_env.song->StartNewOperation("Add note", 1);
  const auto third = AddNote(480, 40);
  Beam::AttachNote(third, beam);
  beam->AutoBeam();
  EXPECT_EQ(beam->GetNoteCount(), 3u);
  m_env.song->Undo();
  EXPECT_EQ(beam->GetNoteCount(), 2u);
  EXPECT_EQ(beam->GetLeftPitch(), 40);
  EXPECT_EQ(beam->GetRightPitch(), 42);
  m_env.song->Redo();
  EXPECT_EQ(beam->GetNoteCount(), 3u);
}

TEST_F(BeamTest, RestoringFromACopyOnAnotherTrackRefilesTheBeam) {
  const auto beam = AddBeam();
  const auto note = Beamed(beam, 0, 30);
  // Taken while the beam is still on the first track, so restoring it has to change tracks.
  const std::shared_ptr<IUndoable> copy = beam->Clone();
  beam->SetTrack(m_env.AddTrack("Bass"));
  EXPECT_EQ(note->GetTrack(), beam->GetTrack()) << "the notes move with the beam";
  m_recorder.Clear();
  beam->RestoreUndoData(copy);
  EXPECT_EQ(beam->GetTrack(), m_track);
  const auto actions = m_recorder.Actions();
  // A change of track takes the beam out of the song's list and files it again: Remove comes
  // first, Add last, and at least one notice lies between them.
  ASSERT_GE(actions.size(), 3u);
  EXPECT_EQ(actions.front(), (RecordingSubscriber::Action{ActionType::Remove, beam.get()}));
  EXPECT_EQ(actions.back(), (RecordingSubscriber::Action{ActionType::Add, beam.get()}));
  EXPECT_EQ(note->GetBeam(), beam) << "undo recording was off: the notes keep their link";
  // Copying from an object that is not a Beam throws instead of copying the part they share.
  EXPECT_THROW(beam->CopyFrom(static_cast<const IPersistable&>(*note)), std::bad_cast);
}

TEST_F(BeamTest, RepairAfterSplitKeepsTheNotesOfTheFirstNotesStaveAndTrack) {
  // Where each of the beam's notes (pitches 30, 31, ...) ended up: 0 the
  // fixture's stave (track), 1 a second one.
  struct Case {
    const char* name;
    std::vector<int> staves;
    std::vector<int> tracks;
    int result;
    std::vector<NotePitch> kept;
    int beamStave;
    int beamTrack;
  };
  // The first note sets the stave and track, and notes elsewhere are dropped. With tracks 0, 1, 0,
  // 1 the notes 30 and 32 stay, and kRepairSetTrack is reported although the beam's track is the
  // same as before. A single note left adds a too-few flag, but that note keeps its link. In the
  // row with a stave and a track apart, 32 goes for its stave and 31 for its track, leaving 30;
  // the beam ends on the second stave without kRepairMovedToStave.
  const Case cases[] = {
      {"the last two on another stave", {0, 0, 1, 1}, {0, 0, 0, 0}, 0, {30, 31}, 0, 0},
      {"two of three on another stave", {0, 1, 1}, {0, 0, 0}, Beam::kRepairTooFewOnStave, {30}, 0, 0},
      {"all on another stave", {1, 1, 1}, {0, 0, 0}, Beam::kRepairMovedToStave, {30, 31, 32}, 1, 0},
      {"two tracks, two notes each", {0, 0, 0, 0}, {0, 1, 0, 1}, Beam::kRepairSetTrack, {30, 32}, 0, 0},
      {"two tracks, one note left",
       {0, 0, 0},
       {0, 1, 1},
       Beam::kRepairSetTrack | Beam::kRepairTooFewOnTrack,
       {30},
       0,
       0},
      {"all on another track", {0, 0}, {1, 1}, Beam::kRepairSetTrack, {30, 31}, 0, 1},
      {"a stave and a track apart",
       {1, 1, 0},
       {1, 0, 1},
       Beam::kRepairTooFewOnTrack | Beam::kRepairSetTrack,
       {30},
       1,
       1},
      {"nothing moved", {0, 0}, {0, 0}, 0, {30, 31}, 0, 0},
  };
  const auto otherStave = m_env.AddStave("Lower");
  const auto otherTrack = m_env.AddTrack("Bass");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto beam = AddBeam();
    std::vector<std::shared_ptr<TestTieable>> notes;
    for (std::size_t i = 0; i < c.staves.size(); ++i) {
      notes.push_back(Beamed(beam, static_cast<Tick>(240 * i), static_cast<NotePitch>(30 + i)));
    }
    // Dumped once the beam is complete and before the operation opens, so the undo at the end must
    // lead back to exactly this text.
    const auto before = test::DumpSong(*m_env.song);
    m_env.song->StartNewOperation("Move", 1);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (c.staves[i] == 1) {
        // Only the notes move here. The beam still has its old stave and track until the repair
        // below.
        notes[i]->SetStave(otherStave);
      }
      if (c.tracks[i] == 1) {
        notes[i]->SetTrack(otherTrack);
      }
    }

    EXPECT_EQ(beam->RepairAfterSplit(), c.result);

    EXPECT_EQ(Pitches(*beam), c.kept);
    for (const auto& note : notes) {
      // Pitches run from 30 without repeats within a case, so a pitch identifies its note.
      const bool kept = std::find(c.kept.begin(), c.kept.end(), note->GetPitch()) != c.kept.end();
      const bool disconnected = (c.result & Beam::kRepairNoNoteLeft) != 0;
      // A dropped note must lose its link as well as its entry, or it would go on pointing at a
      // beam that no longer lists it.
      EXPECT_EQ(note->GetBeam() == beam, kept && !disconnected) << note->GetPitch();
    }
    EXPECT_EQ(beam->GetStave(), c.beamStave == 0 ? m_stave : otherStave);
    EXPECT_EQ(beam->GetTrack(), c.beamTrack == 0 ? m_track : otherTrack);
    m_env.song->Undo();
    EXPECT_EQ(test::DumpSong(*m_env.song), before);
    // Clears the case's notes and beam away, since all the cases share one song.
    for (auto& note : notes) {
      Destroy(note);
    }
    m_env.song->DetachFromList(beam, ShouldDelete::Delete);
  }
}

TEST_F(BeamTest, RepairAfterSplitPassesOverNotesThatHaveGoneAndDisconnectsABeamWithNoneLeft) {
  const auto otherStave = m_env.AddStave("Lower");
  const auto beam = AddBeam();
  auto gone = Beamed(beam, 0, 30);
  const auto second = Beamed(beam, 240, 31);
  const auto third = Beamed(beam, 480, 32);
  // The first entry is now dead, so the repair has to take its stave from the second note. The
  // dead entry stays in the list and shows as -1.
  Destroy(gone);
  second->SetStave(otherStave);
  third->SetStave(otherStave);
  EXPECT_EQ(beam->RepairAfterSplit(), Beam::kRepairMovedToStave);
  EXPECT_EQ(Pitches(*beam), (std::vector<NotePitch>{-1, 31, 32}));
  EXPECT_EQ(beam->GetStave(), otherStave);
  EXPECT_EQ(second->GetBeam(), beam);

  const auto empty = AddBeam();
  auto a = Beamed(empty, 0, 30);
  auto b = Beamed(empty, 240, 31);
  Destroy(a);
  Destroy(b);
  // With no living note there is no stave or track to go by, and the result says so.
  EXPECT_EQ(empty->RepairAfterSplit(), Beam::kRepairNoNoteLeft);
}

TEST_F(BeamTest, SelectionFollowsTheNotes) {
  const auto beam = AddBeam();
  const auto first = Beamed(beam, 0, 30);
  const auto second = Beamed(beam, 240, 34);
  ISelectList& selection = *m_env.song->GetSelectList();
  EXPECT_TRUE(AddBeam()->CheckIfAllNotesSelected()) << "an empty beam";
  EXPECT_FALSE(beam->CheckIfAllNotesSelected());
  // With none of its notes selected, the beam does not select itself.
  beam->SelectSpecial(SelectCriteria{});
  EXPECT_TRUE(selection.empty());

  selection.AddObject(second);
  // One selected note out of two is enough for the beam to join the selection.
  beam->SelectSpecial(SelectCriteria{});
  EXPECT_TRUE(selection.Contains(static_cast<const ISelectable*>(beam.get())));
  beam->SelectAttachedNotes();
  // The second note and the beam were in already; only the first is added, which makes three.
  EXPECT_EQ(selection.size(), 3u);
  EXPECT_TRUE(beam->CheckIfAllNotesSelected());
  beam->DeSelectAttachedNotes();
  EXPECT_EQ(selection.size(), 1u) << "the beam stays selected";
  (void)first;
}

TEST_F(BeamTest, QueriesOverTheNotes) {
  const auto beam = AddBeam();
  const auto chordLow = Beamed(beam, 0, 30);
  const auto chordHigh = Beamed(beam, 0, 34);
  EXPECT_TRUE(beam->IsZeroLength()) << "one chord";
  // FindNote yields nothing for plain notes; after the tie is set it returns the note that has it.
  EXPECT_FALSE(beam->FindNote());
  const auto tie = Tie::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, chordHigh,
                               nullptr, 1, 2, 2, 4);
  chordHigh->SetTieRight(tie);
  EXPECT_EQ(beam->FindNote(), chordHigh);

  TestTieable::Shape shape;
  shape.tick = 240;
  shape.pitch = 32;
  shape.stave = m_env.AddStave("Lower");
  const auto elsewhere = AddNote(shape);
  Beam::AttachNote(elsewhere, beam);
  // The new note differs from the chord in tick and stave but not in track, so two of the answers
  // turn round and the track check still holds.
  EXPECT_FALSE(beam->IsZeroLength());
  EXPECT_FALSE(beam->CheckAllNotesOnSameStave());
  EXPECT_TRUE(beam->CheckAllNotesOnSameTrack());
  EXPECT_EQ(beam->GetFirstNote(), chordLow);
}

TEST_F(BeamTest, SelectionOperationsLogWhenTheSongHasGone) {
  const auto beam = Beam::Create(&m_context, std::shared_ptr<ISong>(), &m_env.notifier, &m_env.undoManager, m_track,
                                 m_stave, 0, 0, 1);
  test::LogCapture log;
  // An empty beam would normally answer true, so the false here comes from the song that cannot be
  // locked.
  EXPECT_FALSE(beam->CheckIfAllNotesSelected());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
  // The inner call files a note in the fixture's own song; the outer one needs the beam's song,
  // fails to lock it and logs a different message.
  beam->AddNote(AddNote(0, 30));
  EXPECT_TRUE(log.Contains(spdlog::level::err, "unable to lock song."));
}

}  // namespace
}  // namespace qv
