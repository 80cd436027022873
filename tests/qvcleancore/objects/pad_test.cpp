/*
 * Checks the pad, a spacer that belongs to the whole song and so lies in the globals list without
 * track, stave or pitch. The setters are judged by two traces they leave: undo copies counted in
 * the undo manager and actions caught by a recording subscriber. A call that changes nothing must
 * leave neither. Undo must also file a moved pad under its old key again.
 */
#include "qvcleancore/objects/pad.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "qvcleancore/objects/customspace.h"
#include "tests/support/fake_context.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;

class PadTest : public ::testing::Test {
 protected:
  std::shared_ptr<Pad> Add(Tick tick, int padSpace) {
    auto pad = std::make_shared<Pad>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, tick, padSpace);
    m_env.song->AddToList(pad);
    return pad;
  }
  // Counts the copies in the current undo set. Tests take this number after StartNewOperation and
  // compare it later to see whether a setter saved the old state.
  std::size_t UndoRecords() { return m_env.undoManager.GetUndo()->GetUndoCount(); }

  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
  // Declared after m_env because it is built from the notifier inside it; members are built in
  // order of declaration and destroyed in reverse.
  RecordingSubscriber m_recorder{m_env.notifier};
};

TEST_F(PadTest, APadIsAGlobalSpacerWithoutTrackStaveOrPitch) {
  m_context.lineGap = 20;
  const auto pad = Add(480, 2);
  EXPECT_EQ(pad->GetListType(), ListType::GlobalsList);
  EXPECT_EQ(pad->GetClassId(), 306);
  EXPECT_EQ(pad->GetObjectType(), ObjectType::Pad);
  EXPECT_EQ(pad->GetTypeName(), "Pad");
  EXPECT_EQ(pad->GetDisplayName(), "Pad");
  EXPECT_EQ(pad->GetCategory(), 4);
  EXPECT_EQ(pad->GetDisplayObjectType(), DisplayObjectType::Pad);
  EXPECT_TRUE(pad->OccupiesSpace());
  // With a line gap of 20 and a pad space of 2 the box is 80 wide and 40 high, centred on the
  // origin.
  EXPECT_EQ(pad->GetExtents(), (geom::Rect<int>{-40, -20, 40, 20}));
  EXPECT_EQ(pad->hashValue(), 96299u);
  EXPECT_EQ(m_env.song->GetGlobalsList().count(96299u), 1u);

  const PropertyMap properties = pad->GetProperties();
  EXPECT_EQ(properties.size(), 19u);
  EXPECT_EQ(properties.at("padSpace"), "2");
  EXPECT_EQ(properties.at("objectType"), "Pad");
  EXPECT_EQ(properties.at("pitch"), "-1");
}

TEST_F(PadTest, APadCannotBeGivenATrackOrAStave) {
  const auto pad = Add(0, 2);
  const auto track = m_env.AddTrack("Piano");
  const auto stave = m_env.AddStave("Upper");
  m_env.song->StartNewOperation("Move", 1);
  const auto records = UndoRecords();
  m_recorder.Clear();
  // These calls are ignored without an error: they leave no undo copy and no notice, and the
  // properties go on showing the unknown text.
  pad->SetTrack(track);
  pad->SetStave(stave);
  pad->ShiftStave(stave, 1);
  EXPECT_EQ(pad->GetTrack(), nullptr);
  EXPECT_EQ(pad->GetStave(), nullptr);
  EXPECT_EQ(pad->GetProperties().at("track"), "<unknown>");
  EXPECT_EQ(pad->GetProperties().at("stave"), "<unknown>");
  EXPECT_EQ(UndoRecords(), records);
  EXPECT_TRUE(m_recorder.Actions().empty());
}

TEST_F(PadTest, SetPadSpaceNeverStoresLessThanOne) {
  struct Case {
    int stored;
    int requested;
    int expected;
    bool changes;
  };
  const Case cases[] = {
      {5, 0, 1, true}, {5, -4, 1, true}, {5, 1, 1, true}, {5, 7, 7, true},
      // A request held to the value already stored is no change.
      {1, 0, 1, false}, {1, 1, 1, false}, {5, 5, 5, false},
  };
  // The request is raised to at least 1 before it is compared with the stored value. With 1
  // stored, a request for 0 becomes 1 and counts as no change; with 5 stored it becomes 1 and
  // leaves one undo copy and one notice.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " <- " << c.requested);
    const auto pad = Add(0, c.stored);
    m_env.song->StartNewOperation("Pad", 1);
    const auto records = UndoRecords();
    m_recorder.Clear();
    pad->SetPadSpace(c.requested);
    EXPECT_EQ(pad->GetPadSpace(), c.expected);
    EXPECT_EQ(UndoRecords(), records + (c.changes ? 1 : 0));
    EXPECT_EQ(m_recorder.Actions().size(), c.changes ? 1u : 0u);
  }
}

TEST_F(PadTest, AReadPadKeepsItsValueAndUndoBringsBackTheOldOne) {
  // The constructor stores 0 as it is; the lower limit of 1 applies in the setter alone, so a
  // restore can bring 0 back.
  const auto pad = Add(0, 0);
  EXPECT_EQ(pad->GetPadSpace(), 0) << "made as given";
  m_env.song->StartNewOperation("Pad", 1);
  pad->SetPadSpace(3);
  pad->SetPadSpace(4);
  // Both changes belong to one operation, and the copy was taken before the first of them, so Undo
  // returns to 0 and not to 3.
  m_env.song->Undo();
  EXPECT_EQ(pad->GetPadSpace(), 0);
  // After a restore the pad counts as last changed one operation earlier, so that the next change
  // in the current operation takes a fresh copy.
  EXPECT_EQ(pad->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);

  const auto space = std::make_shared<CustomSpace>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, nullptr,
                                                   0, 100, true, 0, ObjectType::CustomSpace);
  EXPECT_THROW(pad->CopyFrom(static_cast<const IPersistable&>(*space)), std::bad_cast);
}

TEST_F(PadTest, UndoingAMoveFilesThePadUnderItsOldTick) {
  const auto pad = Add(480, 2);
  m_env.song->StartNewOperation("Move", 1);
  pad->SetTick(960);
  ASSERT_EQ(m_env.song->GetGlobalsList().count(pad->hashValue()), 1u);
  m_env.song->Undo();
  EXPECT_EQ(pad->GetTick(), 480);
  // 96299 is the key of a pad at tick 480, as the first test shows. The lookup uses the number
  // itself, so it proves the list was updated and not just the pad's tick.
  const auto [first, last] = m_env.song->GetGlobalsList().equal_range(96299u);
  ASSERT_NE(first, last);
  EXPECT_EQ(first->second, pad);
}

}  // namespace
}  // namespace qv
