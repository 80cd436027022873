/*
 * Checks how objects are filed in and taken out of an ObjectList, whose entries are ordered by the
 * hash value an object had on insertion. That key does not follow later changes, so some tests
 * alter an object after filing it and expect it still to be found. The recorder listens to the
 * environment's notifier; tests clear it after their setup and then look at what the call under
 * test published. Ids, undo recording, merging and shared pointer ownership are tried on the same
 * list.
 */
#include "qvcleancore/song/listutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using test::TestScoreObject;
using Action = RecordingSubscriber::Action;

class ListUtilsTest : public ::testing::Test {
 protected:
  // Builds an object without filing it, so a test decides how and when it enters a list. Two
  // objects made with the same tick and type have equal keys, which several tests rely on.
  std::shared_ptr<TestScoreObject> Make(Tick tick, ObjectType type = ObjectType::Note) {
    TestScoreObject::Placement placement;
    placement.tick = tick;
    placement.type = type;
    return m_env.MakeObject(placement);
  }

  test::TestSongEnvironment m_env;
  // Takes the notifier of m_env, so it has to be declared after it; members are built in the order
  // of their declaration.
  RecordingSubscriber m_recorder{m_env.notifier};
  ObjectList m_list;
};

TEST_F(ListUtilsTest, AnObjectWhoseTickChangedAfterInsertionIsStillDetachedByIdentity) {
  test::LogCapture capture;
  const auto object = Make(960);
  bl::ListUtils::AddWithId(m_list, m_env.notifier, m_env.undoManager, object);
  // Read before the tick changes, because the object's hash value moves with its tick and
  // afterwards no longer tells the key of its node.
  const std::uint64_t storedKey = object->hashValue();
  object->SetTickValue(1920);  // no re-filing: the node keeps the old key
  // Drops the notification of the filing, so that the comparison below sees the removal alone.
  m_recorder.Clear();
  EXPECT_TRUE(bl::ListUtils::Detach(m_list, m_env.notifier, m_env.undoManager, object, ShouldDelete::Delete));
  EXPECT_TRUE(m_list.empty());
  EXPECT_EQ(m_recorder.Actions(), (std::vector<Action>{{ActionType::Remove, object.get()}}));
  const auto errors = capture.Find(spdlog::level::err, "was found only by identity");
  ASSERT_EQ(errors.size(), 1u);
  const std::string expectedStart = "a node for object TestScoreObject (id " + std::to_string(object->GetId()) +
                                    ") was found only by identity - the node's key is " + std::to_string(storedKey) +
                                    " and the object's is " + std::to_string(object->hashValue()) + " (thread ";
  // The comparison ends where the thread number begins, as that can differ from run to run.
  EXPECT_EQ(errors[0].message.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(errors[0].function, "qv::bl::ListUtils::Detach");
}

// Every change of a list gives it a generation that no list had before, so
// a reader that kept what it collected can tell that it no longer holds.
TEST_F(ListUtilsTest, EveryChangeGivesTheListANewGeneration) {
  // Starts with the generation of the empty list. The lambda adds each value it has checked, so a
  // new one is compared with all the earlier ones and not just with the last.
  std::vector<std::uint64_t> seen{m_list.GetGeneration()};
  const auto changed = [&seen](const ObjectList& list, const char* what) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), list.GetGeneration()), 0) << what;
    seen.push_back(list.GetGeneration());
  };
  const auto object = Make(960);
  m_list.emplace(object->hashValue(), object);
  changed(m_list, "emplace");
  const auto later = Make(1920);
  m_list.emplace_hint(m_list.end(), later->hashValue(), later);
  changed(m_list, "emplace_hint");
  m_list.erase(m_list.begin());
  changed(m_list, "erase");
  // A new list has a generation of its own even though it is empty, so what was collected from one
  // empty list cannot pass for another's.
  ObjectList other;
  changed(other, "a new list");
  const std::uint64_t unchanged = m_list.GetGeneration();
  ObjectList copy(m_list);
  EXPECT_EQ(m_list.GetGeneration(), unchanged) << "copying changes nothing";
  changed(copy, "a copy");
  // Generations do not travel with the contents: a swap gives both lists new values, because a
  // reader of either one now meets other entries.
  m_list.swap(other);
  changed(m_list, "swap");
  changed(other, "swap, the other list");
  other = copy;
  changed(other, "assignment");
  ObjectList moved(std::move(copy));
  changed(moved, "a list moved into");
  // Reading the list after the move is intended. Its contents were taken away, which is a change
  // like any other.
  changed(copy, "a list moved from");
  other.clear();
  changed(other, "clear");
}

