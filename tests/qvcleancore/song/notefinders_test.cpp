/*
 * Checks the search for the nearest note start after or before a tick, and the lookup of a note at
 * an exact tick. AddNote files objects in the song, and Adjacent passes the song's note list on to
 * FindAdjacentNoteTick. A null track or stave sets no restriction, and an empty result means that
 * no note qualifies.
 */
#include "qvcleancore/song/notefinders.h"

#include <gtest/gtest.h>

#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::TestScoreObject;

class NoteFindersTest : public ::testing::Test {
 protected:
  NoteFindersTest() {
    m_piano = m_env.AddTrack("Piano");
    m_upper = m_env.AddStave("Upper");
    m_lower = m_env.AddStave("Lower");
  }

  std::shared_ptr<TestScoreObject> AddNote(Tick tick, const std::shared_ptr<Track>& track = nullptr,
                                           const std::shared_ptr<Stave>& stave = nullptr,
                                           ObjectType type = ObjectType::Note) {
    TestScoreObject::Placement placement;
    placement.tick = tick;
    placement.pitch = 35;
    placement.type = type;
    placement.track = track;
    placement.stave = stave;
    auto note = m_env.MakeObject(placement);
    m_env.song->AddToList(note);
    return note;
  }

  std::optional<Tick> Adjacent(Tick from, bool after, bool skipTies, const ITrack* track = nullptr,
                               const IStave* stave = nullptr) const {
    return FindAdjacentNoteTick(m_env.song->GetNoteList(), from, track, stave, after, skipTies);
  }

  test::TestSongEnvironment m_env;
  std::shared_ptr<Track> m_piano;
  std::shared_ptr<Stave> m_upper;
  std::shared_ptr<Stave> m_lower;
};

TEST_F(NoteFindersTest, TheNearestStartLiesStrictlyAfterOrBeforeTheTick) {
  AddNote(0);
  AddNote(480);
  AddNote(960);
  AddNote(1440, nullptr, nullptr, ObjectType::Lyric);
  EXPECT_EQ(Adjacent(480, true, true), 960);
  EXPECT_EQ(Adjacent(480, false, true), 0);
  EXPECT_EQ(Adjacent(960, true, true), std::nullopt) << "only notes count";
  EXPECT_EQ(Adjacent(0, false, true), std::nullopt);
  // The search may begin before the song does and then reaches the note at 0.
  EXPECT_EQ(Adjacent(-5, true, false), 0);
}

TEST_F(NoteFindersTest, ANoteThatContinuesATieIsNoStartUnlessAnotherStartsThere) {
  AddNote(0);
  const auto continuation = AddNote(480);
  AddNote(960);
  // A left tie is what marks the note as a continuation. The partner is a fresh object that is not
  // filed, so it need not be in the list.
  continuation->SetTieLeft(m_env.MakeObject(0));
  EXPECT_EQ(Adjacent(0, true, true), 960);
  EXPECT_EQ(Adjacent(0, true, false), 480);
  EXPECT_EQ(Adjacent(960, false, true), 0);
  // A note without a tie beside the continuation makes 480 a start again, so the tick is judged by
  // its notes together and not by the first one met.
  AddNote(480);
  EXPECT_EQ(Adjacent(0, true, true), 480);
}

// The filter itself is the counts' one (PassesStaveAndTrackFilter), tested
// case by case with them; here only that the finder applies it.
TEST_F(NoteFindersTest, TheTrackAndStaveFiltersApply) {
  AddNote(480, m_piano, m_upper);
  AddNote(960, nullptr, m_lower);
  EXPECT_EQ(Adjacent(0, true, true, m_piano.get()), 480);
  // The note at 960 has no track, so it cannot pass a track filter.
  EXPECT_EQ(Adjacent(500, true, true, m_piano.get()), std::nullopt);
  EXPECT_EQ(Adjacent(500, true, true, nullptr, m_lower.get()), 960);
}

TEST_F(NoteFindersTest, TheNoteAtATickIsTheFirstInTheListOrTheOneOnTheStave) {
  const auto upper = AddNote(480, nullptr, m_upper);
  const auto lower = AddNote(480, nullptr, m_lower);
  AddNote(480, nullptr, nullptr, ObjectType::Lyric);
  // Both notes match the tick, and without a stave the one filed first is returned. The tick must
  // match exactly: 481 finds nothing.
  EXPECT_EQ(FindNoteAtTick(m_env.song->GetNoteList(), 480, nullptr), upper);
  EXPECT_EQ(FindNoteAtTick(m_env.song->GetNoteList(), 480, m_lower.get()), lower);
  EXPECT_EQ(FindNoteAtTick(m_env.song->GetNoteList(), 481, nullptr), nullptr);
}

}  // namespace
}  // namespace qv
