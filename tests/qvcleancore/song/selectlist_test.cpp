/*
 * Checks the selection list of a song and the simple list that works without notices. Objects are
 * added to the song first and then selected, and the tests compare both the entries in their order
 * and the exact sequence of published notices. Much of the attention goes to how the song's
 * selection follows the song: a deleted object drops out, while one that is only moved to another
 * tick keeps its place. Clones and simple lists are checked for staying apart from that traffic.
 */
#include "qvcleancore/song/selectlist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/simpleselectlist.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using test::TestScoreObject;
using Action = RecordingSubscriber::Action;
using Entry = ISelectList::Entry;

// Recorded notices hold raw IPersistable addresses, so objects are converted to that base before
// comparing. The pointer stays valid as long as the caller keeps its own shared pointer.
const IPersistable* P(const std::shared_ptr<const IPersistable>& object) { return object.get(); }

class SelectListTest : public ::testing::Test {
 protected:
  ISelectList& Selection() { return *m_env.song->GetSelectList(); }

  // Adding to the song publishes a notice of its own, which is why tests call Published() after
  // their setup to throw it away.
  std::shared_ptr<TestScoreObject> Add(Tick tick, const std::shared_ptr<Stave>& stave = nullptr) {
    TestScoreObject::Placement placement;
    placement.tick = tick;
    placement.stave = stave;
    auto object = m_env.MakeObject(placement);
    m_env.song->AddToList(object);
    return object;
  }

  // The notices published since the last call.
  std::vector<Action> Published() {
    auto actions = m_recorder.Actions();
    m_recorder.Clear();
    return actions;
  }

  test::TestSongEnvironment m_env;
  // Declared after the environment because it is built from the environment's notifier. Members
  // are destroyed in reverse order, so the recorder also goes before the notifier does.
  RecordingSubscriber m_recorder{m_env.notifier};
};

TEST_F(SelectListTest, TheSongsOwnSelectionIsAFullList) {
  EXPECT_NE(dynamic_cast<SelectList*>(m_env.song->GetSelectList()), nullptr);
  // The first argument asks for the simple list, which can be created without any of the other
  // three.
  EXPECT_NE(dynamic_cast<SimpleSelectList*>(CreateSelectList(true, nullptr, nullptr, nullptr).get()), nullptr);
}

TEST_F(SelectListTest, AddingTwiceKeepsOneEntryAndPublishesSelectOnce) {
  const auto a = Add(0);
  const auto b = Add(960);
  Published();
  Selection().AddObject(a);
  Selection().AddObject(b);
  Selection().AddObject(a);
  // The second AddObject(a) neither adds an entry nor moves the first one to the end.
  EXPECT_EQ(Selection().GetObjects(), (ISelectList::Entries{a, b}));
  EXPECT_EQ(Published(), (std::vector<Action>{{ActionType::Select, P(a)}, {ActionType::Select, P(b)}}));
  EXPECT_TRUE(Selection().Contains(a));
  // The cast names the raw pointer overload, and a null pointer is simply not contained.
  EXPECT_FALSE(Selection().Contains(static_cast<const ISelectable*>(nullptr)));
}

TEST_F(SelectListTest, RemovingPublishesDeselectOnceForEveryEntryOfTheAddressAndNothingForAnAbsentObject) {
  const auto a = Add(0);
  const auto b = Add(960);
  const auto absent = Add(480);
  // push_back does not look for duplicates as AddObject does, which is how the same object gets
  // into the list twice here.
  Selection().push_back(a);
  Selection().push_back(b);
  Selection().push_back(a);
  Published();
  Selection().RemoveObject(absent);
  EXPECT_TRUE(Published().empty());
  // Removal goes by address and takes out both entries of a, but listeners hear of the object
  // once.
  Selection().RemoveObject(static_cast<const ISelectable*>(a.get()));
  EXPECT_EQ(Selection().GetObjects(), (ISelectList::Entries{b}));
  EXPECT_EQ(Published(), (std::vector<Action>{{ActionType::Deselect, P(a)}}));
}

