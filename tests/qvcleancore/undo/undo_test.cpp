#include "qvcleancore/undo/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::TestScoreObject;

// The list written as the records' kinds: M(name) for a marker, Ad, Rm, Ch
// and Act for added, removed, changed and action records.
std::string Shape(const std::deque<UndoObject>& records) {
  std::string shape;
  for (const UndoObject& record : records) {
    if (!shape.empty()) {
      shape += ' ';
    }
    switch (record.GetKind()) {
      case UndoObject::Kind::Marker:
        shape += "M(" + record.GetName() + ")";
        break;
      case UndoObject::Kind::Added:
        shape += "Ad";
        break;
      case UndoObject::Kind::Removed:
        shape += "Rm";
        break;
      case UndoObject::Kind::Changed:
        shape += "Ch";
        break;
      case UndoObject::Kind::Action:
        shape += "Act";
        break;
    }
  }
  return shape;
}

class UndoTest : public ::testing::Test {
 protected:
  ::Undo& UndoLists() { return static_cast<::Undo&>(*m_env.undoManager.GetUndo()); }

  test::TestSongEnvironment m_env;
  ISelectList* m_selection = m_env.song->GetSelectList();
};

TEST_F(UndoTest, OperationsTakeTheShapeOfMarkersAroundTheirRecords) {
  auto a = m_env.AddObject(0);
  auto b = m_env.AddObject(480);
  m_env.song->StartNewOperation("X", 1);
  a->SetValue(1);
  b->SetValue(2);
  a->SetValue(3);  // the same object again in the same operation: no second copy
  m_env.song->StartNewOperation("Y", 1);
  auto c = m_env.AddObject(960);
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X) Ch Ch M(X) M(Y) Ad");
  EXPECT_EQ(UndoLists().UndoName(), "Y");

  m_env.song->Undo();
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X) Ch Ch M(X)");
  EXPECT_EQ(Shape(UndoLists().RedoRecords()), "M(Y) Rm M(Y)");
  EXPECT_FALSE(m_env.song->IsInList(c));
  EXPECT_EQ(UndoLists().RedoName(), "Y");

  m_env.song->Undo();
  EXPECT_TRUE(UndoLists().IsUndoListEmpty());
  EXPECT_EQ(UndoLists().RedoName(), "X");
  EXPECT_EQ(a->GetValue(), 0);
  EXPECT_EQ(b->GetValue(), 0);

  m_env.song->Redo();
  EXPECT_EQ(a->GetValue(), 3);
  EXPECT_EQ(b->GetValue(), 2);
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X) Ch Ch M(X)");
  m_env.song->Redo();
  EXPECT_TRUE(m_env.song->IsInList(c));
  EXPECT_TRUE(UndoLists().IsRedoListEmpty());
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X) Ch Ch M(X) M(Y) Ad M(Y)");
}

TEST_F(UndoTest, RemovedObjectsComeBackOnUndoAndLeaveAgainOnRedo) {
  auto a = m_env.AddObject(0);
  m_env.song->StartNewOperation("Delete", 1);
  m_env.song->DetachFromList(a, ShouldDelete::Delete);
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(Delete) Rm");
  EXPECT_EQ(a->DisconnectCount(), 1);

  m_env.song->Undo();
  EXPECT_TRUE(m_env.song->IsInList(a));
  EXPECT_EQ(Shape(UndoLists().RedoRecords()), "M(Delete) Ad M(Delete)");
  m_env.song->Redo();
  EXPECT_FALSE(m_env.song->IsInList(a));
}

TEST_F(UndoTest, AListWithOnlyAMarkerCannotBeUndone) {
  m_env.song->StartNewOperation("Nothing", 1);
  EXPECT_FALSE(UndoLists().CanUndo());
  UndoLists().PerformUndo(m_env.song);
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(Nothing)");
  EXPECT_TRUE(UndoLists().IsRedoListEmpty());
}

TEST_F(UndoTest, UndoingAnOperationWithoutRecordsMovesTwoMarkersAndChangesNothing) {
  auto a = m_env.AddObject(0);
  m_env.song->StartNewOperation("X", 1);
  a->SetValue(5);
  m_env.song->StartNewOperation("Empty", 1);
  EXPECT_EQ(UndoLists().UndoName(), "Empty") << "an open operation names the undo step";
  const auto before = UndoLists().GetUndoCount();
  m_env.song->Undo();
  EXPECT_EQ(UndoLists().GetUndoCount(), before - 2);
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X) Ch") << "X's closing marker travels with the empty operation";
  EXPECT_EQ(Shape(UndoLists().RedoRecords()), "M(Empty) M(X)");
  EXPECT_EQ(a->GetValue(), 5);
}

