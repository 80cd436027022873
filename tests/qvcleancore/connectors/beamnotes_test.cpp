/*
 * Exercises the BeamNotes queries on a list of weak note references: the first, last, highest and
 * lowest notes, the outer notes of the first and last chords, and the notes farthest from the line
 * that joins the two ends. Each test adds notes through the fixture, which keeps an owning pointer
 * in one vector and puts a weak one in the list. A test can therefore make a list entry expire by
 * dropping its owner. The queries get the list as their argument and are compared by note
 * identity.
 */
#include "qvcleancore/connectors/beamnotes.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "tests/qvcleancore/connectors/test_tieable.h"

namespace qv {
namespace {

using test::TestTieable;

class BeamNotesTest : public ::testing::Test {
 protected:
  // A live note kept by the fixture; its weak reference goes to the list.
  std::shared_ptr<TestTieable> Add(Tick tick, NotePitch pitch) {
    TestTieable::Shape shape;
    shape.tick = tick;
    shape.pitch = pitch;
    // Context, notifier and undo manager are null and the song is empty, so the queries under test
    // have only what the shape gives the note.
    auto note = std::make_shared<TestTieable>(nullptr, std::weak_ptr<ISong>(), nullptr, nullptr, shape);
    m_notes.push_back(note);
    m_list.emplace_back(note);
    return note;
  }

