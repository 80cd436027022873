/*
 * Checks custom spaces, which sit on a stave in the song's globals list and carry a factor, a
 * relative flag and a reach. The fixture adds each space at tick 10. Most tests then open an
 * operation, call setters and compare the number of undo records and published actions with the
 * counts taken just before. The last test drops the song to show that a setter still works when no
 * undo copy can be made.
 */
#include "qvcleancore/objects/customspace.h"

#include <gtest/gtest.h>

#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;

class CustomSpaceTest : public ::testing::Test {
 protected:
  // The factor and the reach go to the constructor unchecked, so a test can start from values that
  // are out of range, such as -5 or 7.
  std::shared_ptr<CustomSpace> Add(int factor, bool isRelative = true, int appliesTo = 0) {
    auto space = std::make_shared<CustomSpace>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave,
                                               10, factor, isRelative, appliesTo, ObjectType::CustomSpace);
    m_env.song->AddToList(space);
    return space;
  }
  std::size_t UndoRecords() { return m_env.undoManager.GetUndo()->GetUndoCount(); }

  // Declared first because the stave and the recorder below are initialised from it, and members
  // are built in the order of their declaration.
  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
  std::shared_ptr<Stave> m_stave = m_env.AddStave("Upper");
  RecordingSubscriber m_recorder{m_env.notifier};
};

TEST_F(CustomSpaceTest, ACustomSpaceIsAGlobalOnAStaveWithoutTrackOrPitch) {
  m_context.lineGap = 9;
  const auto space = Add(100);
  EXPECT_EQ(space->GetListType(), ListType::GlobalsList);
  EXPECT_EQ(space->GetClassId(), 322);
  EXPECT_EQ(space->GetObjectType(), ObjectType::CustomSpace);
  EXPECT_EQ(space->GetTypeName(), "CustomSpace");
  EXPECT_EQ(space->GetDisplayName(), "Custom Space");
  EXPECT_EQ(space->GetCategory(), 4);
  EXPECT_EQ(space->GetDisplayObjectType(), DisplayObjectType::CustomSpace);
  EXPECT_TRUE(space->OccupiesSpace());
  EXPECT_EQ(space->GetExtents(), (geom::Rect<int>{-4, -9, 32, 9}));
  // The key fits 200 * tick + 300 + pitch: tick 10 and pitch -1 give 2000 + 300 - 1 = 2299.
  EXPECT_EQ(space->hashValue(), 2299u);
  EXPECT_EQ(m_env.song->GetGlobalsList().count(2299u), 1u);

  const PropertyMap properties = space->GetProperties();
  EXPECT_EQ(properties.size(), 21u);
  EXPECT_EQ(properties.at("factor"), "100");
  EXPECT_EQ(properties.at("isRelative"), "1");
  EXPECT_EQ(properties.at("appliesTo"), "EndOfBar");
  EXPECT_EQ(properties.at("stave"), "Upper");
  EXPECT_EQ(properties.at("track"), "<unknown>");
  EXPECT_EQ(properties.at("pitch"), "-1");
}

// A reach outside 0 to 2 is still accepted by the constructor and shows up as an empty name in the
// property list.
TEST_F(CustomSpaceTest, OnlyTheThreeReachesHaveNames) {
  const std::pair<int, const char*> cases[] = {{0, "EndOfBar"}, {1, "EndOfLine"}, {2, "EndOfSong"}, {3, ""}, {-1, ""}};
  for (const auto& [value, name] : cases) {
    EXPECT_EQ(Add(100, true, value)->GetProperties().at("appliesTo"), name) << value;
  }
}

