/*
 * Runs the undo and redo lists through whole editing steps and compares them, written as short
 * strings of record kinds, with the expected layout. In the first group a song environment starts
 * the operations and its score objects supply the records, so undo and redo are seen both in the
 * lists and in the objects' values. The second group registers records directly on an undo list of
 * its own that has a context with fake windows, and watches the progress window during trimming.
 * Both groups rest on the same layout: markers bracket an operation, and the closing marker of the
 * newest operation is added only when the next one starts or it is undone.
 */
#include "qvcleancore/undo/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvcleancore/dlg/process_dlg.h"
#include "qvcleancore/settings/controlflags.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_window.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::TestScoreObject;

// The list written as the records' kinds: M(name) for a marker, Ad, Rm, Ch
// and Act for added, removed, changed and action records.
std::string Shape(const std::deque<UndoObject>& records) {
  std::string shape;
  for (const UndoObject& record : records) {
    // The space goes in front of each record but the first, so an empty list gives an empty string
    // and the expected texts need no trailing blank.
    if (!shape.empty()) {
      shape += ' ';
    }
    // There is no default case, so a kind added to the enum needs its own case here; without one
    // it would show up only as a stray space.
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

// Works on the lists that belong to the environment's undo manager. They are reached through a
// cast to the concrete class, because the tests read the raw records and not just the interface,
// so the environment has to create exactly that class.
class UndoTest : public ::testing::Test {
 protected:
  ::Undo& UndoLists() { return static_cast<::Undo&>(*m_env.undoManager.GetUndo()); }

  // Declared before m_selection, whose initializer already reads the song from it.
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
  // X got its closing marker when Y started, while Y is still open and has one marker. The three
  // value changes left two records, because a was already recorded in this operation.
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X) Ch Ch M(X) M(Y) Ad");
  EXPECT_EQ(UndoLists().UndoName(), "Y");

  m_env.song->Undo();
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X) Ch Ch M(X)");
  // Undoing Y first gives it the missing closing marker, and the Added record arrives on the redo
  // list as its opposite, Removed.
  EXPECT_EQ(Shape(UndoLists().RedoRecords()), "M(Y) Rm M(Y)");
  EXPECT_FALSE(m_env.song->IsInList(c));
  EXPECT_EQ(UndoLists().RedoName(), "Y");

  m_env.song->Undo();
  EXPECT_TRUE(UndoLists().IsUndoListEmpty());
  EXPECT_EQ(UndoLists().RedoName(), "X");
  EXPECT_EQ(a->GetValue(), 0);
  EXPECT_EQ(b->GetValue(), 0);

  // Redo takes the operation undone last, so X returns before Y. Value a goes straight to 3: its
  // single record swaps the state before the operation with the state after it, and the step
  // through 1 is not kept.
  m_env.song->Redo();
  EXPECT_EQ(a->GetValue(), 3);
  EXPECT_EQ(b->GetValue(), 2);
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X) Ch Ch M(X)");
  m_env.song->Redo();
  EXPECT_TRUE(m_env.song->IsInList(c));
  EXPECT_TRUE(UndoLists().IsRedoListEmpty());
  // Y has now been through undo and redo and came back with both markers, unlike the open "M(Y)
  // Ad" it started as.
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(X) Ch Ch M(X) M(Y) Ad M(Y)");
}

// The mirror image of adding: the Removed record puts the object back on undo and crosses to the
// redo list as Added. The test's own shared pointer keeps the object alive while it is out of the
// song.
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

// A started operation that has recorded nothing leaves a single marker. That is not enough for an
// undo step, so PerformUndo has to return with the marker in place and nothing on the redo list.
TEST_F(UndoTest, AListWithOnlyAMarkerCannotBeUndone) {
  m_env.song->StartNewOperation("Nothing", 1);
  EXPECT_FALSE(UndoLists().CanUndo());
  UndoLists().PerformUndo(m_env.song);
  EXPECT_EQ(Shape(UndoLists().UndoRecords()), "M(Nothing)");
  EXPECT_TRUE(UndoLists().IsRedoListEmpty());
}

