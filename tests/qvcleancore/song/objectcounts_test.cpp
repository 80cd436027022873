/*
 * Checks how the objects in a list are counted by stave, by track and by type, and the filter that
 * decides whether an object belongs to a given stave and track. The helpers build notes, ornaments
 * and plain test objects and file them in a list held by the fixture. A null stave or track leaves
 * that side unrestricted. Some types do not count entries one for one: after-touch counts the
 * samples held inside notes, and rests are picked out of the ornaments.
 */
#include "qvcleancore/song/objectcounts.h"

#include <memory>

#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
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

  // Puts the object straight into the list under its hash value, without going through the song.
  // It takes any IPersistable, so that a bare after-touch sample can be filed too.
  void File(const std::shared_ptr<IPersistable>& object) { m_list.emplace(object->hashValue(), object); }

  std::shared_ptr<Note> AddNote(const std::shared_ptr<Track>& track, const std::shared_ptr<IStave>& stave,
                                int samples) {
    AfterTouchList afterTouch;
    for (int i = 0; i < samples; ++i) {
      // The number of samples is what the tests count; their first values run 0, 10, 20 and so on,
      // with the same second value throughout.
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
  // Separate from the lists of the song, so that what the environment holds there does not enter
  // the counts.
  ObjectList m_list;
  // Moved on by the three Add helpers, so the objects they file lie at different ticks.
  Tick m_nextTick = 0;
};

constexpr int kRestCode = 113;
// Together with 113 and 114, which the test below counts as rests, this gives a code from the
// other side of the division.
constexpr int kTrillCode = 40;

TEST_F(ObjectCountsTest, AnEmptyListCountsNothing) {
  // An empty list with null filters must give zero, also for after-touch, which has to look inside
  // notes.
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

  // Unfiltered, the three notes hold 3 + 5 + 0 = 8 samples. In the last case the lower stave rules
  // out the piano note with three samples and the piano rules out the flute note with five, which
  // leaves the note without samples.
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
  // This count goes by entries and not by samples, so the three notes give 3.
  EXPECT_EQ(CountObjectsOnStave(m_list, nullptr), 3u) << "the stray sample is not counted";
}

TEST_F(ObjectCountsTest, RestsAndOtherOrnamentsAreCountedApartAndTogether) {
  // Rests are filed as ornaments and told apart by their symbol code. Rest and OrnamentExceptRest
  // therefore divide what Ornament counts, 2 + 1 = 3, and the note falls under none of the three.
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

// The one filter of the counts and the note finders, case by case.
TEST_F(ObjectCountsTest, TheStaveAndTrackFilterPassesOnlyTheObjectsOwnStaveAndTrack) {
  // This stave and the track below are held by local handles that are not const, so that the test
  // can let them go later.
  auto goneStave = std::make_shared<Stave>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 0, 0, "Gone",
                                           false, false, 0, 7, true, true, false, false);
  auto goneTrack = Track::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, "Gone", 0, 0, "",
                                 Track::kDefaultColour, 0, 64, TrackFlags{}, 0);
  // Leaves the objects unfiled, since the filter is tried on single objects first and the list is
  // filled afterwards.
  const auto make = [this](const std::shared_ptr<Track>& track, const std::shared_ptr<IStave>& stave) {
    test::TestScoreObject::Placement placement;
    placement.type = ObjectType::Event;
    placement.track = track;
    placement.stave = stave;
    return m_env.MakeObject(placement);
  };
  const auto pianoUpper = make(m_piano, m_upper);
  const auto fluteUpper = make(m_flute, m_upper);
  const auto pianoLower = make(m_piano, m_lower);
  const auto nowhere = make(nullptr, nullptr);
  const auto onGoneStave = make(m_piano, goneStave);
  const auto onGoneTrack = make(goneTrack, m_upper);
  // Let go after the objects were made with them and before the cases run, so that the filter
  // meets objects whose stave or track no longer exists.
  goneStave.reset();
  goneTrack.reset();

  // The gone ones show that the two sides are judged apart: an object that lost its stave fails a
  // stave filter but still passes for its own track. With no filter at all even an object without
  // either passes.
  const struct {
    const char* what;
    // A reference is enough here, because the shared pointers above live until the end of the
    // test.
    const MusicObjectBase& object;
    const IStave* stave;
    const ITrack* track;
    bool passes;
  } cases[] = {
      {"no filter", *pianoUpper, nullptr, nullptr, true},
      {"its own stave", *pianoUpper, m_upper.get(), nullptr, true},
      {"another stave", *pianoLower, m_upper.get(), nullptr, false},
      {"its own track", *pianoLower, nullptr, m_piano.get(), true},
      {"another track", *fluteUpper, nullptr, m_piano.get(), false},
      {"its own stave and track", *fluteUpper, m_upper.get(), m_flute.get(), true},
      {"its stave, another track", *pianoUpper, m_upper.get(), m_flute.get(), false},
      {"another stave, its track", *pianoLower, m_upper.get(), m_piano.get(), false},
      {"neither stave nor track, no filter", *nowhere, nullptr, nullptr, true},
      {"neither stave nor track, a stave filter", *nowhere, m_upper.get(), nullptr, false},
      {"neither stave nor track, a track filter", *nowhere, nullptr, m_piano.get(), false},
      {"a stave that has gone, no filter", *onGoneStave, nullptr, nullptr, true},
      {"a stave that has gone, a stave filter", *onGoneStave, m_upper.get(), nullptr, false},
      {"a stave that has gone, its track", *onGoneStave, nullptr, m_piano.get(), true},
      {"a track that has gone, no filter", *onGoneTrack, nullptr, nullptr, true},
      {"a track that has gone, a track filter", *onGoneTrack, nullptr, m_piano.get(), false},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, as the expectation itself looks the same for all of
    // them.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PassesStaveAndTrackFilter(c.object, c.stave, c.track), c.passes);
  }

  // Every count applies it to each entry.
  for (const auto& object : {pianoUpper, fluteUpper, pianoLower, nowhere, onGoneStave}) {
    File(object);
  }
  // Makes six entries, five events and this lyric; onGoneTrack was not filed.
  AddObject(ObjectType::Lyric, m_piano, m_lower);
  EXPECT_EQ(CountObjectsOnStave(m_list, nullptr), 6u);
  // These are pianoUpper and fluteUpper. The object whose stave has gone counts for no stave
  // filter, though it was part of the six above.
  EXPECT_EQ(CountObjectsOnStave(m_list, m_upper), 2u);
  // The piano has pianoUpper, pianoLower, onGoneStave and the lyric, so losing its stave does not
  // take an object off its track.
  EXPECT_EQ(CountObjectsOnTrack(m_list, m_piano), 4u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Event, nullptr, nullptr), 5u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Event, m_upper, m_flute), 1u);
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Event, m_upper, nullptr), 2u);
  // The same four without the lyric, as the type has to match as well.
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Event, nullptr, m_piano), 3u);
  // The lyric lies on the lower stave, so a matching type alone is not enough.
  EXPECT_EQ(CountObjectsOfTypeInList(m_list, ObjectType::Lyric, m_upper, nullptr), 0u);
}

}  // namespace
}  // namespace qv