// The request is raised to 0 first and compared with the stored value afterwards. With 100 stored,
// -5 becomes 0 and counts as a change; with 0 stored, the same -5 becomes 0 and leaves neither an
// undo record nor an action.
TEST_F(CustomSpaceTest, SetFactorNeverStoresLessThanZero) {
  struct Case {
    int stored;
    int requested;
    int expected;
    bool changes;
  };
  const Case cases[] = {
      {100, -5, 0, true}, {100, 150, 150, true},
      // A request held to the value already stored is no change.
      {0, -5, 0, false}, {0, 0, 0, false}, {100, 100, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " <- " << c.requested);
    const auto space = Add(c.stored);
    m_env.song->StartNewOperation("Custom Space", 1);
    // Read after the operation has started, and the recorder is cleared after Add, so that only
    // the effect of SetFactor is counted.
    const auto records = UndoRecords();
    m_recorder.Clear();
    space->SetFactor(c.requested);
    EXPECT_EQ(space->GetFactor(), c.expected);
    EXPECT_EQ(UndoRecords(), records + (c.changes ? 1 : 0));
    EXPECT_EQ(m_recorder.Actions().size(), c.changes ? 1u : 0u);
  }
}

TEST_F(CustomSpaceTest, ValuesAreMadeAsGivenAndUndoneTogether) {
  const auto space = Add(-5, false, 7);
  EXPECT_EQ(space->GetProperties().at("factor"), "-5");
  m_env.song->StartNewOperation("Edit Custom Space", 1);
  const auto records = UndoRecords();
  space->SetFactor(100);
  space->SetIsRelative(true);
  space->SetAppliesTo(2);
  // Three setters add one record: the first change in an operation takes a copy of the whole
  // object, and the later ones share it.
  EXPECT_EQ(UndoRecords(), records + 1);
  m_env.song->Undo();
  // Undo puts back the -5 that SetFactor would have raised to 0, so a restore must not go through
  // that limit.
  EXPECT_EQ(space->GetFactor(), -5);
  EXPECT_FALSE(space->GetIsRelative());
  EXPECT_EQ(space->GetAppliesTo(), 7);
  m_env.song->Redo();
  EXPECT_EQ(space->GetAppliesTo(), 2);
}

// SetTrack and SetPitchAndAccidental do nothing on this class. Transposing or reassigning a
// selection that contains a custom space therefore leaves no undo record and publishes nothing for
// it.
TEST_F(CustomSpaceTest, NeitherATrackNorATranspositionChangesIt) {
  const auto space = Add(100);
  const auto track = m_env.AddTrack("Piano");
  m_env.song->StartNewOperation("Transpose", 1);
  const auto records = UndoRecords();
  m_recorder.Clear();
  space->SetTrack(track);
  space->SetPitchAndAccidental(40, Accidental::Sharp);
  EXPECT_EQ(space->GetTrack(), nullptr);
  EXPECT_EQ(space->GetPitch(), -1);
  EXPECT_EQ(space->GetAccidental().accidental, Accidental::None);
  EXPECT_EQ(UndoRecords(), records);
  EXPECT_TRUE(m_recorder.Actions().empty());
}

// Unlike SetPitchAndAccidental, which is ignored, SetAccidental stores its value, publishes one
// action and can be undone.
TEST_F(CustomSpaceTest, ItsAccidentalIsSetThroughItsOwnSetterAsADocumentStoresIt) {
  const auto space = Add(100);
  m_env.song->StartNewOperation("Read", 1);
  m_recorder.Clear();
  space->SetAccidental(Accidental::Flat);
  EXPECT_EQ(space->GetAccidental().accidental, Accidental::Flat);
  EXPECT_EQ(m_recorder.Actions().size(), 1u);
  m_env.song->Undo();
  EXPECT_EQ(space->GetAccidental().accidental, Accidental::None);
}

TEST_F(CustomSpaceTest, AChangeWithoutTheSongIsLoggedAndStillMade) {
  const auto space = Add(100);
  m_env.song->StartNewOperation("Edit Custom Space", 1);
  // The space does not keep the song alive, so after this reset its attempt to lock the song
  // fails.
  m_env.song.reset();
  test::LogCapture log;
  space->SetIsRelative(false);
  EXPECT_FALSE(space->GetIsRelative());
  const auto lines = log.Find(spdlog::level::err, "attempting to lock song");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].function, "qv::CustomSpace::BuildUndoObject");
}

}  // namespace
}  // namespace qv