TEST_F(UndoTest, RecordsAreDroppedWhileRecordingIsOff) {
  auto a = m_env.AddObject(0);
  m_env.song->StartNewOperation("X", 1);
  m_env.undoManager.EnableUndo(false);
  a->SetValue(1);
  UndoLists().RegisterActions([] {}, [] {}, "ignored");
  m_env.undoManager.EnableUndo(true);
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X)");
}

TEST_F(UndoTest, AChangedRecordAppliedTwiceLeavesTheChangedStateAndDeselectsTheObject) {
  auto a = m_env.AddObject(0);
  m_env.song->StartNewOperation("Edit", 1);
  a->SetValue(7);
  m_env.song->Undo();
  EXPECT_EQ(a->GetValue(), 0);
  m_selection->AddObject(ISelectList::Entry(a));
  m_env.song->Redo();
  EXPECT_EQ(a->GetValue(), 7);
  EXPECT_FALSE(m_selection->Contains(ISelectList::Entry(a)));
  EXPECT_EQ(a->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1)
      << "a restored object takes a fresh copy at its next change";
}

TEST_F(UndoTest, ActionRecordsRunTheirActionsAndSwapThemOnTheWayBack) {
  std::vector<std::string> calls;
  m_env.song->StartNewOperation("Act", 1);
  UndoLists().RegisterActions([&calls] { calls.push_back("undo"); }, [&calls] { calls.push_back("redo"); }, "pair");
  UndoLists().RegisterActions(nullptr, nullptr, "empty");
  m_env.song->Undo();
  EXPECT_EQ(calls, std::vector<std::string>{"undo"});
  EXPECT_EQ(Shape(UndoLists().RedoRecords()), "M(Act) Act Act M(Act)");
  m_env.song->Redo();
  EXPECT_EQ(calls, (std::vector<std::string>{"undo", "redo"}));
}

TEST_F(UndoTest, TrimmingKeepsWholeOperationsOnceMoreThanTenMarkersExceedTheLimit) {
  UndoLists().SetLimit(5);
  auto a = m_env.AddObject(0);
  for (int op = 1; op <= 5; ++op) {
    m_env.song->StartNewOperation(std::to_string(op), 1);
    a->SetValue(op);
  }
  EXPECT_EQ(UndoLists().GetUndoCount(), 14u) << "nothing trimmed with 9 markers";
  m_env.song->StartNewOperation("6", 1);
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(4) M(5) Ch M(5) M(6)");
}

TEST_F(UndoTest, TrimmingWaitsForMoreThanTenMarkersHoweverLongTheList) {
  UndoLists().SetLimit(5);
  m_env.song->StartNewOperation("Big", 1);
  for (int i = 0; i < 100; ++i) {
    m_env.AddObject(i);
  }
  EXPECT_EQ(UndoLists().GetUndoCount(), 101u);
}

TEST_F(UndoTest, ANegativeLimitKeepsTheWholeHistory) {
  auto a = m_env.AddObject(0);
  for (const int limit : {-1, -5}) {
    UndoLists().ClearUndoList();
    UndoLists().SetLimit(limit);
    for (int op = 1; op <= 20; ++op) {
      m_env.song->StartNewOperation("op", 1);
      a->SetValue(op + limit * 100);
    }
    EXPECT_EQ(UndoLists().GetUndoCount(), 59u) << "limit " << limit;
  }
}

TEST_F(UndoTest, ALongHistoryIsTrimmedWithoutRescanningTheList) {
  // Counting the markers by walking the list on every record would make
  // this quadratic: some 10^10 steps instead of a few hundred thousand.
  auto a = m_env.AddObject(0);
  auto undo = std::make_unique<::Undo>(nullptr, &m_env.undoManager);
  for (int op = 0; op < 60000; ++op) {
    undo->Register(nullptr, nullptr, "op");
    undo->Register(a, nullptr, "");
  }
  EXPECT_LE(undo->GetUndoCount(), static_cast<std::uint64_t>(::Undo::kDefaultLimit));
  EXPECT_GE(undo->GetUndoCount(), static_cast<std::uint64_t>(::Undo::kDefaultLimit) - 3);
  EXPECT_TRUE(undo->UndoRecords().front().IsMarker());
}

TEST_F(UndoTest, ClearingAndResettingEmptyTheLists) {
  auto a = m_env.AddObject(0);
  m_env.song->StartNewOperation("X", 1);
  a->SetValue(1);
  m_env.song->Undo();
  EXPECT_FALSE(UndoLists().IsRedoListEmpty());
  UndoLists().ClearRedoList(true);
  EXPECT_TRUE(UndoLists().IsRedoListEmpty());
  m_env.song->StartNewOperation("Y", 1);
  UndoLists().Reset();
  EXPECT_TRUE(UndoLists().IsUndoListEmpty());
  EXPECT_EQ(UndoLists().UndoName(), "");
  EXPECT_EQ(UndoLists().GetLimit(), ::Undo::kDefaultLimit);
}

}  // namespace
}  // namespace qv