TEST_F(SelectListTest, DeselectAllPublishesWhileTheEntriesAreStillThereAndNothingWhenEmpty) {
  Selection().DeselectAll();
  EXPECT_TRUE(Published().empty());

  const auto a = Add(0);
  Selection().AddObject(a);
  std::size_t seenDuringNotice = 0;
  // The callback reads the size at the moment of the notice. It must still be 1, so that a
  // listener can see what is about to be deselected.
  boost::signals2::scoped_connection watch = m_env.notifier.SubscribeAction([&](ActionType type, const IPersistable*) {
    if (type == ActionType::SelectionCleared) {
      seenDuringNotice = Selection().size();
    }
  });
  Published();
  Selection().DeselectAll();
  EXPECT_EQ(seenDuringNotice, 1u);
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(Published(), (std::vector<Action>{{ActionType::SelectionCleared, nullptr}}));
}

TEST_F(SelectListTest, SetObjectsExchangesTheEntriesAndAlwaysPublishesOneNotice) {
  const auto a = Add(0);
  Selection().AddObject(a);
  Published();
  ISelectList::Entries replacement;
  // The vectors are exchanged, not copied: the list becomes empty and the caller's vector receives
  // the old entry.
  Selection().SetObjects(replacement);
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(replacement, (ISelectList::Entries{a}));
  // Handing the list its own vector must leave it intact, and it still counts as a replacement
  // with a notice.
  Selection().SetObjects(Selection().GetObjects());
  EXPECT_EQ(Published(),
            (std::vector<Action>{{ActionType::SelectionReplaced, nullptr}, {ActionType::SelectionReplaced, nullptr}}));
}

TEST_F(SelectListTest, TogglingTwiceLeavesTheSelectionAsItWasOnBothLists) {
  const auto a = Add(0);
  const auto b = Add(960);
  Selection().AddObject(b);
  Published();
  Selection().ToggleObject(a);
  Selection().ToggleObject(a);
  EXPECT_EQ(Selection().GetObjects(), (ISelectList::Entries{b}));
  EXPECT_EQ(Published(), (std::vector<Action>{{ActionType::Select, P(a)}, {ActionType::Deselect, P(a)}}));

  SimpleSelectList simple(nullptr, nullptr, {b});
  // A toggled object joins at the end, so the entries are b, a until the second toggle takes a out
  // again.
  simple.ToggleObject(a);
  EXPECT_EQ(simple.GetObjects(), (ISelectList::Entries{b, a}));
  simple.ToggleObject(a);
  EXPECT_EQ(simple.GetObjects(), (ISelectList::Entries{b}));
  EXPECT_TRUE(Published().empty());
}

TEST_F(SelectListTest, ClearingDeletesEverySelectedObjectWithOneDeselectAndOneRemoveEachAndCanBeUndone) {
  const auto a = Add(0);
  const auto b = Add(960);
  Selection().AddObject(a);
  Selection().AddObject(b);
  Published();
  // With an operation open, both deletions belong to one step and a single Undo brings both
  // objects back.
  m_env.song->StartNewOperation("Clear", 1);
  Selection().ClearObjects();
  EXPECT_TRUE(Selection().empty());
  EXPECT_TRUE(m_env.song->GetNoteList().empty());
  // The notices run object by object, with Deselect ahead of Remove, so a listener has dropped the
  // object from its selection before it leaves the song.
  EXPECT_EQ(Published(), (std::vector<Action>{{ActionType::Deselect, P(a)},
                                              {ActionType::Remove, P(a)},
                                              {ActionType::Deselect, P(b)},
                                              {ActionType::Remove, P(b)}}));
  m_env.song->Undo();
  EXPECT_EQ(m_env.song->GetNoteList().size(), 2u);
}