// Before the undo the list is "M(X) Ch M(X) M(Empty)". The undo takes the last marker and goes
// back to the next one, which is X's closing marker, so the count drops from 4 to 2. X's change
// record is not reached and the value stays 5.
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
  // Switches off recording for both ways of adding a record, a changed object and a pair of
  // actions. The object's value still changes; only the record is dropped.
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
  // The object is selected between undo and redo so that the redo has a selection to remove when
  // it restores the object's state.
  m_selection->AddObject(ISelectList::Entry(a));
  m_env.song->Redo();
  EXPECT_EQ(a->GetValue(), 7);
  EXPECT_FALSE(m_selection->Contains(ISelectList::Entry(a)));
  // The object's last operation count has to differ from the current number, otherwise the next
  // change would count as already recorded in this operation and could not be undone.
  EXPECT_EQ(a->GetLastOpCount(), m_env.undoManager.GetOperationNumber() - 1)
      << "a restored object takes a fresh copy at its next change";
}

TEST_F(UndoTest, ActionRecordsRunTheirActionsAndSwapThemOnTheWayBack) {
  std::vector<std::string> calls;
  m_env.song->StartNewOperation("Act", 1);
  // The first callable runs on undo, the second on redo. As the record crosses to the other list
  // the two change places, so the same code can run whichever is due.
  UndoLists().RegisterActions([&calls] { calls.push_back("undo"); }, [&calls] { calls.push_back("redo"); }, "pair");
  // A pair of null actions still makes a record and travels with the operation; running it does
  // nothing.
  UndoLists().RegisterActions(nullptr, nullptr, "empty");
  m_env.song->Undo();
  EXPECT_EQ(calls, std::vector<std::string>{"undo"});
  EXPECT_EQ(Shape(UndoLists().RedoRecords()), "M(Act) Act Act M(Act)");
  m_env.song->Redo();
  EXPECT_EQ(calls, (std::vector<std::string>{"undo", "redo"}));
}

// The first operation puts down 2 records and each later one 3, counting the closing marker of the
// one before: 2 + 4 * 3 = 14 records, 1 + 4 * 2 = 9 markers. Starting "6" adds two markers, which
// makes 16 records and 11 markers, and only then does trimming bring the list down to the limit of
// 5. What is left starts with the closing marker of operation 4.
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

// One operation with 100 added objects has a single marker, so it stays whole at 101 records
// although the limit is 5. Both conditions, length and marker count, must be met before anything
// goes.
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
      // The limit is mixed into the value so that the two rounds use different numbers, -99 to -80
      // and then -499 to -480, and each call is a real change that leaves a record. Twenty
      // operations then give 2 + 19 * 3 = 59.
      a->SetValue(op + limit * 100);
    }
    EXPECT_EQ(UndoLists().GetUndoCount(), 59u) << "limit " << limit;
  }
}

TEST_F(UndoTest, ALongHistoryIsTrimmedWithoutRescanningTheList) {
  // Counting the markers by walking the list on every record would make
  // this quadratic: some 10^10 steps instead of a few hundred thousand.
  auto a = m_env.AddObject(0);
  // A separate list without a context, so trimming has no window to show. It shares the
  // environment's manager, which decides whether recording is on.
  auto undo = std::make_unique<::Undo>(nullptr, &m_env.undoManager);
  for (int op = 0; op < 60000; ++op) {
    // A call with a name and no object puts down markers, closing the operation before it as well;
    // the call below with an object adds one record.
    undo->Register(nullptr, nullptr, "op");
    undo->Register(a, nullptr, "");
  }
  EXPECT_LE(undo->GetUndoCount(), static_cast<std::uint64_t>(::Undo::kDefaultLimit));
  // Trimming ends at a marker, so it may go a little below the limit. As an operation adds three
  // records here, the count ends at most three under it.
  EXPECT_GE(undo->GetUndoCount(), static_cast<std::uint64_t>(::Undo::kDefaultLimit) - 3);
  EXPECT_TRUE(undo->UndoRecords().front().IsMarker());
}

