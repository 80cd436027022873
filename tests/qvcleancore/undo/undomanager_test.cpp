/*
 * Checks the bookkeeping around the undo lists, mostly with a null factory, since the counts work
 * without any lists. The modified state compares an operation count with the count at the last
 * save, recording is switched by nested calls, and the operation number is a separate value that
 * callers move themselves.
 */
#include "qvcleancore/undo/undomanager.h"

#include <gtest/gtest.h>

#include "qvcleancore/undo/undo.h"

namespace qv {
namespace {

// The manager is built directly in the caller's variable, so the pointer the lists receive is its
// final address. A named local that was moved out could leave them with an old one.
UndoManager MakeManager() {
  return UndoManager([](IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); });
}

TEST(UndoManagerTest, AFreshManagerIsUnmodifiedWithRecordingOnAtOperationZero) {
  UndoManager manager([](IUndoManager* m) { return std::make_unique<::Undo>(nullptr, m); });
  EXPECT_FALSE(manager.IsModified());
  EXPECT_TRUE(manager.IsUndoEnabled());
  EXPECT_FALSE(manager.IsUndoing());
  EXPECT_EQ(manager.GetOperationNumber(), 0);
  ASSERT_NE(manager.GetUndo(), nullptr);
  EXPECT_TRUE(manager.GetUndo()->IsUndoListEmpty());
}

TEST(UndoManagerTest, AManagerWithoutAFactoryHasNoLists) {
  UndoManager manager(nullptr);
  EXPECT_EQ(manager.GetUndo(), nullptr);
  // The cast picks the const overload, which has to give null as well.
  EXPECT_EQ(static_cast<const UndoManager&>(manager).GetUndo(), nullptr);
}

TEST(UndoManagerTest, TheModifiedStateFollowsTheOperationCountAgainstTheSavedCount) {
  UndoManager manager(nullptr);
  manager.IncrementOpCount();
  manager.IncrementOpCount();
  EXPECT_EQ(manager.MarkSaved(), 2);
  EXPECT_FALSE(manager.IsModified());
  // Going back from 2 to 1 leaves the saved state, and counting up to 2 again returns to it, so
  // the comparison is for equality and not for "greater than".
  EXPECT_EQ(manager.DecrementOpCount(), 1);
  EXPECT_TRUE(manager.IsModified());
  manager.IncrementOpCount();
  EXPECT_FALSE(manager.IsModified());
  manager.IncrementOpCount();
  EXPECT_EQ(manager.MarkAsSaved(), 3);
  EXPECT_FALSE(manager.IsModified());
}

TEST(UndoManagerTest, DecrementingAtZeroKeepsTheCountAtZero) {
  UndoManager manager(nullptr);
  EXPECT_EQ(manager.DecrementOpCount(), 0);
  EXPECT_EQ(manager.DecrementOpCount(), 0);
  EXPECT_FALSE(manager.IsModified());
}

// The return value is the step just taken, not the depth. From a start of 0 the calls lead to -1,
// -2, -1 and 0, and recording is on again once the sum is no longer negative.
TEST(UndoManagerTest, EnablingUndoNests) {
  UndoManager manager(nullptr);
  EXPECT_EQ(manager.EnableUndo(false), -1);
  EXPECT_EQ(manager.EnableUndo(false), -1);
  EXPECT_EQ(manager.EnableUndo(true), 1);
  EXPECT_FALSE(manager.IsUndoEnabled()) << "two disables need two enables";
  manager.EnableUndo(true);
  EXPECT_TRUE(manager.IsUndoEnabled());

  UndoManager fresh(nullptr);
  fresh.EnableUndo(true);
  fresh.EnableUndo(false);
  EXPECT_TRUE(fresh.IsUndoEnabled()) << "an extra enable on a fresh manager outlasts one disable";
}

TEST(UndoManagerTest, TheOperationNumberOnlyMovesWhenTold) {
  UndoManager manager = MakeManager();
  manager.IncrementOperationNumber();
  manager.IncrementOperationNumber();
  EXPECT_EQ(manager.GetOperationNumber(), 2);
  manager.SetOperationNumber(40);
  EXPECT_EQ(manager.GetOperationNumber(), 40);
  manager.SetUndoing(true);
  EXPECT_TRUE(manager.IsUndoing());
}

}  // namespace
}  // namespace qv