TEST_F(SelectListTest, ClearingKeepsAnOpeningClefWithoutItsStaveAndAnOpeningTimeSignature) {
  const auto upper = m_env.AddStave("Upper");
  const auto clef =
      std::make_shared<Clef>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, upper, 0, ClefType::Treble, 100);
  const auto laterClef =
      std::make_shared<Clef>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, upper, 960, ClefType::Bass, 100);
  const auto timeSig =
      std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 3, 4, false);
  for (const std::shared_ptr<IPersistable>& object :
       std::vector<std::shared_ptr<IPersistable>>{clef, laterClef, timeSig}) {
    m_env.song->AddToList(object);
  }
  // Clearing works through the entries in this order, and the notices expected below follow it.
  for (const Entry& entry : ISelectList::Entries{clef, laterClef, timeSig}) {
    Selection().AddObject(entry);
  }
  Published();
  Selection().ClearObjects();
  EXPECT_TRUE(m_env.song->IsInList(clef));
  EXPECT_FALSE(m_env.song->IsInList(laterClef));
  EXPECT_TRUE(m_env.song->IsInList(timeSig));
  EXPECT_TRUE(Selection().empty()) << "kept objects are deselected too";
  // The kept clef and time signature get a Deselect without a Remove. Only the clef at tick 960
  // gets both.
  EXPECT_EQ(Published(), (std::vector<Action>{{ActionType::Deselect, P(clef)},
                                              {ActionType::Deselect, P(laterClef)},
                                              {ActionType::Remove, P(laterClef)},
                                              {ActionType::Deselect, P(timeSig)}}));

  // With its stave, the opening clef goes; the time signature still stays.
  Selection().AddObject(clef);
  // The stave is itself a selected object here, and its presence in the selection is what lets the
  // clef at tick 0 be deleted.
  Selection().AddObject(Entry(std::shared_ptr<const Stave>(upper)));
  Selection().AddObject(timeSig);
  Selection().ClearObjects();
  EXPECT_FALSE(m_env.song->IsInList(clef));
  EXPECT_TRUE(m_env.song->GetStaves().empty());
  EXPECT_TRUE(m_env.song->IsInList(timeSig));
}

TEST_F(SelectListTest, AnObjectTheSongRemovesLeavesTheSelectionWithoutANotice) {
  const auto a = Add(0);
  const auto b = Add(960);
  Selection().AddObject(a);
  Selection().AddObject(b);
  Published();
  m_env.song->DetachFromList(a, ShouldDelete::Delete);
  EXPECT_FALSE(Selection().Contains(a));
  EXPECT_EQ(Selection().GetObjects(), (ISelectList::Entries{b}));
  // The song's Remove stands alone: no Deselect is published for a, so listeners have to take the
  // removal as the end of its selection.
  EXPECT_EQ(Published(), (std::vector<Action>{{ActionType::Remove, P(a)}}));
  // Adding it back later, after the selection has changed, does not select it.
  Selection().AddObject(Add(480));
  m_env.song->AddToList(a);
  EXPECT_FALSE(Selection().Contains(a));
}

TEST_F(SelectListTest, AReFiledObjectStaysSelectedInItsPlace) {
  const auto a = Add(0);
  const auto b = Add(960);
  const auto c = Add(1920);
  for (const Entry& entry : ISelectList::Entries{a, b, c}) {
    Selection().AddObject(entry);
  }
  m_env.song->StartNewOperation("Move", 1);
  // The song files objects by tick, so a new tick takes b out and puts it back at another place.
  // The selection must not mistake that for a deletion, nor move b to the end.
  b->SetTick(3840);
  EXPECT_EQ(Selection().GetObjects(), (ISelectList::Entries{a, b, c}));

  // Also when the entries are read while the object is out of the song.
  bool selectedWhileOut = true;
  boost::signals2::scoped_connection watch =
      m_env.notifier.SubscribeAction([&](ActionType type, const IPersistable* object) {
        // The Change notice comes while a is between its old and new place in the song. Reading
        // the entries at this point shows b, c, and that reading must not make the absence
        // permanent.
        if (type == ActionType::Change && object == P(a)) {
          selectedWhileOut = Selection().Contains(a);
          EXPECT_EQ(Selection().GetObjects(), (ISelectList::Entries{b, c}));
        }
      });
  a->SetTick(4800);
  EXPECT_FALSE(selectedWhileOut);
  EXPECT_EQ(Selection().GetObjects(), (ISelectList::Entries{a, b, c}));
  EXPECT_EQ(Selection().size(), 3u);
}