TEST_F(ListUtilsTest, DetachingAnObjectThatIsNotListedPublishesNothingButDisconnectsIt) {
  const auto listed = Make(0);
  bl::ListUtils::AddWithId(m_list, m_env.notifier, m_env.undoManager, listed);
  // Has the same tick as the listed object and so the same key; a detach that went by the key
  // alone would take out the wrong one.
  const auto stranger = Make(0);
  m_recorder.Clear();
  EXPECT_FALSE(bl::ListUtils::Detach(m_list, m_env.notifier, m_env.undoManager, stranger, ShouldDelete::Delete));
  EXPECT_TRUE(m_recorder.Actions().empty());
  EXPECT_EQ(stranger->DisconnectCount(), 1);
  EXPECT_EQ(m_list.size(), 1u);
  // A null object is accepted and gives false.
  EXPECT_FALSE(bl::ListUtils::Detach(m_list, m_env.notifier, m_env.undoManager, nullptr, ShouldDelete::Delete));
}

TEST_F(ListUtilsTest, DetachingWithRecordingOffNeitherDisconnectsNorRecords) {
  const auto object = Make(0);
  bl::ListUtils::AddWithId(m_list, m_env.notifier, m_env.undoManager, object);
  m_env.song->StartNewOperation("Delete", 1);
  // Counted after the filing and after the new operation was started, so that neither of them can
  // affect the comparison at the end.
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  m_env.undoManager.EnableUndo(false);
  EXPECT_TRUE(bl::ListUtils::Detach(m_list, m_env.notifier, m_env.undoManager, object, ShouldDelete::Delete));
  m_env.undoManager.EnableUndo(true);
  EXPECT_EQ(object->DisconnectCount(), 0);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records);
}

TEST_F(ListUtilsTest, TakingAnObjectOutToPutItBackWhileRecordingIsOnIsLogged) {
  test::LogCapture capture;
  const auto object = Make(0);
  bl::ListUtils::AddWithId(m_list, m_env.notifier, m_env.undoManager, object);
  // Keep means that the object is to go back into a list. Undo recording has not been switched off
  // here, and that combination is what gets logged.
  bl::ListUtils::Detach(m_list, m_env.notifier, m_env.undoManager, object, ShouldDelete::Keep);
  EXPECT_TRUE(capture.Contains(spdlog::level::err, "attempt detach 358"));
}

TEST_F(ListUtilsTest, AddingGivesIdsOnlyToObjectsWithoutOne) {
  const auto fresh = Make(0);
  // The return value is the id that was given. It is 0 when the object already had one, as the Add
  // further down shows.
  const std::uint64_t given = bl::ListUtils::AddWithId(m_list, m_env.notifier, m_env.undoManager, fresh);
  EXPECT_NE(given, 0u);
  EXPECT_EQ(fresh->GetId(), given);
  const auto known = Make(0);
  known->SetId(given + 1);
  EXPECT_EQ(bl::ListUtils::Add(m_list, known, 0), 0u);
  EXPECT_EQ(known->GetId(), given + 1);
  EXPECT_EQ(m_list.size(), 2u);
  EXPECT_EQ(std::next(m_list.begin())->second, known) << "equal keys keep insertion order";
}

TEST_F(ListUtilsTest, FilingManyAtOnceListsThemAsAddingEachInTurnWould) {
  // Runs in tick order one after another, as a reader of several tracks
  // hands them over; equal ticks within and across runs, a lone object, a
  // falling pair, and a list that already holds objects of those ticks.
  const std::vector<std::vector<Tick>> cases = {
      {},
      {0, 10, 10, 20},
      {0, 10, 10, 20, 0, 10, 30, 5, 10, 10, 40, 0},
      {30, 20, 10, 0, 0, 10, 20, 30},
  };
  for (const auto& ticks : cases) {
    for (const bool prefilled : {false, true}) {
      // Both lists get the same earlier entries, and these must stay ahead of new ones with an
      // equal tick. For {0, 10, 10, 20} that means old 0, new 0, old 10, the two new 10s, old 20,
      // new 20.
      ObjectList atOnce;
      ObjectList inTurn;
      if (prefilled) {
        for (const Tick tick : {10, 0, 20}) {
          const auto listed = Make(tick);
          bl::ListUtils::AddWithId(atOnce, m_env.notifier, m_env.undoManager, listed);
          bl::ListUtils::AddWithId(inTurn, m_env.notifier, m_env.undoManager, listed);
        }
      }
      std::vector<std::shared_ptr<IPersistable>> objects;
      for (const Tick tick : ticks) {
        objects.push_back(Make(tick));
        // The same objects go into both lists, so they get their ids beforehand and neither way of
        // filing meets an object without one.
        bl::ListUtils::GiveId(*objects.back());
      }
      bl::ListUtils::AddAllWithIds(atOnce, m_env.notifier, m_env.undoManager, objects);
      for (const auto& object : objects) {
        bl::ListUtils::AddWithId(inTurn, m_env.notifier, m_env.undoManager, object);
      }
      // Ends the test on unequal sizes, because std::equal with three iterators would read past
      // the end of a shorter inTurn.
      ASSERT_EQ(atOnce.size(), inTurn.size());
      EXPECT_TRUE(std::equal(atOnce.begin(), atOnce.end(), inTurn.begin(),
                             [](const auto& left, const auto& right) { return left.second == right.second; }))
          << ticks.size() << " objects, prefilled " << prefilled;
    }
  }
}

