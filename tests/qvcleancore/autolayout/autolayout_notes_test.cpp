/*
 * Runs the steps that rewrite notes, joining tied ones and cutting overlapping ones, over small
 * songs and compares the note list as text. A case lists its notes as Placed records; AddAll files
 * them, and the case's indexes into that list say which notes to tie, select or leave unselected.
 * RunUndoably wraps the step in one operation and then plays undo and redo over it, so the text
 * compared at the end is the song after redo. The tests at the end check how a split carries into
 * the rests step of a whole run, and what joining does to a beam.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qvcleancore/connectors/tieimpl.h"
#include "tests/qvcleancore/autolayout/autolayout_fixture.h"

namespace qv::test {
namespace {

// One note to file. The defaults let a case give tick, pitch and duration alone; the two play
// offsets move the sounding start and length away from the written ones.
struct Placed {
  Tick tick;
  NotePitch pitch;
  Tick duration;
  int playTickOffset = 0;
  int playDurationOffset = 0;
  int track = 0;  // 0: the fixture's, 1: a second track
  int stave = 0;  // 0: the fixture's, 1: a second stave
};

// Adds a second track and a second stave to the song, so that a case can put notes side by side in
// time which must not be taken together.
class AutoLayoutNotesFixture : public AutoLayoutFixture {
 protected:
  AutoLayoutNotesFixture() {
    m_otherTrack = m_env.AddTrack("Second");
    m_otherStave = m_env.AddStave("Lower");
  }

  // Calls Note::Create itself because AddNoteIn takes no play offsets. Anything but 0 in track or
  // stave means the second one.
  std::shared_ptr<Note> AddPlaced(const Placed& placed) {
    auto note = Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager,
                             placed.track == 0 ? m_track : m_otherTrack, placed.stave == 0 ? m_stave : m_otherStave,
                             placed.tick, placed.pitch, placed.duration, 100, Note::kTrackPatch, 255, 0,
                             Orientation::Up, false, HeadType::Normal, Accent::None, true, ObjectAttributes{},
                             AfterTouchList{}, 0, placed.playTickOffset, placed.playDurationOffset, 0, Links{}, 0,
                             false);
    m_env.song->AddToList(note);
    return note;
  }
  // Returns the notes in the order given, whatever order the song's list sorts them into, so that
  // a case's indexes stay good.
  std::vector<std::shared_ptr<Note>> AddAll(const std::vector<Placed>& placed) {
    std::vector<std::shared_ptr<Note>> notes;
    for (const Placed& p : placed) {
      notes.push_back(AddPlaced(p));
    }
    return notes;
  }
  // "tick:duration:pitch" of every note of the song in the note list's order,
  // with "~tick" of the note its right tie leads to, and "@track.stave" off
  // the fixture's track and stave.
  std::vector<std::string> NotesOfSong() const {
    // The order of the list is part of what is compared: a piece filed at the wrong place fails a
    // case even if its tick and length are right.
    std::vector<std::string> out;
    for (const auto& [key, object] : m_env.song->GetNoteList()) {
      const auto note = std::dynamic_pointer_cast<const Note>(object);
      if (!note) {
        continue;
      }
      std::string text = std::to_string(note->GetTick()) + ":" + std::to_string(note->GetDuration()) + ":" +
                         std::to_string(note->GetPitch());
      if (const auto tie = std::dynamic_pointer_cast<TieImpl>(note->GetTieRight())) {
        // A tie with no end note is written as "~?", so a dangling tie shows up as a difference in
        // the text.
        const auto to = tie->GetTieTo();
        text += "~" + (to ? std::to_string(to->GetTick()) : std::string("?"));
      }
      const bool otherTrack = note->GetTrack() == std::static_pointer_cast<ITrack>(m_otherTrack);
      const bool otherStave = note->GetStave() == std::static_pointer_cast<IStave>(m_otherStave);
      // Notes on the fixture's own track and stave get no suffix; "@0.1" is the first track on the
      // second stave.
      if (otherTrack || otherStave) {
        text += "@" + std::to_string(otherTrack ? 1 : 0) + "." + std::to_string(otherStave ? 1 : 0);
      }
      out.push_back(text);
    }
    return out;
  }
  // Runs the step inside an operation of its own and checks that undo gives
  // back the song as it was and redo the step's result.
  template <typename Step>
  void RunUndoably(Step&& step) {
    // Dump is taken before the operation opens, and again after the step, so both directions are
    // compared with the whole song and not only its notes.
    const auto before = Dump();
    TheSong().StartNewOperation("Auto Layout", 1);
    step();
    const auto after = Dump();
    TheSong().Undo();
    EXPECT_EQ(Dump(), before) << "undo";
    TheSong().Redo();
    EXPECT_EQ(Dump(), after) << "redo";
  }

  std::shared_ptr<Track> m_otherTrack;
  std::shared_ptr<Stave> m_otherStave;
};

// A chain of tied notes and what should be left of it.
struct JoinCase {
  const char* name;
  std::vector<Placed> notes;
  // Index pairs into notes, the earlier note first.
  std::vector<std::pair<int, int>> ties;
  // Indexes in the order of selection, which ALaterNoteSelectedFirst turns round to show that the
  // order does not matter.
  std::vector<int> selected;
  bool locked;
  // Counts the notes absorbed, not the chains: three notes becoming one give 2.
  int joined;
  std::vector<std::string> after;
};

class JoiningTiedNotes : public AutoLayoutNotesFixture, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoiningTiedNotes, JoinsWhatMeetsAtOnePitchAndUndoes) {
  const JoinCase& c = GetParam();
  const auto notes = AddAll(c.notes);
  for (const auto& [from, to] : c.ties) {
    TieNotes(notes[from], notes[to]);
  }
  for (const int index : c.selected) {
    Select(notes[index]);
  }
  // Locking waits until the notes are filed, tied and selected, so that it bears on the step
  // alone.
  m_track->SetEditable(!c.locked);
  const auto run = MakeRun();

  RunUndoably([&] { run->CollapseConsecutiveNotes(0); });

  // The counter belongs to the run, so it still holds the step's count after the undo and redo.
  EXPECT_EQ(run->Stats().notesJoined, c.joined);
  EXPECT_EQ(NotesOfSong(), c.after);
}

// Whether two notes meet is judged by their played times. In PlayedEndsThatMeetJoin the first
// sounds until 0 + 480 - 20 = 460 and the second starts at 480 - 20 = 460, so they join, and the
// result lasts to 460 + 480 = 940. Without the second note's offset 20 ticks stay open and both
// notes remain, though their written ends touch. Where a chain breaks, the head is tied to the
// first note it did not absorb: 0 to 960 is joined, 1000 is not, so the tie goes to 1000.
INSTANTIATE_TEST_SUITE_P(
    Chains, JoiningTiedNotes,
    ::testing::Values(
        JoinCase{"ThreeMeeting", {{0, 35, 480}, {480, 35, 480}, {960, 35, 480}}, {{0, 1}, {1, 2}}, {0}, false, 2,
                 {"0:1440:35"}},
        JoinCase{"AGapStopsTheChain",
                 {{0, 35, 480}, {500, 35, 480}, {980, 35, 480}},
                 {{0, 1}, {1, 2}},
                 {0},
                 false,
                 0,
                 {"0:480:35~500", "500:480:35~980", "980:480:35"}},
        JoinCase{"PlayedEndsThatMeetJoin",
                 {{0, 35, 480, 0, -20}, {480, 35, 480, -20, 0}},
                 {{0, 1}},
                 {0},
                 false,
                 1,
                 {"0:940:35"}},
        JoinCase{"WrittenEndsMeetingWhilePlayedOnesDoNotStay",
                 {{0, 35, 480, 0, -20}, {480, 35, 480}},
                 {{0, 1}},
                 {0},
                 false,
                 0,
                 {"0:480:35~480", "480:480:35"}},
        JoinCase{"AnotherPitchStopsItAndWhatLiesBeyond",
                 {{0, 35, 480}, {480, 36, 480}, {960, 36, 480}},
                 {{0, 1}, {1, 2}},
                 {0},
                 false,
                 0,
                 {"0:480:35~480", "480:480:36~960", "960:480:36"}},
        JoinCase{"TheHeadTakesOverTheTieWhereTheChainBreaks",
                 {{0, 35, 480}, {480, 35, 480}, {1000, 35, 480}, {1480, 35, 480}},
                 {{0, 1}, {1, 2}, {2, 3}},
                 {0},
                 false,
                 1,
                 {"0:960:35~1000", "1000:480:35~1480", "1480:480:35"}},
        JoinCase{"FromTheSelectedSecondNote",
                 {{0, 35, 480}, {480, 35, 480}, {960, 35, 240}},
                 {{0, 1}, {1, 2}},
                 {1},
                 false,
                 1,
                 {"0:480:35~480", "480:720:35"}},
        JoinCase{"AnAbsorbedNoteIsNoHead",
                 {{0, 35, 240}, {240, 35, 240}, {480, 35, 240}},
                 {{0, 1}, {1, 2}},
                 {0, 1, 2},
                 false,
                 2,
                 {"0:720:35"}},
        JoinCase{"ALaterNoteSelectedFirst", {{0, 35, 240}, {240, 35, 240}}, {{0, 1}}, {1, 0}, false, 1, {"0:480:35"}},
        JoinCase{"EachNoteOfAChordFollowsItsOwnTie",
                 {{0, 35, 480}, {0, 37, 480}, {480, 35, 480}, {480, 38, 480}},
                 {{0, 2}, {1, 3}},
                 {0, 1},
                 false,
                 1,
                 {"0:960:35", "0:480:37~480", "480:480:38"}},
        JoinCase{"ALockedTrackKeepsItsChain",
                 {{0, 35, 480}, {480, 35, 480}},
                 {{0, 1}},
                 {0},
                 true,
                 0,
                 {"0:480:35~480", "480:480:35"}}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

// Notes that may overlap and the pieces that should come out.
struct SplitCase {
  const char* name;
  std::vector<Placed> notes;
  // Unlike in JoinCase, the indexes name the exceptions; the other notes are selected.
  std::vector<int> unselected;
  bool locked;
  // Counts cuts, not notes: in AChordOfThreeLengthsIsCutAtEachEnd pitch 38 is cut twice and pitch
  // 37 once, which gives 3.
  int split;
  std::vector<std::string> after;
};

class SplittingOverlaps : public AutoLayoutNotesFixture, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplittingOverlaps, CutsSelectedNotesOfOneStaveAndTrackIntoEqualTiedPiecesAndUndoes) {
  const SplitCase& c = GetParam();
  const auto notes = AddAll(c.notes);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (std::find(c.unselected.begin(), c.unselected.end(), static_cast<int>(i)) == c.unselected.end()) {
      Select(notes[i]);
    }
  }
  m_track->SetEditable(!c.locked);
  const auto run = MakeRun();

  RunUndoably([&] { run->SplitOverlaps(); });

  EXPECT_EQ(run->Stats().notesSplit, c.split);
  EXPECT_EQ(NotesOfSong(), c.after);
}

// A chord is cut at its shortest end or at the next onset, whichever comes first, and the pieces
// left over take part in the next chord. In ANoteIsCutAtTheNextOnsetAndItsPieceJoinsThatChord
// pitch 35 is cut at 240; its piece ends at 480 beside pitch 37, which would last to 1200, so 37
// is cut at 480 and 720 ticks remain. The last chord of a stave and track is left unequal, which
// is why many cases end with a note at 1920: it makes the chords before it eligible.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, SplittingOverlaps,
    ::testing::Values(
        SplitCase{"ACrotchetAndAMinimBeforeALaterChord",
                  {{0, 35, 480}, {0, 37, 960}, {1920, 35, 480}},
                  {},
                  false,
                  1,
                  {"0:480:35", "0:480:37~480", "480:480:37", "1920:480:35"}},
        SplitCase{"ANoteIsCutAtTheNextOnsetAndItsPieceJoinsThatChord",
                  {{0, 35, 480}, {240, 37, 960}, {1920, 35, 480}},
                  {},
                  false,
                  2,
                  {"0:240:35~240", "240:240:35", "240:240:37~480", "480:720:37", "1920:480:35"}},
        SplitCase{"PiecesCarryOverSeveralOnsets",
                  {{0, 35, 960}, {240, 37, 240}, {480, 38, 480}},
                  {},
                  false,
                  2,
                  {"0:240:35~240", "240:240:35~480", "240:240:37", "480:480:35", "480:480:38"}},
        SplitCase{"AChordOfThreeLengthsIsCutAtEachEnd",
                  {{0, 35, 240}, {0, 37, 480}, {0, 38, 960}, {1920, 35, 480}},
                  {},
                  false,
                  3,
                  {"0:240:35", "0:240:37~240", "0:240:38~240", "240:240:37", "240:240:38~480", "480:480:38",
                   "1920:480:35"}},
        SplitCase{"AnEqualChordStaysWhole", {{0, 35, 480}, {0, 37, 480}}, {}, false, 0, {"0:480:35", "0:480:37"}},
        SplitCase{"TheLastChordKeepsUnequalLengths",
                  {{0, 35, 480}, {0, 37, 960}},
                  {},
                  false,
                  0,
                  {"0:480:35", "0:960:37"}},
        SplitCase{"AnUnselectedOverlapIsIgnored",
                  {{0, 35, 960}, {240, 37, 240}, {1920, 35, 480}},
                  {1},
                  false,
                  0,
                  {"0:960:35", "240:240:37", "1920:480:35"}},
        SplitCase{"AnotherTrackOfTheStaveIsNoOverlap",
                  {{0, 35, 960}, {240, 37, 240, 0, 0, 1, 0}, {1920, 35, 480}},
                  {},
                  false,
                  0,
                  {"0:960:35", "240:240:37@1.0", "1920:480:35"}},
        SplitCase{"AnotherStaveIsNoOverlap",
                  {{0, 35, 960}, {240, 37, 240, 0, 0, 0, 1}, {1920, 35, 480}},
                  {},
                  false,
                  0,
                  {"0:960:35", "240:240:37@0.1", "1920:480:35"}},
        SplitCase{"EachStaveIsCutOnItsOwn",
                  {{0, 35, 960}, {0, 37, 480, 0, 0, 0, 1}, {240, 35, 240}, {1920, 35, 480, 0, 0, 0, 1}},
                  {},
                  false,
                  1,
                  {"0:240:35~240", "0:480:37@0.1", "240:240:35", "240:720:35", "1920:480:35@0.1"}},
        SplitCase{"ALockedTrackKeepsItsNotes",
                  {{0, 35, 960}, {240, 37, 240}, {1920, 35, 480}},
                  {},
                  true,
                  0,
                  {"0:960:35", "240:240:37", "1920:480:35"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// In a whole run the rests step's walk is the split step's own with the
// pieces merged in: a gap is measured from the end of the pieces, not from
// the shortened note.
TEST_F(AutoLayoutNotesFixture, TheRestsAfterASplitFollowItsPieces) {
  // Pitch 35 is cut at 240, where 37 enters, and at 480, where 37 ends. Its last piece ends at
  // 960, so the silence before the note at 1920 is 960 ticks.
  for (const auto& note : AddAll({{0, 35, 960}, {240, 37, 240}, {1920, 35, 480}})) {
    Select(note);
  }
  m_args = NoSteps();
  m_args.visualQuantise = true;
  m_args.autoResolution = true;
  m_args.autoSplit = true;
  m_args.autoRest = true;
  m_env.song->StartNewOperation("Auto Layout", 1);

  const AutoLayoutStats stats = MakeRun()->Execute();

  EXPECT_EQ(stats.notesSplit, 2);
  EXPECT_EQ(NotesOfSong(),
            (std::vector<std::string>{"0:240:35~240", "240:240:35~480", "240:240:37", "480:480:35", "1920:480:35"}));
  // Only the gap after the last piece: a minim rest at the half bar.
  ASSERT_EQ(m_madeRests.size(), 1u);
  EXPECT_EQ(m_madeRests[0]->GetTick(), 960);
  EXPECT_EQ(m_madeRests[0]->GetCharCode(), 114);
}

TEST_F(AutoLayoutNotesFixture, AJoinedNoteKeepsItsBeamWhenTwoDotsAreAllowedToWriteIt) {
  // A quaver, a semiquaver and a demisemiquaver tied: a double-dotted quaver,
  // which keeps its tail and so its beam; with one dot at most it is written
  // as a note without a tail, which leaves the beam.
  for (const int allow : {1, 0}) {
    // Both passes use one song, so the second starts a bar later to stay clear of the notes left
    // by the first.
    SCOPED_TRACE(allow);
    const Tick start = allow == 1 ? 0 : kBar;
    const auto notes = AddAll({{start, 35, 240}, {start + 240, 35, 120}, {start + 360, 35, 60}, {start + 420, 37, 60}});
    TieNotes(notes[0], notes[1]);
    TieNotes(notes[1], notes[2]);
    // Only the head and the untied last note are beamed; the two notes to be absorbed are not in
    // the beam.
    const auto beam = BeamNotes({notes[0], notes[3]});
    // Leaves this pass's head as the one selected note, without the head of the pass before.
    Selection().Clear();
    Select(notes[0]);
    const auto run = MakeRun();

    RunUndoably([&] { run->CollapseConsecutiveNotes(allow); });

    EXPECT_EQ(run->Stats().notesJoined, 2);
    // 240 + 120 + 60 = 420. It is read from the note created above after an undo and a redo, so
    // redo has to bring the result back to that same object.
    EXPECT_EQ(notes[0]->GetDuration(), 420);
    EXPECT_EQ(notes[0]->GetBeam() != nullptr, allow == 1);
  }
}

}  // namespace
}  // namespace qv::test
