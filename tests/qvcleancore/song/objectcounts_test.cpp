#include "qvcleancore/song/objectcounts.h"

#include <memory>

#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/ornament.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

class ObjectCountsTest : public ::testing::Test {
 protected:
  ObjectCountsTest() {
    m_upper = m_env.AddStave("Upper");
    m_lower = m_env.AddStave("Lower");
    m_piano = m_env.AddTrack("Piano");
    m_flute = m_env.AddTrack("Flute");
  }

  void File(const std::shared_ptr<IPersistable>& object) { m_list.emplace(object->hashValue(), object); }

  std::shared_ptr<Note> AddNote(const std::shared_ptr<Track>& track, const std::shared_ptr<IStave>& stave,
                                int samples) {
    AfterTouchList afterTouch;
    for (int i = 0; i < samples; ++i) {
      afterTouch.emplace_back(i * 10, 64);
    }
    auto note = Note::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, track, stave, m_nextTick++,
                             35, 120, 100, 0xFFFF, 255, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                             nullptr, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                             ObjectAttributes{}, afterTouch, 0, 0, 0, 0, 0, false);
    File(note);
    return note;
  }

  void AddOrnament(const std::shared_ptr<Track>& track, const std::shared_ptr<IStave>& stave, SymbolIndex code) {
    File(std::make_shared<Ornament>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, track, stave,
                                    m_nextTick++, 35, code, 0, Links{}, ObjectType::Ornament));
  }

  void AddObject(ObjectType type, const std::shared_ptr<Track>& track, const std::shared_ptr<IStave>& stave) {
    test::TestScoreObject::Placement placement;
    placement.tick = m_nextTick++;
    placement.type = type;
    placement.track = track;
    placement.stave = stave;
    File(m_env.MakeObject(placement));
  }

  test::TestSongEnvironment m_env;
  std::shared_ptr<Stave> m_upper;
  std::shared_ptr<Stave> m_lower;
  std::shared_ptr<Track> m_piano;
  std::shared_ptr<Track> m_flute;
  ObjectList m_list;
  Tick m_nextTick = 0;
};

constexpr int kRestCode = 113;
constexpr int kTrillCode = 40;

TEST_F(ObjectCountsTest, AnEmptyListCountsNothing) {
  EXPECT_EQ(CountObjectsOnStave(m_list, nullptr), 0u);
  EXPECT_EQ(CountObjectsOnTrack(m_list, nullptr), 0u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Note, nullptr, nullptr), 0u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::AfterTouch, nullptr, nullptr), 0u);
}

TEST_F(ObjectCountsTest, AfterTouchCountsTheSamplesInsideTheNotes) {
  AddNote(m_piano, m_upper, 3);
  AddNote(m_flute, m_lower, 5);
  AddNote(m_piano, m_lower, 0);
  // A sample filed in a list on its own is no score object and counts nothing.
  File(std::make_shared<AfterTouch>(0, 1));

  const struct {
    const char* what;
    std::shared_ptr<IStave> stave;
    std::shared_ptr<ITrack> track;
    std::size_t count;
  } cases[] = {
      {"no filter", nullptr, nullptr, 8},
      {"upper stave", m_upper, nullptr, 3},
      {"flute track", nullptr, m_flute, 5},
      {"lower stave and piano", m_lower, m_piano, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::AfterTouch, c.stave, c.track), c.count);
  }
  EXPECT_EQ(CountObjectsOnStave(m_list, nullptr), 3u) << "the stray sample is not counted";
}

TEST_F(ObjectCountsTest, RestsAndOtherOrnamentsAreCountedApartAndTogether) {
  AddOrnament(m_piano, m_upper, kRestCode);
  AddOrnament(m_piano, m_upper, kRestCode + 1);
  AddOrnament(m_piano, m_lower, kTrillCode);
  AddNote(m_piano, m_upper, 0);

  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Rest, nullptr, nullptr), 2u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::OrnamentExceptRest, nullptr, nullptr), 1u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Ornament, nullptr, nullptr), 3u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Rest, m_lower, nullptr), 0u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::OrnamentExceptRest, m_lower, m_piano), 1u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Note, nullptr, nullptr), 1u);
}

TEST_F(ObjectCountsTest, FiltersCompareTheObjectsOwnStaveAndTrack) {
  AddObject(ObjectType::Event, m_piano, m_upper);
  AddObject(ObjectType::Event, m_flute, m_upper);
  AddObject(ObjectType::Lyric, m_piano, m_lower);
  AddObject(ObjectType::Event, nullptr, nullptr);

  EXPECT_EQ(CountObjectsOnStave(m_list, nullptr), 4u);
  EXPECT_EQ(CountObjectsOnStave(m_list, m_upper), 2u);
  EXPECT_EQ(CountObjectsOnTrack(m_list, m_piano), 2u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Event, nullptr, nullptr), 3u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Event, m_upper, m_flute), 1u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Lyric, m_upper, nullptr), 0u);
}

TEST_F(ObjectCountsTest, AnObjectWhoseStaveHasGonePassesNoStaveFilter) {
  auto gone = std::make_shared<Stave>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 0, 0, "Gone",
                                      false, false, 0, 7, true, true, false, false);
  AddObject(ObjectType::Event, m_piano, gone);
  AddObject(ObjectType::Event, m_piano, m_upper);
  gone.reset();

  EXPECT_EQ(CountObjectsOnStave(m_list, m_upper), 1u);
  EXPECT_EQ(CountObjectsOnStave(m_list, nullptr), 2u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Event, m_upper, nullptr), 1u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Event, nullptr, m_piano), 2u);
}

}  // namespace
}  // namespace qv