TEST_F(ListUtilsTest, TheReadersAddMergesQuietlyAndAnEmptyListTakesAMergePlainly) {
  const auto first = Make(480, ObjectType::KeySig);
  // With nothing to merge into, merge mode files the object and gives it an id.
  EXPECT_NE(bl::ListUtils::Add(m_list, first, bl::ListUtils::kMergeMode), 0u);
  const auto second = Make(480, ObjectType::KeySig);
  second->SetValue(6);
  m_recorder.Clear();
  // Type and tick agree with the listed object, so nothing is added: the listed one takes over the
  // value 6 and the incoming one takes over the listed one's id.
  bl::ListUtils::Add(m_list, second, bl::ListUtils::kMergeMode);
  EXPECT_EQ(m_list.size(), 1u);
  EXPECT_EQ(first->GetValue(), 6);
  EXPECT_EQ(second->GetId(), first->GetId());
  // Other notifications are allowed, but an Add would announce an entry that the list does not
  // have.
  for (const Action& action : m_recorder.Actions()) {
    EXPECT_NE(action.type, ActionType::Add);
  }
}

TEST_F(ListUtilsTest, AnEquivalentObjectUnderAStaleKeyIsFoundByTheFallbackWalk) {
  const auto listed = Make(480, ObjectType::KeySig);
  bl::ListUtils::Add(m_list, listed, 0);
  listed->SetPitch(9);  // not in a song list: the node keeps the old key
  const auto incoming = Make(480, ObjectType::KeySig);
  // The match holds although the pitch of the listed object was changed, while a clef at the same
  // tick does not match: the type has to agree.
  EXPECT_EQ(bl::ListUtils::FindEquivalent(m_list, incoming), m_list.begin());
  EXPECT_EQ(bl::ListUtils::FindEquivalent(m_list, Make(480, ObjectType::Clef)), m_list.end());
}

TEST_F(ListUtilsTest, AnObjectWithoutTheScoreObjectFaceIsRefused) {
  // The refusal comes before an id is handed out, so the track keeps its id of 0.
  const auto track = Track::Create(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, "T", 0, 0, "",
                                   Track::kDefaultColour, 0, 64, TrackFlags{}, 0);
  EXPECT_EQ(bl::ListUtils::Add(m_list, m_env.notifier, m_env.undoManager, track, 0), nullptr);
  EXPECT_TRUE(m_list.empty());
  EXPECT_EQ(track->GetId(), 0u);
}

TEST_F(ListUtilsTest, MidiEventsInsertedThroughAnotherOwnerAreReportedAndInsertedAllTheSame) {
  test::LogCapture capture;
  TestScoreObject::Placement placement;
  placement.type = ObjectType::Event;
  // An event that no shared pointer owns, inserted through an aliasing pointer.
  struct Holder {
    explicit Holder(const TestScoreObject& prototype) : event(prototype) {}
    TestScoreObject event;
  };
  const auto holder = std::make_shared<Holder>(*m_env.MakeObject(placement));
  // Points at the event but shares the control block of the holder. The event stays alive that way
  // without having a block of its own.
  const std::shared_ptr<TestScoreObject> unowned(holder, &holder->event);
  bl::ListUtils::AddWithId(m_list, m_env.notifier, m_env.undoManager, unowned);
  EXPECT_TRUE(capture.Contains(spdlog::level::err,
                               "is being inserted with no block of its own - no shared_ptr has ever owned it"));

  // An owned event inserted through a pointer of another owner group.
  const auto owned = m_env.MakeObject(placement);
  // Counts in the holder's block while it points at the object that owned keeps, so this pointer
  // does not keep that object alive.
  const std::shared_ptr<TestScoreObject> foreign(holder, owned.get());
  bl::ListUtils::AddWithId(m_list, m_env.notifier, m_env.undoManager, foreign);
  EXPECT_TRUE(capture.Contains(spdlog::level::err, "is being inserted with a SECOND control block"));
  EXPECT_EQ(m_list.size(), 2u);

  // The next check is for the absence of both messages, and the ones already captured would defeat
  // it.
  capture.Clear();
  bl::ListUtils::AddWithId(m_list, m_env.notifier, m_env.undoManager, m_env.MakeObject(placement));
  EXPECT_TRUE(capture.Find("control block").empty() && capture.Find("block of its own").empty());
  // The list belongs to the fixture and outlives the local variable owned, which keeps the second
  // event alive. Clearing it here means that no entry is left pointing at a destroyed object.
  m_list.clear();
}

}  // namespace
}  // namespace qv
