/*
 * Exercises the song edits that delete time, insert time and shift the selected objects along the
 * timeline. A typical test places objects through the fixture, takes a Dump, runs one edit and
 * checks ticks and list membership, then calls Undo and compares a second Dump with the first. The
 * first Dump has to come after the setup and before the edit, or the comparison would measure the
 * setup as well. The delete and insert calls take a distance, a start tick and a stave, and a null
 * stave makes them act on the whole song, time signatures included.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcleancore/values/bar_beat_tick.h"
#include "tests/qvcleancore/song/song_ops_fixture.h"

namespace qv {
namespace {

// One bar with no extra beats or ticks, the distance used by the delete and insert tests that
// expect a change.
const BarBeatTick kOneBar(1, 0, 0, false, 1);

class SongTimeOpsTest : public test::SongOpsFixture {
 protected:
  // The tests hold their own shared pointers, so a removed object stays alive and still has a
  // tick. Its removal shows up in the song's list and not in the pointer.
  bool InSong(const std::shared_ptr<const IPersistable>& object) const { return m_env.song->IsInList(object); }
};

TEST_F(SongTimeOpsTest, DeletingABarOfTimeRemovesItsObjectsAndMovesLaterOnesBack) {
  const auto before0 = AddNote(0, 35, 480);
  const auto atStart = AddNote(kBar, 35, 480);
  const auto inside = AddNote(3000, 36, 480);
  const auto atEnd = AddNote(2 * kBar, 37, 480);
  const auto later = AddNote(2 * kBar + 160, 38, 480);
  const auto keyInside = AddKeySig(2400, m_stave);
  const auto keyLater = AddKeySig(3 * kBar, m_stave);
  const auto timeSigLater = AddTimeSig(2 * kBar);
  Select(inside);
  const auto before = Dump();

  // Cuts the stretch from kBar up to, but not including, 2 * kBar. What lies at or past its end
  // moves back by kBar: the note at 2 * kBar + 160 lands on kBar + 160, and the key signature at 3
  // * kBar on 2 * kBar.
  TheSong().DeleteTime(kOneBar, kBar, nullptr, "Delete Region");

  EXPECT_EQ(UndoName(), "Delete Region");
  EXPECT_EQ(before0->GetTick(), 0);
  EXPECT_FALSE(InSong(atStart));  // the start belongs to the stretch
  EXPECT_FALSE(InSong(inside));
  EXPECT_FALSE(InSong(keyInside));
  EXPECT_TRUE(InSong(atEnd));  // the end does not
  EXPECT_EQ(atEnd->GetTick(), kBar);
  EXPECT_EQ(later->GetTick(), kBar + 160);
  EXPECT_EQ(keyLater->GetTick(), 2 * kBar);
  EXPECT_EQ(timeSigLater->GetTick(), kBar);

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongTimeOpsTest, DeletingTimeOnOneStaveLeavesOtherStavesAndGlobalsAlone) {
  const auto lower = m_env.AddStave("Lower");
  const auto goes = AddNote(kBar, 35, 480);
  const auto moves = AddNote(2 * kBar, 35, 480);
  const auto otherInside = AddNoteOn(lower, kBar, 35, 480);
  const auto otherLater = AddNoteOn(lower, 2 * kBar, 35, 480);
  const auto otherKey = AddKeySig(2 * kBar, lower);
  const auto timeSigInside = AddTimeSig(kBar + 480);
  const auto timeSigLater = AddTimeSig(3 * kBar);
  const auto before = Dump();

  // With a stave given, the edit is limited to that stave's objects. Time signatures belong to the
  // whole song, so the one inside the stretch survives and the one after it keeps its tick, as do
  // the notes and the key signature on the other stave.
  TheSong().DeleteTime(kOneBar, kBar, m_stave, "Delete Region");

  EXPECT_FALSE(InSong(goes));
  EXPECT_EQ(moves->GetTick(), kBar);
  EXPECT_TRUE(InSong(otherInside));
  EXPECT_EQ(otherInside->GetTick(), kBar);
  EXPECT_EQ(otherLater->GetTick(), 2 * kBar);
  EXPECT_EQ(otherKey->GetTick(), 2 * kBar);
  EXPECT_TRUE(InSong(timeSigInside));
  EXPECT_EQ(timeSigInside->GetTick(), kBar + 480);
  EXPECT_EQ(timeSigLater->GetTick(), 3 * kBar);

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongTimeOpsTest, InsertingTimeMovesEverythingFromTheStartButObjectsBeforeTheSong) {
  const auto first = AddNote(0, 35, 480);
  const auto later = AddNote(1000, 36, 480);
  const auto key = AddKeySig(960, m_stave);
  const auto timeSig = AddTimeSig(kBar);
  // A negative tick puts this object before the song, so an insertion at 0 must pass it by.
  const auto beforeSong = m_env.AddObject(-5);
  Select(later);
  const auto before = Dump();

  // The start is included: the note at tick 0 moves to kBar along with everything after it.
  TheSong().InsertTime(kOneBar, 0, nullptr, "Insert Region");

  EXPECT_EQ(UndoName(), "Insert Region");
  EXPECT_EQ(first->GetTick(), kBar);
  EXPECT_EQ(later->GetTick(), kBar + 1000);
  EXPECT_EQ(key->GetTick(), kBar + 960);
  EXPECT_EQ(timeSig->GetTick(), 2 * kBar);
  EXPECT_EQ(beforeSong->GetTick(), -5);
  EXPECT_TRUE(Selection().Contains(later.get()));  // the selection is not touched
  EXPECT_EQ(Selection().size(), 1u);

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongTimeOpsTest, ShiftingTheSelectionMovesByBarsBeatsAndTicksButNotBeforeTheStart) {
  // Rows give the distance, the tick a note starts from and the tick it should reach. In the
  // first, 100 plus one bar, one beat of 480 and 10 ticks makes kBar + 590. Going back a bar from
  // inside bar 0 keeps the bar and the offset, so 100 stays 100, while 500 ticks back from 100
  // would be -400 and stops at 0.
  const struct {
    int bars;
    int beats;
    int ticks;
    Tick from;
    Tick expected;
  } cases[] = {
      {1, 1, 10, 100, kBar + 480 + 110},
      {-1, 0, 0, kBar + 100, 100},
      {-1, 0, 0, 100, 100},  // bar -1 counts as bar 0
      {0, 0, -500, 100, 0},
      {0, -1, 0, 2 * kBar, 2 * kBar - 480},
  };
  for (const auto& c : cases) {
    const auto note = AddNote(c.from, 35, 240);
    const auto unselected = AddNote(c.from, 36, 240);
    // Notes from earlier rows stay in the song, because Undo takes back just the shift. Clearing
    // the selection keeps them from being shifted together with this row's note.
    Selection().DeselectAll();
    Select(note);
    const auto before = Dump();

    TheSong().ShiftSelected(c.bars, c.beats, c.ticks, "Shift");

    EXPECT_EQ(note->GetTick(), c.expected) << c.bars << ":" << c.beats << ":" << c.ticks << " from " << c.from;
    EXPECT_EQ(unselected->GetTick(), c.from);
    EXPECT_EQ(UndoName(), "Shift");
    EXPECT_TRUE(Selection().Contains(note.get()));
    TheSong().Undo();
    EXPECT_EQ(Dump(), before);
  }
}

TEST_F(SongTimeOpsTest, EmptyDistancesAndTheReservedSlotStartNothing) {
  const auto note = AddNote(kBar, 35, 480);
  Select(note);
  const auto before = Dump();
  // Comparing the undo count as well as the Dump catches a call that opens an operation without
  // changing anything, which would leave the user an undo step with no effect.
  const auto undoCount = UndoCount();
  const BarBeatTick empty(0, 0, 0, true, 1);

  TheSong().ShiftSelected(0, 0, 0, "Shift");
  TheSong().DeleteTime(empty, 0, nullptr, "Delete Region");
  TheSong().InsertTime(empty, 0, nullptr, "Insert Region");
  TheSong().Reserved55();

  EXPECT_EQ(UndoCount(), undoCount);
  EXPECT_EQ(Dump(), before);
}

}  // namespace
}  // namespace qv