TEST_F(SelectListTest, RangeAndTerminalObjectsBreakTiesBySelectionOrder) {
  const auto late1 = Add(960);
  const auto early = Add(0);
  const auto late2 = Add(960);
  for (const Entry& entry : ISelectList::Entries{late1, early, late2}) {
    Selection().AddObject(entry);
  }
  // The pair holds the latest tick first and the earliest second, hence {960, 0}.
  EXPECT_EQ(Selection().GetRange(), (std::pair<Tick, Tick>{960, 0}));
  const auto [latest, earliest] = Selection().GetTerminalObjects();
  // Both late objects stand at 960, and the one selected last wins the tie.
  EXPECT_EQ(latest.get(), static_cast<IMusicObjectBase*>(late2.get()));
  EXPECT_EQ(earliest.get(), static_cast<IMusicObjectBase*>(early.get()));
  EXPECT_EQ(Selection().GetStartObject().get(), static_cast<IMusicObjectBase*>(early.get()));

  Selection().DeselectAll();
  // An empty selection answers ticks of 0 and null objects, so a caller cannot tell it from the
  // range alone and has to look at the objects.
  EXPECT_EQ(Selection().GetRange(), (std::pair<Tick, Tick>{0, 0}));
  EXPECT_EQ(Selection().GetTerminalObjects().first, nullptr);
  EXPECT_EQ(Selection().GetStartObject(), nullptr);
}

TEST_F(SelectListTest, SelectedValuesAreTheUnionOfEveryEntrysValuesOnBothLists) {
  std::vector<std::shared_ptr<TestScoreObject>> objects;
  for (const int value : {7, 5, 7}) {
    objects.push_back(Add(0));
    objects.back()->SetValue(value);
    Selection().AddObject(objects.back());
  }
  // The values 7, 5, 7 collapse to {5, 7} because they are gathered in a set.
  EXPECT_EQ(Selection().GetSelectedValues().velocities, (std::set<std::int32_t>{5, 7}));
  EXPECT_EQ(Selection().Clone()->GetSelectedValues().velocities, (std::set<std::int32_t>{5, 7}));
  Selection().DeselectAll();
  EXPECT_TRUE(Selection().GetSelectedValues().velocities.empty());
}

TEST_F(SelectListTest, TheStartIgnoresTickMinusOneAndTheTailObjectsWithoutAStave) {
  const auto stave = m_env.AddStave("Upper");
  // This object has no stave and is not added to the song; it is put into the selection directly.
  const auto unplaced = m_env.MakeObject(-1);
  const auto onStaveUnplaced = Add(-1, stave);
  const auto onStave = Add(480, stave);
  const auto early = Add(0);
  for (const Entry& entry : ISelectList::Entries{unplaced, onStave, onStaveUnplaced, early}) {
    Selection().push_back(entry);
  }
  // Both objects at -1 are passed over, so the start is the one at tick 0 and not the lowest
  // number.
  EXPECT_EQ(Selection().GetStartObject().get(), static_cast<IMusicObjectBase*>(early.get()));
  // The tail goes by selection order, not by tick: of the two objects on a stave, the one at -1
  // was selected after the one at 480. The last entry has no stave and is skipped.
  EXPECT_EQ(Selection().GetTailObject().get(), static_cast<IMusicObjectBase*>(onStaveUnplaced.get()));
}