TEST_F(UndoTest, ClearingAndResettingEmptyTheLists) {
  auto a = m_env.AddObject(0);
  m_env.song->StartNewOperation("X", 1);
  a->SetValue(1);
  m_env.song->Undo();
  // Checked first, so that the empty list after ClearRedoList is the result of clearing.
  EXPECT_FALSE(UndoLists().IsRedoListEmpty());
  UndoLists().ClearRedoList(true);
  EXPECT_TRUE(UndoLists().IsRedoListEmpty());
  m_env.song->StartNewOperation("Y", 1);
  UndoLists().Reset();
  EXPECT_TRUE(UndoLists().IsUndoListEmpty());
  // The undo name comes from the markers, and an emptied list has none left.
  EXPECT_EQ(UndoLists().UndoName(), "");
  EXPECT_EQ(UndoLists().GetLimit(), ::Undo::kDefaultLimit);
}

// A frame window that only paints.
class FrameWindow final : public IWindow {
 public:
  void Paint(graphics::IRenderer& /*renderer*/, const Rect& /*updateRect*/) override {}
};

// The undo lists of a context with a frame window and a window factory; the
// trimming progress window is shown when the setting asks for it.
class UndoTrimWindowTest : public ::testing::Test {
 protected:
  UndoTrimWindowTest() {
    auto frame = std::make_unique<FrameWindow>();
    m_frame = frame.get();
    // The frame is released from its unique_ptr as it is handed over, so the fixture keeps a plain
    // pointer and must not delete it. Its peer is the first in the factory, at index 0.
    m_factory.CreateTopLevelWindow(*frame.release(), {100, 100, 900, 700});
    m_context.frameWindow = m_frame;
    m_context.windowFactory = &m_factory;
    ShowTrimming(true);
    m_undo.SetLimit(5);
  }

  // The setting is written before the reload, because the reload is what carries the new value
  // over to the control flags.
  void ShowTrimming(bool show) {
    m_context.config->SetBool("Preferences.ShowUndoTrim", show);
    m_context.ReloadControlFlags();
  }

  // Five one-record operations: 14 records with 9 markers, nothing trimmed
  // yet. The next operation's marker closes the fifth and makes 11 markers.
  void FillToTheTrimmingThreshold() {
    for (int op = 0; op < 5; ++op) {
      m_undo.Register(nullptr, nullptr, "op");
      m_undo.Register(m_object, nullptr, "");
    }
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_EQ(m_undo.GetUndoCount(), 14u);
  }

  test::FakeWindowPeer& FramePeer() { return *m_factory.PeerOf(*m_frame); }

  // The order of these members matters: the object is made from the environment, and the undo
  // list, which holds pointers to the context and to the undo manager, comes last, so it is built
  // after them and destroyed before them.
  test::TestSongEnvironment m_env;
  std::shared_ptr<test::TestScoreObject> m_object = m_env.AddObject(0);
  test::FakeContext m_context;
  test::FakeWindowFactory m_factory;
  FrameWindow* m_frame = nullptr;
  ::Undo m_undo{&m_context, &m_env.undoManager};
};

TEST_F(UndoTrimWindowTest, TrimmingShowsAProgressWindowCentredOnTheFramePumpsItOnEveryPassAndDestroysIt) {
  FillToTheTrimmingThreshold();
  std::vector<std::string> messagesSeen;
  // The hook runs inside each pump and notes the text as it is at that moment. The cast relies on
  // the target being the progress window, the one window trimming pumps for.
  FramePeer().onPump = [&](IWindow* target) {
    messagesSeen.push_back(static_cast<dlg::ProcessDlg*>(target)->MessageText());
  };
  m_undo.Register(nullptr, nullptr, "op");  // 16 records, 11 markers: 11 go

  // Stops the test before peers[1] is read if no progress window was made; peers[0] is the frame.
  ASSERT_EQ(m_factory.peers.size(), 2u);
  const test::FakeWindowPeer& progress = *m_factory.peers[1];
  // The window is 340 by 120. Across, (100 + 900 - 340) / 2 = 330 puts it in the middle of the
  // frame; its top at 320 puts its own middle at 380, 20 above the frame's at 400.
  EXPECT_EQ(m_factory.topLevelRects[1], (geom::Rect<int>{330, 320, 670, 440}));
  EXPECT_EQ(progress.params.name, "Processing...");
  EXPECT_TRUE(progress.destroyed) << "destroyed through its peer at the end";
  EXPECT_FALSE(FramePeer().destroyed);

  // Eleven records go, the last one next to a marker: one pump per removal,
  // each for the progress window.
  EXPECT_EQ(m_undo.GetUndoCount(), 5u);
  EXPECT_TRUE(m_undo.UndoRecords().front().IsMarker());
  // An ASSERT, because front and back below must not be called on an empty list of messages.
  ASSERT_EQ(FramePeer().pumpedFor.size(), 11u);
  EXPECT_EQ(messagesSeen.front(), "Please wait...") << "shown once its message is handled";
  EXPECT_EQ(messagesSeen.back(), "Trimming undo list...");
}