  // Erasing an owner here expires the list entry only if the test has not kept the pointer that
  // Add returned.
  std::vector<std::shared_ptr<TestTieable>> m_notes;
  BeamNoteList m_list;
};

TEST_F(BeamNotesTest, ANoteListWhoseNotesHaveAllGoneAnswersEmptyEverywhere) {
  Add(0, 30);
  Add(240, 32);
  // The results of Add were dropped above, so this frees both notes while the list still holds two
  // expired entries.
  m_notes.clear();
  const BeamNoteExtremes extremes = BeamNotes::Collect(m_list);
  EXPECT_FALSE(extremes.first || extremes.last || extremes.highest || extremes.lowest);
  EXPECT_FALSE(BeamNotes::FirstChordTop(m_list));
  EXPECT_FALSE(BeamNotes::FirstChordBottom(m_list));
  EXPECT_FALSE(BeamNotes::LastChordTop(m_list));
  EXPECT_FALSE(BeamNotes::LastChordBottom(m_list));
  EXPECT_FALSE(BeamNotes::FarthestAboveLine(m_list));
  EXPECT_FALSE(BeamNotes::FarthestBelowLine(m_list));
}

TEST_F(BeamNotesTest, ASingleNoteAnswersEveryQuery) {
  const auto only = Add(120, 33);
  const BeamNoteExtremes extremes = BeamNotes::Collect(m_list);
  EXPECT_EQ(extremes.first, only);
  EXPECT_EQ(extremes.last, only);
  EXPECT_EQ(extremes.highest, only);
  EXPECT_EQ(extremes.lowest, only);
  for (const auto& answer : {BeamNotes::FirstChordTop(m_list), BeamNotes::FirstChordBottom(m_list),
                             BeamNotes::LastChordTop(m_list), BeamNotes::LastChordBottom(m_list),
                             BeamNotes::FarthestAboveLine(m_list), BeamNotes::FarthestBelowLine(m_list)}) {
    EXPECT_EQ(answer, only);
  }
}

TEST_F(BeamNotesTest, ChordQueriesPickTheOuterNotesOfTheFirstAndLastChords) {
  const auto chordLow = Add(0, 28);
  const auto chordMid = Add(0, 31);
  const auto chordHigh = Add(0, 35);
  // The highest note of the list lies in neither outer chord, so it must appear in the extremes
  // but not as a chord top.
  Add(240, 40);
  const auto lastLow = Add(480, 29);
  const auto lastHigh = Add(480, 33);
  EXPECT_EQ(BeamNotes::FirstChordTop(m_list), chordHigh);
  EXPECT_EQ(BeamNotes::FirstChordBottom(m_list), chordLow);
  EXPECT_EQ(BeamNotes::LastChordTop(m_list), lastHigh);
  EXPECT_EQ(BeamNotes::LastChordBottom(m_list), lastLow);
  const BeamNoteExtremes extremes = BeamNotes::Collect(m_list);
  // The notes were added from low to high, so chordLow and lastHigh are also the front and back of
  // the list.
  EXPECT_EQ(extremes.first, chordLow);
  EXPECT_EQ(extremes.last, lastHigh);
  EXPECT_EQ(extremes.highest->GetPitch(), 40);
  EXPECT_EQ(extremes.lowest, chordLow);
  (void)chordMid;
}

TEST_F(BeamNotesTest, EqualStepsAtOneTickGiveTheEarlierNote) {
  const auto earlier = Add(0, 30);
  Add(0, 30);
  // A later note of equal pitch must not replace the one already found, for the highest as well as
  // for the lowest.
  const BeamNoteExtremes extremes = BeamNotes::Collect(m_list);
  EXPECT_EQ(extremes.highest, earlier);
  EXPECT_EQ(extremes.lowest, earlier);
  EXPECT_EQ(BeamNotes::FirstChordTop(m_list), earlier);
  EXPECT_EQ(BeamNotes::FirstChordBottom(m_list), earlier);
  EXPECT_EQ(BeamNotes::LastChordTop(m_list), earlier);
  EXPECT_EQ(BeamNotes::LastChordBottom(m_list), earlier);
}

TEST_F(BeamNotesTest, TheLineQueriesFindTheNoteFarthestFromTheLineJoiningTheEnds) {
  const auto first = Add(0, 30);
  const auto middle = Add(240, 36);
  Add(480, 32);
  // The line from 30 to 32 passes 31 at tick 240: the middle note is 5 above
  // it, and no note lies below it, so the first note (0) wins below.
  EXPECT_EQ(BeamNotes::FarthestAboveLine(m_list), middle);
  // The last note also lies on the line, at distance 0, so the tie goes to the earlier of the two.
  EXPECT_EQ(BeamNotes::FarthestBelowLine(m_list), first);
}

TEST_F(BeamNotesTest, TheLineBelowIsRoundedToWholeStepsHalvesAwayFromZero) {
  Add(0, 30);
  const auto dip = Add(120, 30);
  Add(240, 31);
  // At tick 120 the line stands at 30.5, rounded to 31: the second note is 1
  // below it. On the exact line (above) the first note is as high as any.
  EXPECT_EQ(BeamNotes::FarthestBelowLine(m_list), dip);
  // Against the unrounded line the distances are 0, -0.5 and 0, and the earlier zero wins.
  EXPECT_EQ(BeamNotes::FarthestAboveLine(m_list), m_notes.front());
}

TEST_F(BeamNotesTest, NotesThatHaveGoneAreSkipped) {
  Add(0, 50);
  const auto second = Add(240, 30);
  const auto third = Add(480, 34);
  // The erased note, at tick 0 and pitch 50, would otherwise be both the first and the highest.
  m_notes.erase(m_notes.begin());
  const BeamNoteExtremes extremes = BeamNotes::Collect(m_list);
  EXPECT_EQ(extremes.first, second);
  EXPECT_EQ(extremes.highest, third);
  EXPECT_EQ(BeamNotes::FirstChordTop(m_list), second);
}

TEST_F(BeamNotesTest, StepsOutsideTheSearchRangeAreNeverChosen) {
  const auto zero = Add(0, 0);
  // Nothing lies above step 0 or below 9999 except where noted.
  const BeamNoteExtremes extremes = BeamNotes::Collect(m_list);
  // A pitch must be above 0 to count as highest, so a note exactly on the bound is passed over.
  EXPECT_FALSE(extremes.highest);
  EXPECT_EQ(extremes.lowest, zero);
  EXPECT_EQ(BeamNotes::FirstChordTop(m_list), zero) << "the first note stands in for the chord";
  // The last chord has no such fallback: with no pitch above 0 its top is empty.
  EXPECT_FALSE(BeamNotes::LastChordTop(m_list));
  // The note at step 0 is still alive, so the list must be emptied for the next note to stand
  // alone.
  m_list.clear();
  Add(0, 9999);
  EXPECT_FALSE(BeamNotes::FirstChordBottom(m_list));
  EXPECT_FALSE(BeamNotes::FarthestBelowLine(m_list));
}

}  // namespace
}  // namespace qv
