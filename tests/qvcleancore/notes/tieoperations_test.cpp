/*
 * Exercises the joins TieOperations makes between two notes: ties, slurs, tuplet brackets and
 * beams. A join puts its doubts to a handler as warnings; some refuse whatever the answer is,
 * others go by it, so the tests look at both the warnings heard and the result. A successful join
 * is followed into the notes' links, the beam's note count and the song's list, while a playing
 * player or a locked track must refuse without a question and leave these as they were. The last
 * test takes a chain of ties through deletion and undo.
 */
#include "qvcleancore/notes/tieoperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/triplet.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

using NotePtr = std::shared_ptr<Note>;

// Pairs the result of a join with the warnings its handler was given, in the order they came. It
// is a template because ties and beams warn with different types.
template <typename Warning>
struct Outcome {
  bool created = false;
  std::vector<Warning> heard;
};

class TieOperationsTest : public test::NoteFixture {
 protected:
  // Quaver length at the fixture's crotchet of 960 ticks.
  static constexpr Tick kQuaver = 480;

  // Runs AddTie with a handler that records the warnings and gives the same answer to all of them.
  // The handler refers to the local outcome, so it is valid only for the length of the call.
  Outcome<TieWarning> TryTie(const NotePtr& first, const NotePtr& second, bool answer) {
    Outcome<TieWarning> outcome;
    outcome.created = TieOperations::AddTie(first, second, [&](const TieWarning& warning) {
      outcome.heard.push_back(warning);
      return answer;
    });
    return outcome;
  }
  // Works as TryTie does, but the handler says yes to whatever it is asked. A beam that is still
  // refused was therefore refused by the operation and not by the answer.
  Outcome<BeamWarning> TryBeam(const NotePtr& first, const NotePtr& second, bool autoBeam = true) {
    Outcome<BeamWarning> outcome;
    outcome.created = TieOperations::AddBeam(first, second, autoBeam, [&](const BeamWarning& warning) {
      outcome.heard.push_back(warning);
      return true;
    });
    return outcome;
  }
  // A handler that must not be asked: the operation refuses silently.
  static TieOperations::TieHandler Unheard(const char* why) {
    return [why](const TieWarning&) -> bool {
      // Marks the test as failed without ending it, so the handler still returns an answer and the
      // operation runs on.
      ADD_FAILURE() << why;
      return true;
    };
  }
  // The result is null when the note has no beam as well as when its link is to some other type.
  std::shared_ptr<Beam> BeamOf(const NotePtr& note) { return std::dynamic_pointer_cast<Beam>(note->GetBeam()); }
  std::shared_ptr<TieImpl> Connector(const ITieable::Link& link) { return std::dynamic_pointer_cast<TieImpl>(link); }
  bool InSong(const std::shared_ptr<IPersistable>& object) const { return m_env.song->IsInList(object); }
};

using Ties = std::vector<TieWarning>;
using Beams = std::vector<BeamWarning>;

TEST_F(TieOperationsTest, WarningsThatStopRefuseTheTieWhateverTheHandlerAnswers) {
  const auto earlier = AddNote(0, 30, kQuaver);
  const auto later = AddNote(kQuaver, 30, kQuaver);
  const auto elsewhere = AddNote(2 * kQuaver, 30, kQuaver);

  const auto endsAlready = AddNote(0, 30, kQuaver);
  TieNotes(endsAlready, elsewhere);
  // These notes are adjacent and equal in pitch, so the tie that already ends at elsewhere is the
  // one thing left to object to.
  EXPECT_EQ(TryTie(later, elsewhere, true).heard, Ties{TieWarning::LaterAlreadyEnds});

  const auto startsAlready = AddNote(3 * kQuaver, 30, kQuaver);
  TieNotes(later, startsAlready);
  // The target starts at 1920, although later stops at 960. Only the occupied right side is
  // reported, so a warning that stops the tie is not followed by the question about adjacency.
  EXPECT_EQ(TryTie(later, AddNote(4 * kQuaver, 30, kQuaver), true).heard, Ties{TieWarning::EarlierAlreadyStarts});

  const auto otherTrack = AddNote(kQuaver, 30, kQuaver);
  // Tick, pitch and stave would suit a tie from earlier; the track alone is different.
  otherTrack->SetTrack(m_env.AddTrack("Guitar"));
  EXPECT_EQ(TryTie(earlier, otherTrack, true).heard, Ties{TieWarning::DifferentTracks});

  const auto otherStave = AddNote(kQuaver, 30, kQuaver);
  otherStave->SetStave(m_env.AddStave("Lower"));
  EXPECT_EQ(TryTie(earlier, otherStave, true).heard, Ties{TieWarning::DifferentStaves});

  // A note tied to itself does not start where it stops either (0 against 480), yet SameObject is
  // the single warning.
  EXPECT_EQ(TryTie(earlier, earlier, true).heard, Ties{TieWarning::SameObject});

  EXPECT_FALSE(earlier->GetTieRight());
  // By now later starts one tie and elsewhere ends another, so both ends are taken and a yes does
  // not help.
  EXPECT_FALSE(TryTie(later, elsewhere, true).created);
}