TEST_F(SelectListTest, ObjectsTheSongDeletesStayUnselectedEvenWhenPutStraightBack) {
  const auto a = Add(0);
  const auto b = Add(480);
  const auto c = Add(960);
  for (const auto& object : {a, b, c}) Selection().AddObject(object);
  // Unlike a change of tick, a real deletion is final for the selection, even if the object is
  // back in the song before the entries are read.
  m_env.song->DetachFromList(a, ShouldDelete::Delete);
  m_env.song->DetachFromList(c, ShouldDelete::Delete);
  m_env.song->AddToList(a);
  EXPECT_FALSE(Selection().Contains(a));
  EXPECT_EQ(Selection().GetObjects(), (ISelectList::Entries{b}));
  // Selecting it again by hand works as for any object.
  Selection().AddObject(a);
  // Selected by hand, a is a new entry and goes behind b instead of returning to its former first
  // place.
  EXPECT_EQ(Selection().GetObjects(), (ISelectList::Entries{b, a}));
}

TEST_F(SelectListTest, ACloneNeitherPublishesNorFollowsTheSong) {
  const auto a = Add(0);
  Selection().AddObject(a);
  const std::unique_ptr<ISelectList> copy = Selection().Clone();
  const auto b = Add(960);
  Published();
  copy->AddObject(b);
  // The toggle takes b out again, so the copy goes through adding, removing and adding before its
  // entries are compared.
  copy->ToggleObject(b);
  copy->AddObject(b);
  // The song's own selection loses a here, but the copy must still hold it.
  m_env.song->DetachFromList(a, ShouldDelete::Delete);
  EXPECT_EQ(copy->GetObjects(), (ISelectList::Entries{a, b}));
  copy->DeselectAll();
  EXPECT_EQ(Published(), (std::vector<Action>{{ActionType::Remove, P(a)}}));
}

TEST_F(SelectListTest, ASimpleListNeverPublishesWhateverIsDoneToIt) {
  const auto a = Add(0);
  const auto b = Add(960);
  SimpleSelectList simple(nullptr, &m_env.undoManager);
  Published();
  // The steps run in this order and build on each other: a; a, b; b; b, a; then b alone by
  // exchange; then empty. The last one adds to a clone, which leaves the list itself empty.
  const std::vector<std::function<void()>> operations = {
      [&] { simple.AddObject(a); },
      [&] { simple.push_back(b); },
      [&] { simple.RemoveObject(a); },
      [&] { simple.ToggleObject(a); },
      [&] {
        ISelectList::Entries other{b};
        simple.SetObjects(other);
      },
      [&] { simple.DeselectAll(); },
      [&] { simple.Clone()->AddObject(a); },
  };
  for (const auto& operation : operations) {
    operation();
  }
  EXPECT_TRUE(Published().empty());
  EXPECT_EQ(simple.GetObjects(), ISelectList::Entries{});

  // Its clearing deletes from the song: only the song's own Remove appears.
  simple.push_back(a);
  // Clearing is the one operation here that reaches into the song, so it publishes through the
  // song although the list has no notices of its own.
  simple.ClearObjects();
  EXPECT_TRUE(simple.empty());
  EXPECT_FALSE(m_env.song->IsInList(a));
  EXPECT_EQ(Published(), (std::vector<Action>{{ActionType::Remove, P(a)}}));
}

TEST_F(SelectListTest, TheIndexFollowsEntriesChangedThroughTheVector) {
  const auto a = Add(0);
  const auto b = Add(960);
  Selection().AddObject(a);
  // The entries are handed out as a modifiable vector, so a caller can change them without
  // AddObject. Contains must then answer from the vector as it is now, not from what was indexed
  // earlier.
  Selection().GetObjects().push_back(b);
  EXPECT_TRUE(Selection().Contains(b));
  Selection().GetObjects().erase(Selection().GetObjects().begin());
  EXPECT_FALSE(Selection().Contains(a));
  Published();
  // The object b entered only through the vector, and the song's removal still has to find it
  // there.
  m_env.song->DetachFromList(b, ShouldDelete::Delete);
  EXPECT_TRUE(Selection().empty());
}

}  // namespace
}  // namespace qv
