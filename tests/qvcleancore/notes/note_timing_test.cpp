/*
 * Checks what changes to a note's tick, duration, velocity or head do to the note itself and to
 * the ties, slurs and beams it hangs in. The tests build notes through the fixture, change one
 * through its own methods, then compare the note, its links and the song's lists with values
 * worked out by hand. Setup that an undo must not take back is closed off with StartOperation
 * before the change, so Undo reverts the tested step alone. Splitting and quantising replace or
 * add notes, so those tests read the result back from the song's note list and from the ids the
 * call collects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/undo/iundo.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

using NotePtr = std::shared_ptr<Note>;

class NoteTimingTest : public test::NoteFixture {
 protected:
  // At the fixture's crotchet of 960 ticks.
  static constexpr Tick kQuaver = 480;
  static constexpr Tick kCrotchet = 960;

  // A tieable link is handed out by its interface. An empty link, or one of another type, comes
  // back as null, which ExpectTie reports.
  std::shared_ptr<TieImpl> Connector(const ITieable::Link& link) { return std::dynamic_pointer_cast<TieImpl>(link); }
  std::shared_ptr<Beam> BeamOf(const NotePtr& note) { return std::dynamic_pointer_cast<Beam>(note->GetBeam()); }
  bool InSong(const std::shared_ptr<IPersistable>& object) const { return m_env.song->IsInList(object); }
  // The notes of the song's note list in list order.
  std::vector<NotePtr> SongNotes() const {
    // A copy with shared ownership, so callers may detach notes from the song while they loop over
    // it.
    std::vector<NotePtr> notes;
    for (const auto& [key, object] : m_env.song->GetNoteList()) {
      if (auto note = std::dynamic_pointer_cast<Note>(object)) {
        notes.push_back(note);
      }
    }
    return notes;
  }
  // A tie is stored at both ends: the tie names its two notes, and each note names the tie on its
  // side. All four pointers are compared, since an exchange that updated only one side would leave
  // the chain half changed. The ASSERT for a null tie leaves this helper only; the calling test
  // runs on.
  void ExpectTie(const std::shared_ptr<TieImpl>& tie, const NotePtr& from, const NotePtr& to) {
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->GetTieFrom(), from);
    EXPECT_EQ(tie->GetTieTo(), to);
    EXPECT_EQ(from->GetTieRight(), tie);
    EXPECT_EQ(to->GetTieLeft(), tie);
  }
  // The config value reaches the control flags through the reload, which lets a test switch modes
  // midway and go on using the same note.
  void UseVariableVelocity(bool on) {
    m_context.config->SetBool("Preferences.UseVariableVelocity", on);
    m_context.ReloadControlFlags();
  }
};

// ---- Placing at a beat

class ChainTest : public NoteTimingTest {
 protected:
  // Three notes of one pitch, end to end: a at 240, b at 480, c at 720, with m_t1 joining a to b
  // and m_t2 joining b to c. The operation starts last, so an undo in a test leaves this chain
  // standing.
  ChainTest() {
    m_a = AddNote(240, 30, 240);
    m_b = AddNote(480, 30, 240);
    m_c = AddNote(720, 30, 240);
    m_t1 = TieNotes(m_a, m_b);
    m_t2 = TieNotes(m_b, m_c);
    StartOperation();
  }
  NotePtr m_a, m_b, m_c;
  std::shared_ptr<Tie> m_t1, m_t2;
};

TEST_F(ChainTest, AMiddleNoteMovedPastItsNeighbourChangesPlacesInTheChainAndUndoPutsItBack) {
  // 900 lies past c at 720, so the order becomes a, c, b. The tie objects stay where they are in
  // the chain and change their notes: m_t1 now ends at c, and m_t2 runs from c to b.
  m_b->SetBeatAndFixTiesAndBeams(900);

  EXPECT_EQ(m_b->GetTick(), 900);
  ExpectTie(m_t1, m_a, m_c);
  ExpectTie(m_t2, m_c, m_b);
  // b had a tie on its right before the move. As the last note it must have none, or the chain
  // would not end.
  EXPECT_FALSE(m_b->GetTieRight());
  EXPECT_FALSE(m_a->GetTieLeft());

  m_env.song->Undo();
  EXPECT_EQ(m_b->GetTick(), 480);
  ExpectTie(m_t1, m_a, m_b);
  ExpectTie(m_t2, m_b, m_c);
  // The move gave c a right tie, and the undo has to clear it as well as restore the old ones.
  EXPECT_FALSE(m_c->GetTieRight());
}

TEST_F(ChainTest, ANoteMovedBeforeTheChainStartBecomesTheStartAndANegativeTickIsKept) {
  // b passes a at 240, so the order is b, a, c and both ties shift by one note. The tick is stored
  // as -10, not raised to 0.
  m_b->SetBeatAndFixTiesAndBeams(-10);
  EXPECT_EQ(m_b->GetTick(), -10);
  ExpectTie(m_t1, m_b, m_a);
  ExpectTie(m_t2, m_a, m_c);
  EXPECT_FALSE(m_b->GetTieLeft());
}

TEST_F(ChainTest, ANoteMovedOntoItsNeighboursTickIsExchangedTwiceAndKeepsItsPlace) {
  // b lands on a's own tick. With equal ticks the chain still reads a, b, c, so the ties end up
  // with the notes they had.
  m_b->SetBeatAndFixTiesAndBeams(240);
  ExpectTie(m_t1, m_a, m_b);
  ExpectTie(m_t2, m_b, m_c);
}

TEST_F(ChainTest, ASelectedNeighbourMovesItselfSoOnlyTheTieIsAnnounced) {
  // A selected neighbour counts as moving along with the note, so b does not change places with c
  // although 900 is past 720.
  Select(m_c);
  // Created after the selection, so it records only what the move sends out.
  test::RecordingSubscriber recorder(m_env.notifier);
  m_b->SetBeatAndFixTiesAndBeams(900);
  ExpectTie(m_t2, m_b, m_c);
  bool announced = false;
  // Searches all recorded actions, because the move may announce other objects too and their order
  // is not part of the check.
  for (const auto& action : recorder.Actions()) {
    announced = announced || (action.type == ActionType::Change && action.object == m_t2.get());
  }
  EXPECT_TRUE(announced);
}

TEST_F(ChainTest, ANoteOnALockedTrackDoesNotMove) {
  // The lock must stop the whole step: neither the tick nor the chain may change.
  m_track->SetEditable(false);
  m_b->SetBeatAndFixTiesAndBeams(900);
  EXPECT_EQ(m_b->GetTick(), 480);
  ExpectTie(m_t2, m_b, m_c);
}

TEST_F(NoteTimingTest, ASlurStartMovedPastItsEndRunsFromTheLaterNote) {
  const auto first = AddNote(0, 30, 240);
  const auto second = AddNote(960, 35, 240);
  const auto slur = Slur::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave,
                                 first, second, 0, 15, 15, 20);
  // The slur is hooked in by hand: into the song's list, then into the right link of its start and
  // the left link of its end. The move reads these links to find it.
  m_env.song->AddToList(slur);
  first->SetSlurRight(slur);
  second->SetSlurLeft(slur);
  StartOperation();

  // 1200 is past the second note at 960. The same slur object is kept with its ends exchanged, and
  // the moved note's link passes from its right side to its left.
  first->SetBeatAndFixTiesAndBeams(1200);
  EXPECT_EQ(slur->GetTieFrom(), second);
  EXPECT_EQ(slur->GetTieTo(), first);
  EXPECT_EQ(second->GetSlurRight(), slur);
  EXPECT_EQ(first->GetSlurLeft(), slur);
  EXPECT_FALSE(first->GetSlurRight());
}

TEST_F(NoteTimingTest, ABeamedNoteIsResortedInItsBeam) {
  const auto first = AddNote(0, 30, kQuaver);
  const auto second = AddNote(kQuaver, 30, kQuaver);
  const auto beam = BeamNotes({first, second});
  StartOperation();
  // The first note goes from 0 to 960, past the second at 480. Both stay in the beam, but its list
  // must follow the new tick order. The beam holds its notes weakly, hence the lock calls.
  first->SetBeatAndFixTiesAndBeams(2 * kQuaver);
  ASSERT_EQ(beam->GetNoteCount(), 2u);
  EXPECT_EQ(beam->GetNotes()[0].lock(), second);
  EXPECT_EQ(beam->GetNotes()[1].lock(), first);
}

TEST_F(NoteTimingTest, PlacingANoteWhoseSongHasGoneLogs) {
  auto note = MakeNote(0, 30, 240);
  // Both owners kept by the test let go, so the note's weak link to its song runs out. The move
  // must then give up before it changes the tick.
  m_context.song.reset();
  m_env.song.reset();
  test::LogCapture log;
  note->SetBeatAndFixTiesAndBeams(480);
  EXPECT_EQ(note->GetTick(), 0);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
}

// ---- Duration

TEST_F(NoteTimingTest, AQuaverLengthenedToACrotchetLeavesItsBeamAndABeamOfOneDissolves) {
  const auto a = AddNote(0, 30, kQuaver);
  const auto b = AddNote(kQuaver, 30, kQuaver);
  const auto c = AddNote(2 * kQuaver, 30, kQuaver);
  const auto beam = BeamNotes({a, b, c});
  StartOperation();

  // A crotchet carries no beam, so c drops out. The two quavers left are still enough for a beam,
  // which stays in the song.
  c->SetDuration(kCrotchet, 0);
  EXPECT_EQ(c->GetDuration(), kCrotchet);
  EXPECT_FALSE(c->GetBeam());
  EXPECT_EQ(beam->GetNoteCount(), 2u);
  EXPECT_TRUE(InSong(beam));

  // A second operation, so that the undo below takes back b's change but not c's.
  m_env.song->StartNewOperation("Longer", 1);
  // With b gone only a would remain. The beam is then removed from the song, and a loses its link
  // to it too.
  b->SetDuration(kCrotchet, 0);
  EXPECT_FALSE(b->GetBeam());
  EXPECT_FALSE(a->GetBeam());
  EXPECT_FALSE(InSong(beam));

  m_env.song->Undo();
  EXPECT_TRUE(InSong(beam));
  EXPECT_EQ(BeamOf(a), beam);
  EXPECT_EQ(BeamOf(b), beam);
  EXPECT_EQ(b->GetDuration(), kQuaver);
  // Two notes, not three: c left in the earlier operation, which is still in force.
  EXPECT_EQ(beam->GetNoteCount(), 2u);
}

TEST_F(NoteTimingTest, AShorterBeamedNoteStaysInItsBeam) {
  const auto a = AddNote(0, 30, kQuaver);
  const auto b = AddNote(kQuaver, 30, kQuaver);
  const auto beam = BeamNotes({a, b});
  StartOperation();
  // From 480 down to 240 ticks. A shorter note still takes a beam, so membership is unchanged.
  b->SetDuration(240, 0);
  EXPECT_EQ(BeamOf(b), beam);
  EXPECT_EQ(beam->GetNoteCount(), 2u);
}

TEST_F(NoteTimingTest, DurationTextsAreRelativeNamedOrTicks) {
  // The names are measured from a crotchet of 960, so a dotted quaver is 480 + 240 = 720.
  m_context.noteNames = NoteDurationNames(kCrotchet, "");
  // Each text is applied to a new note of 240 ticks. A leading sign makes it relative: -60 gives
  // 180 and +60 gives 300. In 100abc the digits before the letters count. -240 would give 0 and
  // -300 would give -60; like a plain 0 they are refused, and the 240 stays.
  const struct {
    const char* text;
    Tick expected;
  } cases[] = {{"-60", 180}, {"+60", 300}, {"Crotchet", kCrotchet}, {"Dotted Quaver", 720}, {"100abc", 100},
               {"-240", 240}, {"-300", 240}, {"0", 240}};
  for (const auto& c : cases) {
    const auto note = AddNote(0, 30, 240);
    StartOperation();
    note->SetDurationFromText(c.text, 0);
    EXPECT_EQ(note->GetDuration(), c.expected) << c.text;
  }
}

TEST_F(NoteTimingTest, ADurationTextThatIsNoNumberThrowsAndADurationOfNothingIsRefused) {
  const auto note = AddNote(0, 30, 240);
  EXPECT_THROW(note->SetDurationFromText("crotchet", 0), std::invalid_argument);
  EXPECT_THROW(note->SetDurationFromText("", 0), std::invalid_argument);
  // All digits, but more than a 32-bit number holds, so the error is one of range and not of form.
  EXPECT_THROW(note->SetDurationFromText("99999999999", 0), std::out_of_range);
  test::LogCapture log;
  // 240 - 240 = 0 is a valid number but no valid length: it is refused with a warning instead of
  // an exception.
  note->SetDurationFromText("-240", 0);
  EXPECT_EQ(note->GetDuration(), 240);
  EXPECT_FALSE(log.Find(spdlog::level::warn, "refusing duration 0").empty());
}

// ---- Velocity

TEST_F(NoteTimingTest, VelocityTextsChangeSetAndLimitTheVelocityInBothModes) {
  // Starting from 100, signed texts add or subtract and others set. Results are held within 0 to
  // 127: -200 would give -100 and becomes 0, +50 would give 150 and becomes 127.
  const struct {
    const char* text;
    int expected;
  } cases[] = {{"+10", 110}, {"-10", 90}, {"-200", 0}, {"300", 127}, {"64", 64}, {"+50", 127}};
  for (const bool variable : {true, false}) {
    UseVariableVelocity(variable);
    for (const auto& c : cases) {
      const auto note = AddNote(0, 30, 240);  // velocity 100
      note->SetVelocity(std::string(c.text));
      EXPECT_EQ(note->GetVelocity(), c.expected) << c.text << (variable ? " variable" : " fixed");
    }
  }
}

TEST_F(NoteTimingTest, TextsWithoutDigitsCountAsZeroOnlyWithVariableVelocity) {
  const auto note = AddNote(0, 30, 240);
  // An empty text leaves the velocity alone, while a text of letters sets it to 0.
  note->SetVelocity(std::string());
  EXPECT_EQ(note->GetVelocity(), 100);
  note->SetVelocity(std::string("loud"));
  EXPECT_EQ(note->GetVelocity(), 0);
  note->SetVelocity(std::string("40:100"));  // no leading sign, so ":" separates nothing
  EXPECT_EQ(note->GetVelocity(), 40);

  // In the fixed mode the same letters throw, with or without a sign, and the velocity keeps the
  // 40 set before.
  UseVariableVelocity(false);
  EXPECT_THROW(note->SetVelocity(std::string("loud")), std::invalid_argument);
  EXPECT_THROW(note->SetVelocity(std::string("+loud")), std::invalid_argument);
  EXPECT_EQ(note->GetVelocity(), 40);
}

TEST_F(NoteTimingTest, AVelocityRampRunsAcrossTheSelection) {
  // The selection spans ticks 0 to 960, and each note takes its value from its place in that span:
  // the middle one gets 40 + 60 * 480 / 960 = 70.
  const std::vector<NotePtr> notes{AddNote(0, 30, 240), AddNote(480, 30, 240), AddNote(960, 30, 240)};
  for (const auto& note : notes) {
    Select(note);
  }
  // The three separators give the same ramp. A leading sign is not part of the first value, so
  // -40/100 starts at 40. As the texts follow each other on the same notes, equal results also
  // show that the old velocity plays no part.
  for (const char* text : {"40-100", "+40:100", "-40/100"}) {
    for (const auto& note : notes) {
      note->SetVelocity(std::string(text));
    }
    EXPECT_EQ(notes[0]->GetVelocity(), 40) << text;
    EXPECT_EQ(notes[1]->GetVelocity(), 70) << text;
    EXPECT_EQ(notes[2]->GetVelocity(), 100) << text;
  }
}

TEST_F(NoteTimingTest, AVelocityRampOverAChordGivesEveryNoteTheFirstValue) {
  // The notes share tick 480, so the selected span has no width and there is no slope to work out;
  // the ramp's first value is used.
  const std::vector<NotePtr> chord{AddNote(480, 30, 240), AddNote(480, 32, 240), AddNote(480, 34, 240)};
  for (const auto& note : chord) {
    Select(note);
    note->SetVelocity(std::string("40-100"));
    EXPECT_EQ(note->GetVelocity(), 40);
  }
  // Nothing selected: the range is (0, 0) and the first value is taken too.
  Selection().DeselectAll();
  const auto alone = AddNote(960, 30, 240);
  alone->SetVelocity(std::string("20-90"));
  EXPECT_EQ(alone->GetVelocity(), 20);
}

// ---- Guarded setters

TEST_F(NoteTimingTest, HeadSymbolsOutsideTheirRangeAreIgnoredAndAHeadTypeClearsTheSymbol) {
  const auto note = AddNote(0, 30, 240);
  StartOperation();
  // Counted after the operation starts, so the difference below belongs to the setters in this
  // test.
  const std::uint64_t records = m_env.undoManager.GetUndo()->GetUndoCount();
  // Refused values must leave the symbol at 0. 259 and 353 lie on either side of the 300 that is
  // accepted next.
  for (const int ignored : {1, 259, 353, -1}) {
    note->SetHeadSymbol(ignored);
  }
  EXPECT_EQ(note->GetHeadSymbol(), 0);
  note->SetHeadSymbol(300);
  note->SetPatch(5);
  note->SetShowAccidental(false);
  note->SetHeadFlipped(true);
  note->SetOrientation(static_cast<int>(Orientation::Down));
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records + 1) << "one copy per operation";
  // A setter that returned early on an unchanged type would leave symbol 300 in place.
  note->SetHeadType(HeadType::Normal);  // the same type, but a symbol is set
  EXPECT_EQ(note->GetHeadSymbol(), 0);
  EXPECT_EQ(note->GetHeadType(), HeadType::Normal);

  // One undo restores all the fields, since the single copy was taken before the first of them
  // changed.
  m_env.song->Undo();
  EXPECT_EQ(note->GetPatch(), Note::kTrackPatch);
  EXPECT_TRUE(note->GetShowAccidental());
  EXPECT_FALSE(note->IsHeadFlipped());
  EXPECT_EQ(note->GetOrientation(), static_cast<int>(Orientation::Up));
}

TEST_F(NoteTimingTest, SettersOnALockedTrackChangeNothing) {
  const auto note = AddNote(0, 30, 240);
  m_track->SetEditable(false);
  // The typed value picks the numeric overload, not the one that parses a text.
  note->SetVelocity(std::uint16_t{5});
  note->SetDuration(480, 0);
  note->SetPatch(3);
  EXPECT_EQ(note->GetVelocity(), 100);
  EXPECT_EQ(note->GetDuration(), 240);
  EXPECT_EQ(note->GetPatch(), Note::kTrackPatch);
}

// ---- Splitting

TEST_F(NoteTimingTest, SplittingCutsANoteIntoTwoTiedHalvesAndTheOldTieMovesToTheSecond) {
  const auto note = AddNote(0, 30, kCrotchet);
  const auto next = AddNote(kCrotchet, 30, 240);
  const auto oldTie = TieNotes(note, next);
  // The note is written from 0 to 960 but sounds from 10 to 940, as 10 + 960 - 30 = 940. The split
  // has to share out that sound as well as the written length.
  note->SetPlayTickOffset(10);
  note->SetPlayDurationTickOffset(-30);
  note->SetVelocity(std::uint16_t{77});
  StartOperation();
  std::vector<std::uint64_t> ids;

  const auto second = note->SplitAtBeat(kQuaver, 0, ids);
  ASSERT_TRUE(second);
  EXPECT_EQ(note->GetDuration(), kQuaver);
  // The first half sounds from 10 up to the cut at 480, which is 470 ticks or 10 less than
  // written. The second sounds from 480 to 940, which is 460 ticks or 20 less than written.
  EXPECT_EQ(note->GetPlayDurationTickOffset(), -10);
  EXPECT_EQ(second->GetTick(), kQuaver);
  EXPECT_EQ(second->GetDuration(), kQuaver);
  EXPECT_EQ(second->GetPlayTickOffset(), 0);
  EXPECT_EQ(second->GetPlayDurationTickOffset(), -20);
  EXPECT_EQ(second->GetVelocity(), 77);
  EXPECT_EQ(second->GetPitch(), 30);
  EXPECT_TRUE(InSong(second));
  // The tie to the next note keeps its object and only changes its start, as the second half is
  // now the one that touches that note.
  ExpectTie(oldTie, second, next);
  const auto newTie = Connector(note->GetTieRight());
  ExpectTie(newTie, note, second);
  // The caller gets the ids of what was created, the note before the tie. The moved tie is not
  // among them.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{second->GetId(), newTie->GetId()}));

  m_env.song->Undo();
  EXPECT_FALSE(InSong(second));
  EXPECT_FALSE(InSong(newTie));
  EXPECT_EQ(note->GetDuration(), kCrotchet);
  ExpectTie(oldTie, note, next);
}

TEST_F(NoteTimingTest, SplittingAtTheNotesOwnStartOrEndDoesNothing) {
  const auto note = AddNote(480, 30, 240);
  std::vector<std::uint64_t> ids;
  // The note covers 480 to 720. A cut at either edge would leave a piece of no length, and 100 and
  // 1000 lie outside it.
  for (const Tick tick : {480, 720, 100, 1000}) {
    EXPECT_FALSE(note->SplitAtBeat(tick, 0, ids)) << tick;
  }
  m_track->SetEditable(false);
  // 600 is inside the note, so here the lock alone prevents the split.
  EXPECT_FALSE(note->SplitAtBeat(600, 0, ids)) << "a locked track keeps its notes whole";
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(note->GetDuration(), 240);
  EXPECT_EQ(SongNotes().size(), 1u);
}

// ---- Quantising

class QuantiseTest : public NoteTimingTest {
 protected:
  static constexpr Tick kC = 240;  // the crotchet the layout quantises with
  static Note::SmartQuantiseOptions Options(int staccatoIndex, int dotsOrTiesIndex = 0) {
    Note::SmartQuantiseOptions options;
    options.autoResolution = true;
    options.staccatoIndex = staccatoIndex;
    options.dotsOrTiesIndex = dotsOrTiesIndex;
    return options;
  }
  // The written part of a note, with an equality so that whole lists can be compared at once.
  struct Piece {
    Tick tick;
    Tick duration;
    bool operator==(const Piece&) const = default;
  };
  std::vector<Piece> Pieces() const {
    std::vector<Piece> pieces;
    for (const auto& note : SongNotes()) {
      pieces.push_back({note->GetTick(), note->GetDuration()});
    }
    return pieces;
  }
};

TEST_F(QuantiseTest, ANoteAcrossABarLineBecomesTiedCrotchets) {
  // The note runs from 720 to 1200 and crosses the bar line at 960, which cuts it into two pieces
  // of 240.
  const auto note = AddNote(720, 30, 480);
  StartOperation();
  std::vector<std::uint64_t> ids;
  note->VisualQuantise(Options(2), kC, ids);

  // The note is not shortened but replaced: it leaves the song and new notes take its place.
  EXPECT_FALSE(InSong(note));
  EXPECT_EQ(Pieces(), (std::vector<Piece>{{720, 240}, {960, 240}}));
  const auto pieces = SongNotes();
  ASSERT_EQ(pieces.size(), 2u);
  ExpectTie(Connector(pieces[0]->GetTieRight()), pieces[0], pieces[1]);
  // The ids list both pieces first and the tie after them.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{pieces[0]->GetId(), pieces[1]->GetId(),
                                             pieces[0]->GetTieRight()->GetId()}));

  m_env.song->Undo();
  // The very same note object must come back, and the tie made for the pieces must leave the
  // extras list.
  EXPECT_EQ(SongNotes(), std::vector<NotePtr>{note});
  EXPECT_EQ(m_env.song->GetExtrasList().size(), 0u);
}

TEST_F(QuantiseTest, TheLastPieceMayBeDottedUnlessOnlyTiesAreWanted) {
  const auto dotted = AddNote(0, 30, 700);
  std::vector<std::uint64_t> ids;
  // 700 ticks are rounded to 720, which one dotted note of 480 + 240 can hold.
  dotted->VisualQuantise(Options(0), kC, ids);
  ASSERT_EQ(Pieces(), (std::vector<Piece>{{0, 720}}));
  const auto piece = SongNotes().front();
  EXPECT_EQ(piece->GetPlayTickOffset(), 0);
  EXPECT_EQ(piece->GetPlayDurationTickOffset(), -20) << "it still sounds for 700 ticks";
  EXPECT_NE(piece->GetId(), dotted->GetId());

  // Removed so that the next list of pieces holds only the second case.
  m_env.song->DetachFromList(piece, ShouldDelete::Delete);
  const auto tied = AddNote(0, 30, 700);
  // With ties only, the same 720 ticks become 480 and 240.
  tied->VisualQuantise(Options(0, 1), kC, ids);
  EXPECT_EQ(Pieces(), (std::vector<Piece>{{0, 480}, {480, 240}}));
}

TEST_F(QuantiseTest, PlayOffsetsKeepTheSoundingStartAndEnd) {
  // Sounds from 250 for 230 ticks: written from 240 for 240 ticks.
  const auto note = AddNote(250, 30, 230);
  std::vector<std::uint64_t> ids;
  note->VisualQuantise(Options(2), kC, ids);
  const auto piece = SongNotes().front();
  EXPECT_EQ(Pieces(), (std::vector<Piece>{{240, 240}}));
  // The offsets make up for the rounding: 240 + 10 = 250 for the start and 240 - 10 = 230 for the
  // length, so the sound still ends at 480.
  EXPECT_EQ(piece->GetPlayTick(), 250);
  EXPECT_EQ(piece->GetPlayDuration(), 230);
}

// Whichever way a note is cut, its pieces play it as before: the first
// starts to sound where the note did, each takes up the sound where the one
// before left it (so the tie chain is struck once), none sounds for less
// than nothing, and the last stops where the note did.
TEST_F(QuantiseTest, SplitAndQuantisedPiecesPlayTheNoteOnceWithItsOnsetAndEnd) {
  // In the first case the sound runs from 30 to 510 and the cut is at 20, so the first piece
  // sounds for 0 ticks from 30 on. In the second it runs from 0 to 80 and the cut is at 240, so
  // the second piece sounds for 0 ticks from 80.
  const struct {
    const char* cut;
    Tick tick;
    Tick duration;
    int startOffset;
    int durationOffset;
    Tick splitAt;  // 0: a visual quantise instead
  } cases[] = {
      {"split before the note starts to sound", 0, 480, 30, 0, 20},
      {"split after the note has stopped sounding", 0, 480, 0, -400, 240},
      {"split inside the sound", 0, 480, 10, -30, 240},
      {"quantised across a bar line, played late", 730, 480, 0, 0, 0},
      {"quantised across a bar line, played early", 710, 490, 0, 0, 0},
      {"quantised across a bar line with play offsets", 725, 470, 10, -5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    for (const auto& note : SongNotes()) {
      m_env.song->DetachFromList(note, ShouldDelete::Delete);
    }
    const auto note = AddNote(c.tick, 30, c.duration);
    note->SetPlayTickOffset(c.startOffset);
    note->SetPlayDurationTickOffset(c.durationOffset);
    // Worked out from the inputs alone, apart from the code under test. For the last case: 725 +
    // 10 = 735, and 735 + 470 - 5 = 1200.
    const std::int64_t soundStart = std::int64_t{c.tick} + c.startOffset;
    const std::int64_t soundEnd = soundStart + c.duration + c.durationOffset;
    std::vector<std::uint64_t> ids;
    if (c.splitAt != 0) {
      ASSERT_TRUE(note->SplitAtBeat(c.splitAt, 0, ids));
    } else {
      note->VisualQuantise(Options(2), kC, ids);
    }
    const std::vector<NotePtr> pieces = SongNotes();
    // A single piece would pass the checks below without testing a join.
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.front()->GetPlayTick(), soundStart);
    // The tick the sound has reached so far. Each piece must start exactly there, so a gap or an
    // overlap fails at the piece that causes it.
    std::int64_t sounded = soundStart;
    for (std::size_t at = 0; at < pieces.size(); ++at) {
      EXPECT_EQ(pieces[at]->GetPlayTick(), sounded) << "piece " << at;
      EXPECT_GE(pieces[at]->GetPlayDuration(), 0) << "piece " << at;
      sounded = std::int64_t{pieces[at]->GetPlayTick()} + pieces[at]->GetPlayDuration();
      if (at + 1 < pieces.size()) {
        ExpectTie(Connector(pieces[at]->GetTieRight()), pieces[at], pieces[at + 1]);
      }
    }
    EXPECT_EQ(sounded, soundEnd);
  }
}

TEST_F(QuantiseTest, AutoQuantiseSnapsStartAndLengthToAGridFromTheNotesLength) {
  // Allowance 30 (c/8), grid 30 -> 60 -> 120.
  const auto note = AddNote(170, 30, 100);
  note->AutoQuantise(Options(2), kC);
  // On the grid of 120, tick 170 is 50 from 120 and 70 from 240, so it goes down. The length of
  // 100 goes up to 120.
  EXPECT_EQ(note->GetTick(), 120);
  EXPECT_EQ(note->GetDuration(), 120);
}

TEST_F(QuantiseTest, AGridOfNothingOrATinyCrotchetStillEnds) {
  // A fixed resolution of 0 offers no grid to snap to, and the note must come through unchanged.
  Note::SmartQuantiseOptions zero;
  zero.autoResolution = false;
  zero.resolution = 0;
  const auto note = AddNote(7, 30, 5);
  note->AutoQuantise(zero, kC);
  EXPECT_EQ(note->GetTick(), 7);
  EXPECT_EQ(note->GetDuration(), 5);

  std::vector<std::uint64_t> ids;
  note->VisualQuantise(Options(0), 4, ids);  // c/16 is 0 ticks
  EXPECT_FALSE(InSong(note));
  // Only the sum is checked, since how the length is cut into pieces does not matter here.
  Tick written = 0;
  for (const auto& piece : Pieces()) {
    written += piece.duration;
  }
  EXPECT_EQ(written, 6) << "a grid of 2 ticks from 4-tick crotchets";

  const auto other = AddNote(100, 30, 50);
  // The point is that the call returns and still replaces the note, even with a resolution of 0.
  other->VisualQuantise(zero, kC, ids);
  EXPECT_FALSE(InSong(other));
}

}  // namespace
}  // namespace qv