TEST_F(TieOperationsTest, WarningsThatAskLetTheHandlerDecide) {
  const auto first = AddNote(0, 30, kQuaver);
  const auto higher = AddNote(kQuaver, 31, kQuaver);
  EXPECT_EQ(TryTie(first, higher, false).heard, Ties{TieWarning::PitchesDiffer});
  EXPECT_FALSE(first->GetTieRight());
  // The refused attempt left no link behind, so the same pair can be tried again without meeting
  // EarlierAlreadyStarts.
  const auto asked = TryTie(first, higher, true);
  EXPECT_TRUE(asked.created);
  EXPECT_EQ(Connector(first->GetTieRight())->GetTieTo(), higher);

  // Equal stave positions with other accidentals ask 5, never 4 as well.
  const auto sharp = AddNote(0, 30, kQuaver);
  const auto natural = AddNote(kQuaver, 30, kQuaver);
  sharp->SetPitchAndAccidental(30, Accidental::Sharp);
  natural->SetPitchAndAccidental(30, Accidental::Natural);
  EXPECT_EQ(TryTie(sharp, natural, false).heard, Ties{TieWarning::AccidentalsDiffer});
}

TEST_F(TieOperationsTest, ATieAsksWhenTheLaterNoteDoesNotStartWhereTheEarlierStopsSounding) {
  const Tick dottedCrotchet = 1440;
  const auto first = AddNote(0, 30, dottedCrotchet);
  // The first note sounds from 0 to 1440. A start at 1920 leaves a gap of 480 ticks, so the
  // handler is asked and its no prevents the tie.
  EXPECT_EQ(TryTie(first, AddNote(1920, 30, kQuaver), false).heard, Ties{TieWarning::NotAdjacent});

  const auto adjacent = AddNote(dottedCrotchet, 30, kQuaver);
  // A start at exactly 1440 leaves no gap. The handler would answer no, so a tie that is created
  // shows that it was not consulted.
  const auto outcome = TryTie(first, adjacent, false);
  EXPECT_TRUE(outcome.created);
  EXPECT_TRUE(outcome.heard.empty());
  const auto tie = Connector(first->GetTieRight());
  ASSERT_TRUE(tie);
  // Both notes hold the same connector: it is the right link of the earlier note and the left link
  // of the later one.
  EXPECT_EQ(adjacent->GetTieLeft(), first->GetTieRight());
  EXPECT_TRUE(InSong(tie));
  // Bowed away from the stem (the notes' stems point up), gaps 2, curve 4.
  EXPECT_EQ(tie->GetOrientation(), 0);
  EXPECT_EQ(tie->GetStartGap(), 2);
  EXPECT_EQ(tie->GetEndGap(), 2);
  EXPECT_EQ(tie->GetMidOffset(), 4);
}

TEST_F(TieOperationsTest, SlursJoinAnyPitchAndDistanceWithoutAsking) {
  const auto first = AddNote(0, 30, kQuaver);
  // Pitch 40 against 30, and a start at 4000 against a stop at 480, are two reasons for a tie to
  // ask.
  const auto second = AddNote(4000, 40, kQuaver);
  const auto outcome = TryTie(first, second, false);  // a tie would ask here
  ASSERT_FALSE(outcome.created);

  std::vector<TieWarning> heard;
  // This handler would refuse too, so the slur can succeed only if no question is put.
  EXPECT_TRUE(TieOperations::AddSlur(first, second, [&](const TieWarning& w) {
    heard.push_back(w);
    return false;
  }));
  EXPECT_TRUE(heard.empty());
  const auto slur = std::dynamic_pointer_cast<Slur>(first->GetSlurRight());
  ASSERT_TRUE(slur);
  EXPECT_EQ(second->GetSlurLeft(), slur);
  // A slur starts out with a wider gap and a larger middle offset than the 2 and 4 of a tie.
  EXPECT_EQ(slur->GetStartGap(), 15);
  EXPECT_EQ(slur->GetMidOffset(), 20);
  EXPECT_TRUE(InSong(slur));
  // Slurs have links of their own, so a note with a slur is still free to start a tie.
  EXPECT_FALSE(first->GetTieRight());
}

