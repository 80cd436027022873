/*
 * Checks the song operations that join selected notes with tuplets, ties, slurs and beams, and the
 * splitting of such attachments when notes change stave. A test adds notes, selects them, dumps
 * the song, runs one operation and then inspects the links on the notes. The operations ask about
 * doubtful cases through a warning handler, whose answer decides whether they go on. Undo is
 * checked by comparing dumps, which requires the first dump to be taken after setup and before the
 * operation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "tests/qvcleancore/song/selection_ops_fixture.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

class SongConnectorsTest : public test::SelectionOpsFixture {
 protected:
  // The "Tuplet" dialog's result: n notes shown, played in the time of m.
  std::shared_ptr<Triplet> Template(int n, std::optional<int> m) {
    // The template has no end notes yet, as the two null arguments show; the song attaches it to
    // the selection. The shown number n is fixed here, while m is set separately because it may be
    // missing.
    auto tuplet = Triplet::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave,
                                  nullptr, nullptr, ObjectAttributes{}, 1, 0, 0, 0, n);
    tuplet->SetSpan(m);
    return tuplet;
  }
  // Opens an operation of its own, so one Undo takes back the whole tuplet. Mode 1 is the inverted
  // form, which flips the bracket.
  bool Tripletise(const std::shared_ptr<Triplet>& tuplet, int mode = 0) {
    TheSong().StartNewOperation("Tripletise Selected Notes", 1);
    return TheSong().TupletSelected(0, tuplet, Selection(), mode, m_tieWarnings);
  }
  std::size_t CountOf(ObjectType type) const { return m_env.song->CountObjectsOfType(type); }
  // Four tracks on one stave, each with eight crotchets one after another,
  // the pitch of the n-th note being pitchOf(n).
  void FillFourTracks(NotePitch (*pitchOf)(int)) {
    for (const char* name : {"Piano", "Strings", "Flute", "Drums"}) {
      // "Piano" stands for the track the fixture already has, and the other three are added, which
      // makes four. The comparison goes through std::string because two character pointers would
      // compare by address.
      const auto track = name == std::string("Piano") ? m_track : m_env.AddTrack(name);
      for (int n = 0; n < 8; ++n) {
        m_env.song->AddToList(Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, track,
                                           m_stave, 240 * n, pitchOf(n), 240, 100, Note::kTrackPatch, 255, 0,
                                           Orientation::Up, false, HeadType::Normal, Accent::None, true,
                                           ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false));
      }
    }
  }

  std::vector<TieWarning> m_warnings;
  // Keeps each warning for the test to inspect and says yes only to notes that are not adjacent,
  // so a gap may be tied over while any other warning stops the pair.
  ISong::TieWarningHandler m_tieWarnings = [this](const TieWarning& warning) {
    m_warnings.push_back(warning);
    return warning == TieWarning::NotAdjacent;
  };
  // Says no without recording, for tests that are not about the beam warnings themselves.
  ISong::BeamWarningHandler m_beamWarnings = [](const BeamWarning&) { return false; };
};

TEST_F(SongConnectorsTest, ATripletOfQuaversIsRetimedAndRemovingItsBracketRestoresThem) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 36, 240);
  const auto c = AddNote(480, 37, 240);
  // Selected out of order on purpose: the song has to sort the notes by tick before it spaces
  // them.
  Select(c);
  Select(a);
  Select(b);
  const auto before = Dump();

  ASSERT_TRUE(Tripletise(Template(3, 2)));

  EXPECT_EQ(UndoName(), "Tripletise Selected Notes");
  const std::vector<std::shared_ptr<Note>> notes{a, b, c};
  // Three quavers in the time of two shrink 240 ticks to 240 * 2 / 3 = 160, so the starts are 0,
  // 160, 320 and the play offset is 160 - 240 = -80.
  const Tick expected[] = {0, 160, 320};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i]->GetTick(), expected[i]) << i;
    EXPECT_EQ(notes[i]->GetPlayDurationTickOffset(), -80) << i;
    EXPECT_EQ(notes[i]->GetTripletFlag(), 1) << i;
  }
  // The bracket hangs on the right side of the first note and points to the last one; the middle
  // note is not one of its ends.
  const auto bracket = std::dynamic_pointer_cast<Triplet>(a->GetTripletRight());
  ASSERT_NE(bracket, nullptr);
  EXPECT_EQ(bracket->GetTieTo(), c);
  EXPECT_EQ(bracket->GetNumberToShow(), 3);
  EXPECT_EQ(bracket->GetSpan(), 2);
  const auto tupletised = Dump();

  // The deletion is a separate operation, so the first Undo below returns to the tuplet and the
  // second to the plain quavers.
  TheSong().StartNewOperation("Delete", 1);
  TheSong().DetachFromList(bracket, ShouldDelete::Delete);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i]->GetTick(), static_cast<Tick>(240 * i)) << i;
    EXPECT_EQ(notes[i]->GetPlayDurationTickOffset(), 0) << i;
    EXPECT_EQ(notes[i]->GetTripletFlag(), 0) << i;
  }
  EXPECT_EQ(a->GetTripletRight(), nullptr);

  TheSong().Undo();
  EXPECT_EQ(Dump(), tupletised);
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongConnectorsTest, TwoSelectedNotesStandForTheRunBetweenThemAndPlayedNotesKeepTheirTiming) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 36, 240);
  const auto c = AddNote(480, 37, 240);
  // This note has the tick and pitch of b but sits on the other stave, so it must not be drawn
  // into the run.
  const auto elsewhere = AddNoteOn(m_lower, 240, 36, 240);
  // An offset other than 0 marks the note as already having its own timing, and scaling must leave
  // both its tick and its offset alone.
  b->SetPlayDurationTickOffset(-10);
  Select(a);
  Select(c);

  ASSERT_TRUE(Tripletise(Template(3, 2)));

  EXPECT_EQ(Selection().size(), 3u) << "the note between joins the selection";
  EXPECT_TRUE(Selection().Contains(b.get()));
  EXPECT_EQ(a->GetTick(), 0);
  EXPECT_EQ(c->GetTick(), 320);
  EXPECT_EQ(b->GetTick(), 240) << "a note with a play offset keeps its timing";
  EXPECT_EQ(b->GetPlayDurationTickOffset(), -10);
  EXPECT_EQ(elsewhere->GetTick(), 240);
}

TEST_F(SongConnectorsTest, ATupletNeedsTwoSelectedObjectsAndFlipsItsBracketInTheInvertedMode) {
  const auto a = AddNote(0, 35, 240);
  Select(a);
  // One selected object gives no span to bracket, so the call fails and no bracket is attached.
  EXPECT_FALSE(Tripletise(Template(3, 2)));
  EXPECT_EQ(a->GetTripletRight(), nullptr);

  const auto b = AddNote(240, 35, 240);
  Select(b);
  // Two quavers in the time of three stretch instead of shrinking: 240 * 3 / 2 puts the second
  // note at 360.
  ASSERT_TRUE(Tripletise(Template(2, 3), 1));
  const auto bracket = std::dynamic_pointer_cast<Triplet>(a->GetTripletRight());
  ASSERT_NE(bracket, nullptr);
  EXPECT_EQ(bracket->GetOrientation(), 0) << "the first note's orientation (up) flipped";
  EXPECT_EQ(b->GetTick(), 360) << "a duplet of quavers in the time of three";
}

TEST_F(SongConnectorsTest, RemovingABracketRestoresTheTicksWhenItsSpanWasNotKept) {
  // As after a save and load, or a paste: the bracket has no span, which
  // the song derives from how the first note was scaled.
  struct Case {
    int n;
    int m;
  };
  for (const Case c : {Case{3, 2}, Case{6, 4}, Case{7, 4}, Case{5, 4}, Case{2, 3}}) {
    SCOPED_TRACE(std::to_string(c.n) + ":" + std::to_string(c.m));
    std::vector<std::shared_ptr<Note>> notes;
    for (int i = 0; i < c.n; ++i) {
      notes.push_back(AddNote(i * 240, 35, 240));
      Select(notes.back());
    }
    ASSERT_TRUE(Tripletise(Template(c.n, c.m)));
    const auto bracket = std::dynamic_pointer_cast<Triplet>(notes.front()->GetTripletRight());
    ASSERT_NE(bracket, nullptr);
    // Integer division gives the rounded tick: 160 for 3:2 and 6:4, 137 for 7:4, 192 for 5:4 and
    // 360 for 2:3.
    EXPECT_EQ(notes[1]->GetTick(), 240 * c.m / c.n);
    // Without the span the song has to work out m from the scaled first note when the bracket is
    // deleted.
    bracket->SetSpan(std::nullopt);
    TheSong().StartNewOperation("Delete", 1);
    TheSong().DetachFromList(bracket, ShouldDelete::Delete);
    for (int i = 0; i < c.n; ++i) {
      // Sevenths of a quaver are rounded on the way in and on the way out.
      EXPECT_NEAR(notes[i]->GetTick(), 240 * i, c.n == 7 ? 1 : 0) << i;
      EXPECT_EQ(notes[i]->GetPlayDurationTickOffset(), 0) << i;
      // Each case starts again at tick 0, so the notes are taken out and the selection is emptied
      // before the next one.
      TheSong().DetachFromList(notes[i], ShouldDelete::Delete);
    }
    Selection().DeselectAll();
  }
}

TEST_F(SongConnectorsTest, ARefusedTupletLeavesTheNotesAsTheyWereAndAnswersFalse) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 36, 240);
  const auto c = AddNoteOn(m_lower, 480, 37, 240);
  Select(a);
  Select(b);
  Select(c);
  const auto before = Dump();
  EXPECT_FALSE(Tripletise(Template(3, 2)));
  // The third note is on the lower stave. The handler says no to that warning, and the whole
  // tuplet is given up without touching the two notes that would have fitted.
  EXPECT_EQ(m_warnings, std::vector<TieWarning>{TieWarning::DifferentStaves});
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongConnectorsTest, AConnectorInTheSelectionDoesNotStopTheNotesBeingScaled) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 35, 240);
  const auto c = AddNote(480, 35, 240);
  const auto tie = TieNotes(a, b);
  Select(a);
  Select(b);
  Select(c);
  // The selection now has four objects but three notes. If the tie were counted or scaled as a
  // note, the thirds would come out wrong.
  Select(tie);
  ASSERT_TRUE(Tripletise(Template(3, 2)));
  for (const auto& note : {a, b, c}) {
    EXPECT_EQ(note->GetPlayDurationTickOffset(), -80) << "each plays its third of the two quavers";
  }
  EXPECT_EQ(c->GetTick(), 320);
}

TEST_F(SongConnectorsTest, ConnectorsAreNotMadeOnALockedTrack) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 35, 240);
  Select(a);
  Select(b);
  m_track->SetEditable(false);
  const auto before = Dump();
  // The count must stay the same, so the lock has to be noticed before an operation is opened and
  // not after.
  const std::size_t steps = UndoCount();
  TheSong().TieSelected(0, m_tieWarnings, "Tie");
  TheSong().SlurSelected(0, m_tieWarnings, "Slur");
  // Selected again so that the beam call has two notes to work on, whatever the tie and slur calls
  // left selected.
  Select(a);
  Select(b);
  TheSong().BeamSelected(0, m_beamWarnings, "Beam");
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(UndoCount(), steps) << "no operation was started";
  EXPECT_EQ(m_env.song->GetExtrasList().size(), 0u);
}

TEST_F(SongConnectorsTest, TyingTriesTheNextNoteAgainstTheLastTiedOneAfterARefusal) {
  const auto p = AddNote(0, 35, 240);
  const auto q = AddNote(240, 37, 240);  // another pitch: refused
  const auto r = AddNote(480, 35, 240);  // not adjacent to p: accepted
  Select(r);
  Select(q);
  Select(p);
  const auto before = Dump();

  // The pair p, q is refused for its pitch, so r is tried against p and not against q. That pair
  // is not adjacent, which the handler allows.
  TheSong().TieSelected(1, m_tieWarnings, "Tie Selected Notes");

  EXPECT_EQ(UndoName(), "Tie Selected Notes");
  EXPECT_EQ(q->GetTieLeft(), nullptr);
  EXPECT_EQ(q->GetTieRight(), nullptr);
  ASSERT_NE(p->GetTieRight(), nullptr);
  // Both notes share one tie object: it is the right tie of p and the left tie of r.
  EXPECT_EQ(p->GetTieRight(), r->GetTieLeft());
  EXPECT_EQ(p->GetTieRight()->GetOrientation(), 1) << "the inverted tool flips the tie";
  EXPECT_TRUE(Selection().empty());
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongConnectorsTest, ASlurRunsFromTheEarliestToTheLatestSelectedNote) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 37, 240);
  const auto c = AddNote(480, 39, 240);
  Select(c);
  Select(b);
  Select(a);
  const auto before = Dump();

  TheSong().SlurSelected(0, m_tieWarnings, "Slur Selected Notes");

  EXPECT_EQ(UndoName(), "Slur Selected Notes");
  const auto slur = std::dynamic_pointer_cast<Slur>(a->GetSlurRight());
  ASSERT_NE(slur, nullptr);
  // The notes were selected from last to first, so the ends are found by tick. The middle note
  // gets no end of the slur.
  EXPECT_EQ(slur->GetTieTo(), c);
  EXPECT_EQ(b->GetSlurLeft(), nullptr);
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongConnectorsTest, BeamingTakesOnlyNotesAndNeedsTwoOfThem) {
  const auto a = AddNote(0, 35, 240);
  const auto rest = AddRest(240, m_stave);
  Select(a);
  Select(rest);
  const auto steps = UndoCount();
  TheSong().BeamSelected(0, m_beamWarnings, "Beam Selected Notes");
  EXPECT_EQ(UndoCount(), steps) << "one note and a rest: nothing starts";
  EXPECT_EQ(Selection().size(), 2u);
  EXPECT_EQ(a->GetBeam(), nullptr);

  const auto b = AddNote(480, 36, 240);
  Select(b);
  const auto before = Dump();
  // The selection holds a, the rest and b. The rest is passed over, so the beam joins two notes
  // across it.
  TheSong().BeamSelected(0, m_beamWarnings, "Beam Selected Notes");
  EXPECT_EQ(UndoName(), "Beam Selected Notes");
  const auto beam = std::dynamic_pointer_cast<Beam>(a->GetBeam());
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam, b->GetBeam());
  EXPECT_EQ(beam->GetNoteCount(), 2u);
  EXPECT_TRUE(Selection().empty());
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongConnectorsTest, BeamingASelectionOverSeveralTracksTellsTheRefusalOnceAndStillBeamsOneTrack) {
  FillFourTracks([](int) -> NotePitch { return 40; });
  TheSong().SelectAll();
  std::vector<BeamWarning> told;
  const ISong::BeamWarningHandler record = [&told](const BeamWarning& warning) {
    told.push_back(warning);
    return false;
  };
  TheSong().BeamSelected(0, record, "Beam Selected Notes");
  // With 24 notes on tracks other than the first note's, the same refusal would come up many
  // times, yet the handler hears it once.
  EXPECT_EQ(told, std::vector<BeamWarning>{BeamWarning::DifferentTracks});
  ASSERT_EQ(m_env.song->GetExtrasList().size(), 1u);
  const auto beam = std::dynamic_pointer_cast<Beam>(m_env.song->GetExtrasList().begin()->second);
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->GetNoteCount(), 8u) << "the first note's track is beamed all the same";
}

// Every later note of the walk crosses a track or changes pitch: the
// refusal is told once, the question is asked once and its answer ties (or
// leaves) every pair of the first track's line.
class SongTieAcrossTracksTest : public SongConnectorsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SongTieAcrossTracksTest, TellsTheRefusalOnceAndAsksEachQuestionOnce) {
  const bool yes = GetParam();
  // The pitch alternates between 35 and 36, so direct neighbours differ in pitch and equal pitches
  // lie 480 ticks apart.
  FillFourTracks([](int n) -> NotePitch { return static_cast<NotePitch>(35 + n % 2); });
  TheSong().SelectAll();
  const auto before = Dump();
  const std::size_t steps = UndoCount();
  std::vector<TieWarning> told;
  const ISong::TieWarningHandler record = [&told, yes](const TieWarning& warning) {
    told.push_back(warning);
    return yes;
  };

  TheSong().TieSelected(0, record, "Tie Selected Notes");

  // Refused, the first note is tried against every later one: the notes of
  // its own pitch, two beats on, are not adjacent to it.
  const std::vector<TieWarning> expected =
      yes ? std::vector<TieWarning>{TieWarning::DifferentTracks, TieWarning::PitchesDiffer}
          : std::vector<TieWarning>{TieWarning::DifferentTracks, TieWarning::PitchesDiffer, TieWarning::NotAdjacent};
  // DifferentTracks is told even to a handler that says yes, but that answer does not tie across
  // tracks; the single track checked at the end confirms it.
  EXPECT_EQ(told, expected);
  EXPECT_TRUE(Selection().empty());
  if (!yes) {
    EXPECT_EQ(UndoCount(), steps) << "nothing tied, no undo step";
    EXPECT_EQ(Dump(), before);
    return;
  }
  EXPECT_EQ(UndoName(), "Tie Selected Notes");
  // Eight notes in a line have seven gaps, hence seven ties.
  ASSERT_EQ(CountOf(ObjectType::Tie), 7u) << "one line of eight notes is tied through";
  std::set<std::shared_ptr<ITrack>> tracks;
  for (const auto& [key, object] : m_env.song->GetExtrasList()) {
    const auto tie = std::dynamic_pointer_cast<MusicObjectBase>(object);
    ASSERT_NE(tie, nullptr);
    tracks.insert(tie->GetTrack());
  }
  EXPECT_EQ(tracks.size(), 1u);
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

// Bool() runs the test with false and true, and this function turns the value into the readable
// end of the test's name.
INSTANTIATE_TEST_SUITE_P(Answers, SongTieAcrossTracksTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("TieAnyway") : std::string("Cancel");
                         });

TEST_F(SongConnectorsTest, SplittingAttachmentsDropsTiesToNotesLeftBehindAndKeepsBeamsThatHoldTogether) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 35, 240);
  const auto tie = TieNotes(a, b);
  const auto c = AddNote(480, 36, 240);
  const auto d = AddNote(720, 37, 240);
  const auto beam = BeamNotes({c, d});
  Select(a);
  Select(tie);
  Select(c);
  Select(d);
  const auto before = Dump();
  // Created after the setup and selection, so the removals counted below come from the split
  // alone.
  test::RecordingSubscriber recorder(m_env.notifier);

  StartOperation();
  // The notes are moved one by one, and until SplitAttachments runs the tie still joins a on the
  // lower stave to b on the upper one.
  a->SetStave(m_lower);
  c->SetStave(m_lower);
  d->SetStave(m_lower);
  TheSong().SplitAttachments();

  EXPECT_FALSE(TheSong().IsInList(tie));
  EXPECT_FALSE(Selection().Contains(tie.get()));
  EXPECT_EQ(a->GetTieRight(), nullptr);
  EXPECT_EQ(b->GetTieLeft(), nullptr);
  std::size_t removals = 0;
  for (const auto& action : recorder.Actions()) {
    // Adds 1 just for a Remove of this very tie, so other notices from moving the notes do not
    // disturb the count.
    removals += action.type == ActionType::Remove && action.object == tie.get() ? 1 : 0;
  }
  EXPECT_EQ(removals, 1u) << "the tie is announced as removed once";
  EXPECT_TRUE(TheSong().IsInList(beam));
  EXPECT_EQ(beam->GetStave(), m_lower) << "the beam follows its first note";
  EXPECT_EQ(c->GetBeam(), beam);

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongConnectorsTest, SplittingAttachmentsLetsBeamedNotesLeftBehindGoAndRemovesABeamLeftWithOneNote) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 36, 240);
  const auto c = AddNote(480, 37, 240);
  const auto d = AddNote(720, 38, 240);
  const auto kept = BeamNotes({a, b, c, d});
  const auto e = AddNote(kBar, 35, 240);
  const auto f = AddNote(kBar + 240, 36, 240);
  const auto g = AddNote(kBar + 480, 37, 240);
  // The first note e will stay behind while f and g move. The beam goes with its first note, so
  // only e would be left on it, and one note cannot carry a beam.
  const auto dropped = BeamNotes({e, f, g});
  for (const auto& note : {a, b, f, g}) {
    Select(note);
  }
  // The beam is selected as well, to show that deleting it also takes it out of the selection.
  Select(dropped);
  const auto before = Dump();

  StartOperation();
  for (const auto& note : {a, b, f, g}) {
    note->SetStave(m_lower);
  }
  TheSong().SplitAttachments();

  EXPECT_TRUE(TheSong().IsInList(kept));
  EXPECT_EQ(kept->GetStave(), m_lower) << "the beam follows its first note";
  // Of four notes, a and b moved along with the beam, while c and d are released, which leaves
  // two, enough to keep it.
  EXPECT_EQ(kept->GetNoteCount(), 2u);
  EXPECT_EQ(b->GetBeam(), kept);
  EXPECT_EQ(c->GetBeam(), nullptr);
  EXPECT_EQ(c->GetStave(), m_stave) << "notes left behind stay where they are";
  EXPECT_EQ(d->GetStave(), m_stave);
  EXPECT_FALSE(TheSong().IsInList(dropped));
  EXPECT_FALSE(Selection().Contains(dropped.get()));
  // Once the beam is gone, the moved notes f and g lose their link to it as well as e, so no note
  // points to a deleted beam.
  for (const auto& note : {e, f, g}) {
    EXPECT_EQ(note->GetBeam(), nullptr);
  }
  // The result is dumped so that Redo can be held to the same state, including the released notes
  // and the deleted beam.
  const auto after = Dump();

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
  TheSong().Redo();
  EXPECT_EQ(Dump(), after);
}

}  // namespace
}  // namespace qv
