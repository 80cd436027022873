/*
 * Checks the three plain jump marks, double bar, repeat start and repeat end, and the undo of the
 * end of song options. The marks share JumpImpl and differ in their constants, so one table drives
 * the first test through the base class. The other tests copy between marks and move or edit a
 * mark that the fixture has filed in the song, then undo the operation.
 */
#include "qvcleancore/objects/jumps.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/pad.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

class JumpsTest : public ::testing::Test {
 protected:
  // Works for any mark whose constructor takes context, song, notifier, undo manager and tick in
  // this order.
  template <typename Mark>
  std::shared_ptr<Mark> Add(Tick tick) {
    auto mark = std::make_shared<Mark>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, tick);
    m_env.song->AddToList(mark);
    return mark;
  }

  test::TestSongEnvironment m_env;
  test::FakeContext m_context;
};

TEST_F(JumpsTest, EachMarkAnswersItsConstantsAndTheCommonKeysOnly) {
  struct Case {
    std::shared_ptr<JumpImpl> mark;
    int classId;
    const char* objectType;
    const char* typeName;
    const char* displayName;
    int displayType;
    int extraDisplayType;
    bool occupiesSpace;
  };
  // A line gap is set on purpose, so that the empty extents below cannot come from a gap of zero.
  m_context.lineGap = 12;
  const std::vector<Case> cases = {
      {Add<DoubleBar>(480), 276, "DoubleLine", "DoubleBar", "Double Bar", 2111, 2112, true},
      {Add<RepeatStart>(480), 313, "RepStart", "RepeatStart", "Repeat Start", 138, 140, false},
      {Add<RepeatEnd>(480), 316, "RepEnd", "RepeatEnd", "Repeat End", 137, 139, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeName);
    const JumpImpl& mark = *c.mark;
    EXPECT_EQ(mark.GetListType(), ListType::GlobalsList);
    EXPECT_EQ(mark.GetClassId(), c.classId);
    EXPECT_EQ(mark.GetTypeName(), c.typeName);
    EXPECT_EQ(mark.GetDisplayName(), c.displayName);
    EXPECT_EQ(mark.GetCategory(), 4);
    EXPECT_EQ(static_cast<int>(mark.GetDisplayType()), c.displayType);
    EXPECT_EQ(static_cast<int>(mark.GetExtraDisplayType()), c.extraDisplayType);
    EXPECT_EQ(mark.GetDisplayObjectType(), mark.GetDisplayType());
    EXPECT_EQ(mark.OccupiesSpace(), c.occupiesSpace);
    EXPECT_EQ(mark.GetEditFields(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(mark.GetExtents(), (geom::Rect<int>{})) << "whatever the line gap";
    // All three marks stand at tick 480 with pitch -1 and so share the key 96000 + 300 - 1 =
    // 96299. The globals list must therefore allow several objects under one key.
    EXPECT_EQ(mark.hashValue(), 96299u);

    const PropertyMap properties = mark.GetProperties();
    EXPECT_EQ(properties.size(), 18u);
    EXPECT_EQ(properties.at("objectType"), c.objectType);
    EXPECT_EQ(properties.at("pitch"), "-1");
    EXPECT_EQ(properties.at("track"), "<unknown>");
    EXPECT_EQ(properties.at("stave"), "<unknown>");

    const std::shared_ptr<IUndoable> copy = mark.Clone();
    // The dereferenced pointers give the run-time types, so a Clone inherited from a base class,
    // which would return the wrong type, fails here.
    EXPECT_EQ(typeid(*copy), typeid(mark));
    EXPECT_EQ(copy->GetId(), mark.GetId());
    EXPECT_EQ(dynamic_cast<const JumpImpl&>(*copy).GetProperties(), properties);
  }
}

// A copy needs only a common JumpImpl base, so a double bar accepts a repeat end and takes over
// its tick and object type. Pad is not a JumpImpl and is refused with std::bad_cast, which leaves
// the tick at 960.
TEST_F(JumpsTest, AMarkCopiesFromAnyJumpMarkOnly) {
  const auto doubleBar = Add<DoubleBar>(0);
  const auto repeatEnd = Add<RepeatEnd>(960);
  doubleBar->CopyFrom(static_cast<const IPersistable&>(*repeatEnd));
  EXPECT_EQ(doubleBar->GetTick(), 960);
  EXPECT_EQ(doubleBar->GetObjectType(), ObjectType::RepEnd) << "every base field, the object type included";

  const auto pad = std::make_shared<Pad>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 2);
  EXPECT_THROW(repeatEnd->CopyFrom(static_cast<const IPersistable&>(*pad)), std::bad_cast);
  EXPECT_EQ(repeatEnd->GetTick(), 960);
}

TEST_F(JumpsTest, UndoingAMoveFilesTheMarkUnderItsOldTick) {
  const auto start = Add<RepeatStart>(480);
  m_env.song->StartNewOperation("Move", 1);
  start->SetTick(1920);
  m_env.song->Undo();
  EXPECT_EQ(start->GetTick(), 480);
  // After an undo the mark's own count stands one behind the manager's current operation number.
  EXPECT_EQ(start->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1);
  // The key is the one for tick 480. An entry left under the key for 1920 gives an empty range,
  // and the assertion stops the test before the end iterator is read.
  const auto [first, last] = m_env.song->GetGlobalsList().equal_range(96299u);
  ASSERT_NE(first, last);
  EXPECT_EQ(first->second, start);
}

// The three options are changed in one operation, so one Undo returns all of them to their
// starting values and one Redo applies them again.
TEST_F(JumpsTest, TheEndOfSongOptionsTravelThroughUndo) {
  const auto mark = Add<EndOfSong>(480);
  m_env.song->StartNewOperation("End of Song", 1);
  mark->SetTreatAsEnd(false);
  mark->SetTreatAsPart(true);
  mark->SetJustify(false);
  m_env.song->Undo();
  EXPECT_FALSE(mark->GetTreatAsPart());
  EXPECT_TRUE(mark->GetTreatAsEnd());
  EXPECT_TRUE(mark->GetJustify());
  m_env.song->Redo();
  EXPECT_TRUE(mark->GetTreatAsPart());
  EXPECT_FALSE(mark->GetJustify());
}

}  // namespace
}  // namespace qv