TEST_F(UndoTrimWindowTest, NoWindowIsShownWhenTheSettingIsOffOrThereIsNoFrameOrFactory) {
  struct Case {
    const char* what;
    bool show;
    bool frame;
    bool factory;
  };
  // Each case takes away one of the three conditions and keeps the other two, so any one of them
  // missing is shown to be enough to suppress the window.
  for (const Case& c : {Case{"setting off", false, true, true}, Case{"no frame window", true, false, true},
                        Case{"no window factory", true, true, false}}) {
    // The list is emptied in each round so that filling it again reaches exactly 14 records.
    m_undo.ClearUndoList();
    ShowTrimming(c.show);
    m_context.frameWindow = c.frame ? m_frame : nullptr;
    m_context.windowFactory = c.factory ? &m_factory : nullptr;
    FillToTheTrimmingThreshold();
    m_undo.Register(nullptr, nullptr, "op");
    EXPECT_EQ(m_undo.GetUndoCount(), 5u) << c.what << ": trimmed all the same";
    // The one peer is the frame's own, from the fixture.
    EXPECT_EQ(m_factory.peers.size(), 1u) << c.what;
    EXPECT_TRUE(FramePeer().pumpedFor.empty()) << c.what;
  }
}

TEST_F(UndoTrimWindowTest, AProgressWindowTheUserClosesStaysUntilTrimmingEndsAndOneThatCannotBeMadeIsLeftAlone) {
  FillToTheTrimmingThreshold();
  // Closed by the user on the first pass: it goes out of sight, but its
  // window object stays until trimming ends and destroys it.
  bool hiddenAfterClose = false;
  FramePeer().onPump = [&](IWindow* /*target*/) {
    // The peer notes the pump before it calls the hook, so a size of 1 means the first pass.
    if (FramePeer().pumpedFor.size() == 1) {
      // Set by hand so that the check on the second pass can tell that Close made the window
      // invisible.
      m_factory.peers[1]->visible = true;
      m_factory.peers[1]->Close();
    } else if (FramePeer().pumpedFor.size() == 2) {
      hiddenAfterClose = !m_factory.peers[1]->visible && !m_factory.peers[1]->destroyed;
    }
  };
  m_undo.Register(nullptr, nullptr, "op");
  EXPECT_EQ(m_undo.GetUndoCount(), 5u);
  EXPECT_TRUE(hiddenAfterClose);
  EXPECT_TRUE(m_factory.peers[1]->destroyed);
  // Closing the window does not cut trimming short: the eleven removals still bring eleven pumps.
  EXPECT_EQ(FramePeer().pumpedFor.size(), 11u);

  // A platform that refuses the window leaves it to its owner to delete.
  m_undo.ClearUndoList();
  FramePeer().onPump = nullptr;
  m_factory.refuseCreation = true;
  FillToTheTrimmingThreshold();
  m_undo.Register(nullptr, nullptr, "op");
  EXPECT_EQ(m_undo.GetUndoCount(), 5u);
  // Still the frame and the first progress window: the refused one added no peer, and trimming
  // went through without it.
  EXPECT_EQ(m_factory.peers.size(), 2u);
}

}  // namespace
}  // namespace qv