TEST_F(TieOperationsTest, TupletBracketsAreMadeOrLinkedAsGiven) {
  const auto first = AddNote(0, 30, 320);
  const auto second = AddNote(640, 30, 320);
  // This overload builds the bracket itself. The checks below show what 5 and false lead to: the
  // number 5 on a hidden bracket.
  ASSERT_TRUE(TieOperations::AddTuplet(first, second, 5, false, [](const TieWarning&) { return true; }));
  const auto bracket = std::dynamic_pointer_cast<Triplet>(first->GetTripletRight());
  ASSERT_TRUE(bracket);
  EXPECT_EQ(second->GetTripletLeft(), bracket);
  EXPECT_EQ(bracket->GetNumberToShow(), 5);
  EXPECT_TRUE(bracket->IsHidden());
  EXPECT_EQ(bracket->GetOrientation(), static_cast<int>(Orientation::Up));
  EXPECT_EQ(first->GetTripletFlag(), 1);
  EXPECT_TRUE(InSong(bracket));

  const auto third = AddNote(1000, 30, 320);
  const auto fourth = AddNote(1400, 30, 320);
  // This bracket exists beforehand. The overload that takes it must link this very object to both
  // notes instead of making another.
  const auto existing = Triplet::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                        m_stave, third, fourth, ObjectAttributes{}, 1, 15, 15, 20, 3);
  ASSERT_TRUE(TieOperations::AddTuplet(third, fourth, existing, [](const TieWarning&) { return true; }));
  EXPECT_EQ(third->GetTripletRight(), existing);
  EXPECT_EQ(fourth->GetTripletLeft(), existing);
  EXPECT_TRUE(InSong(existing));
}

TEST_F(TieOperationsTest, NothingHappensWhileThePlayerPlays) {
  // The pitches 30 and 31 would make a tie ask PitchesDiffer, so the silence of the handler shows
  // that the player's status is looked at before the warnings.
  m_context.playerStatus = PlayerStatus::Playing;
  const auto first = AddNote(0, 30, kQuaver);
  const auto second = AddNote(kQuaver, 31, kQuaver);
  const TieOperations::TieHandler unheard = Unheard("no warning while playing");
  EXPECT_FALSE(TieOperations::AddTie(first, second, unheard));
  EXPECT_FALSE(TieOperations::AddSlur(first, second, unheard));
  EXPECT_FALSE(TieOperations::AddTuplet(first, second, 3, true, unheard));
  EXPECT_TRUE(TryBeam(first, second).heard.empty());
  EXPECT_FALSE(TryBeam(first, second).created);
  // None of the five attempts above may have filed a connector.
  EXPECT_EQ(m_env.song->GetExtrasList().size(), 0u);
}

TEST_F(TieOperationsTest, NotesOnALockedTrackGetNoConnectorAndNoneIsFiled) {
  const auto first = AddNote(0, 30, kQuaver);
  const auto second = AddNote(kQuaver, 30, kQuaver);
  const auto third = AddNote(2 * kQuaver, 30, kQuaver);
  const auto fourth = AddNote(3 * kQuaver, 30, kQuaver);
  // The beams are made while the track can still be edited. They give the merge attempt below two
  // notes that already belong to different beams.
  const auto beamA = BeamNotes({first, second});
  const auto beamB = BeamNotes({third, fourth});
  const std::size_t extras = m_env.song->GetExtrasList().size();
  m_track->SetEditable(false);
  StartOperation();
  // Counted after the beams are built and the track is locked, so a difference at the end would
  // come from the refused attempts.
  const std::uint64_t records = m_env.undoManager.GetUndo()->GetUndoCount();
  const TieOperations::TieHandler unheard = Unheard("a locked track is refused without a question");
  EXPECT_FALSE(TieOperations::AddTie(first, second, unheard));
  EXPECT_FALSE(TieOperations::AddSlur(first, third, unheard));
  EXPECT_FALSE(TieOperations::AddTuplet(first, third, 3, true, unheard));
  EXPECT_FALSE(TieOperations::CanAddTuplet(first, third, unheard));
  // Here second belongs to beamA and third to beamB, so success would merge the two beams. Both
  // notes must keep the beam they have.
  const auto merge = TryBeam(second, third);
  EXPECT_FALSE(merge.created);
  EXPECT_TRUE(merge.heard.empty());
  EXPECT_EQ(m_env.song->GetExtrasList().size(), extras) << "no orphan connector is filed";
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records) << "and nothing is recorded";
  EXPECT_EQ(third->GetBeam(), beamB);
  EXPECT_EQ(first->GetBeam(), beamA);
  EXPECT_EQ(first->GetTieRight(), nullptr);
}

TEST_F(TieOperationsTest, AnEmptyHandlerThatMustBeAskedThrows) {
  const auto first = AddNote(0, 30, kQuaver);
  // Tying a note to itself raises SameObject, so the handler has to be called, and calling an
  // empty function object throws bad_function_call.
  EXPECT_THROW(TieOperations::AddTie(first, first, nullptr), std::bad_function_call);
}

TEST_F(TieOperationsTest, ASongThatHasGoneRefusesTheJoinAndLogs) {
  // This is a song apart from the fixture's, so it can be released while the rest of the
  // environment stays in place.
  auto song = Song::Create(&m_context, &m_env.notifier, &m_env.undoManager, m_env.config, 960);
  const auto make = [&](Tick tick) {
    return Note::Create(&m_context, song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, tick, 30, kQuaver,
                        100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                        ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
  };
  const auto first = make(0);
  const auto second = make(kQuaver);
  // The notes do not keep their song alive. After this line the join finds no song to lock, though
  // the pair is otherwise adjacent and equal in pitch.
  song.reset();
  test::LogCapture log;
  EXPECT_FALSE(TryTie(first, second, true).created);
  EXPECT_FALSE(TryBeam(first, second).created);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
}

TEST_F(TieOperationsTest, TwoUnbeamedQuaversMakeANewBeamThatIsNotSelected) {
  const auto first = AddNote(0, 30, kQuaver);
  const auto second = AddNote(kQuaver, 34, kQuaver);
  ASSERT_TRUE(TryBeam(first, second).created);
  const auto beam = BeamOf(first);
  ASSERT_TRUE(beam);
  EXPECT_EQ(BeamOf(second), beam);
  EXPECT_EQ(beam->GetNoteCount(), 2u);
  EXPECT_TRUE(InSong(beam));
  // The selection is asked by ISelectable pointer, so the beam is converted to that base first.
  EXPECT_FALSE(Selection().Contains(static_cast<const ISelectable*>(beam.get())));
  EXPECT_EQ(beam->GetOrientation(), static_cast<int>(Orientation::Up));
  // Re-beamed from the notes: Up over (0, 30) and (480, 34) ends at 40 and 42.
  EXPECT_EQ(beam->GetLeftPitch(), 40);
  EXPECT_EQ(beam->GetRightPitch(), 42);
}

TEST_F(TieOperationsTest, WithoutAutoBeamANewBeamKeepsItsStartingHeights) {
  const auto first = AddNote(0, 30, kQuaver);
  const auto second = AddNote(kQuaver, 34, kQuaver);
  ASSERT_TRUE(TryBeam(first, second, false).created);
  // Each end starts 8 above its note: 30 + 8 = 38 and 34 + 8 = 42. Re-beaming gives 40 and 42 for
  // the same notes, so the left end is what tells the two modes apart.
  EXPECT_EQ(BeamOf(first)->GetLeftPitch(), 38);
  EXPECT_EQ(BeamOf(first)->GetRightPitch(), 42);
}

TEST_F(TieOperationsTest, BeamsAreExtendedAndMergedIntoTheFirstNotesBeam) {
  const auto a = AddNote(0, 30, kQuaver);
  const auto b = AddNote(kQuaver, 30, kQuaver);
  const auto c = AddNote(2 * kQuaver, 30, kQuaver);
  ASSERT_TRUE(TryBeam(a, b).created);
  // Only b has a beam at this point, so c is added to it and the beam grows from two notes to
  // three.
  ASSERT_TRUE(TryBeam(b, c).created);
  const auto first = BeamOf(a);
  EXPECT_EQ(BeamOf(c), first);
  EXPECT_EQ(first->GetNoteCount(), 3u);

  const auto d = AddNote(3 * kQuaver, 30, kQuaver);
  const auto e = AddNote(4 * kQuaver, 30, kQuaver);
  ASSERT_TRUE(TryBeam(d, e).created);
  // This pointer keeps the beam available for the checks after it has left the song.
  const auto second = BeamOf(d);
  // Both notes have a beam. The beam of the first argument, c, takes over the notes of the other:
  // 3 + 2 = 5, and the other is emptied and removed from the song.
  ASSERT_TRUE(TryBeam(c, d).created);
  EXPECT_EQ(BeamOf(d), first);
  EXPECT_EQ(BeamOf(e), first);
  EXPECT_EQ(first->GetNoteCount(), 5u);
  EXPECT_FALSE(InSong(second));
  EXPECT_TRUE(second->IsEmpty());

  // No call joined a and e directly; that they share a beam since the merge is enough for the
  // warning.
  EXPECT_EQ(TryBeam(a, e).heard, Beams{BeamWarning::AlreadyInSameBeam});
}

// TryBeam answers yes to the warnings, so these refuse by themselves. The same quaver is used for
// several attempts and must still have no beam at the end.
TEST_F(TieOperationsTest, BeamWarningsRefuseTheJoin) {
  const auto quaver = AddNote(0, 30, kQuaver);
  const auto grace = AddNote(kQuaver, 30, kQuaver);
  grace->SetGraceType(1);
  EXPECT_EQ(TryBeam(quaver, grace).heard, Beams{BeamWarning::GraceMismatch});

  const auto otherTrack = AddNote(kQuaver, 30, kQuaver);
  otherTrack->SetTrack(m_env.AddTrack("Guitar"));
  EXPECT_EQ(TryBeam(quaver, otherTrack).heard, Beams{BeamWarning::DifferentTracks});
  const auto otherStave = AddNote(kQuaver, 30, kQuaver);
  otherStave->SetStave(m_env.AddStave("Lower"));
  EXPECT_EQ(TryBeam(quaver, otherStave).heard, Beams{BeamWarning::DifferentStaves});
  EXPECT_EQ(TryBeam(quaver, quaver).heard, Beams{BeamWarning::SameObject});

  // A crotchet or longer is only beamed as the partner of a chord.
  const Tick crotchet = 960;
  EXPECT_EQ(TryBeam(AddNote(0, 30, crotchet), AddNote(crotchet, 30, crotchet)).heard,
            Beams{BeamWarning::NoTailsToJoin});
  // A common start is not enough: at 3840 ticks the two notes are refused even as a chord.
  EXPECT_EQ(TryBeam(AddNote(0, 30, 4 * crotchet), AddNote(0, 34, 4 * crotchet)).heard,
            Beams{BeamWarning::NoTailsToJoin});
  // Two notes of 960 ticks that both start at 8000 form a chord and are accepted without a
  // question.
  const auto low = AddNote(8000, 30, crotchet);
  const auto high = AddNote(8000, 34, crotchet);
  const auto chord = TryBeam(low, high);
  EXPECT_TRUE(chord.created);
  EXPECT_TRUE(chord.heard.empty());
  EXPECT_EQ(BeamOf(low), BeamOf(high));
  EXPECT_FALSE(quaver->GetBeam());
}

TEST_F(TieOperationsTest, DeletingTheMiddleNoteOfATieChainUnlinksBothNeighboursAndUndoRestoresAll) {
  const auto a = AddNote(0, 30, kQuaver);
  const auto b = AddNote(kQuaver, 30, kQuaver);
  const auto c = AddNote(2 * kQuaver, 30, kQuaver);
  StartOperation();
  ASSERT_TRUE(TryTie(a, b, false).created);
  ASSERT_TRUE(TryTie(b, c, false).created);
  // The connectors are held here so that the checks after the undo can demand these same objects
  // and not equal copies.
  const auto first = Connector(a->GetTieRight());
  const auto second = Connector(b->GetTieRight());

  // The ties were made in the operation before this one, so a single undo takes back the deletion
  // and leaves the ties in place.
  m_env.song->StartNewOperation("Delete", 1);
  // Only b is named, but the ties on both sides of it must leave the song and the neighbours as
  // well.
  m_env.song->DetachFromList(b, ShouldDelete::Delete);
  EXPECT_FALSE(a->GetTieRight());
  EXPECT_FALSE(c->GetTieLeft());
  EXPECT_FALSE(InSong(first));
  EXPECT_FALSE(InSong(second));
  EXPECT_FALSE(InSong(b));

  m_env.song->Undo();
  EXPECT_TRUE(InSong(b));
  EXPECT_TRUE(InSong(first));
  EXPECT_TRUE(InSong(second));
  EXPECT_EQ(a->GetTieRight(), first);
  EXPECT_EQ(b->GetTieLeft(), first);
  EXPECT_EQ(b->GetTieRight(), second);
  EXPECT_EQ(c->GetTieLeft(), second);
  // The links are restored in both directions, so the connectors are checked for their notes as
  // the notes were for their connectors.
  EXPECT_EQ(first->GetTieFrom(), a);
  EXPECT_EQ(first->GetTieTo(), b);
  EXPECT_EQ(second->GetTieFrom(), b);
  EXPECT_EQ(second->GetTieTo(), c);
}

}  // namespace
}  // namespace qv
