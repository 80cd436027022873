// The frame window keeps the display list current: every edit, undo and redo
// leaves the list as a rebuild of the page from the song would make it, or
// asks for that rebuild.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "qvcleancore/song/iselectlist.h"
#include "qvcore/display/displaylistrebuild.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcore/display/displaylist_fixture.h"

namespace qv::test {
namespace {

// Three quavers a, b, c on page 1 (the bar from 0 to 3840), shown in a
// list built as the page window builds it, and a frame window whose posted
// messages the test delivers.
class DisplayBridgeTest : public DisplayListFixture {
 protected:
  DisplayBridgeTest() {
    context.controlFlags->defaultNumerator = 4;
    context.controlFlags->defaultDenominator = 4;
    pageDetails->SetPageTicks(1, 0, 3840);
    a = AddNote(0, 41, 480);
    b = AddNote(480, 41, 480);
    c = AddNote(960, 43, 480);
    frame = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
    factory.queue.clear();
    Rebuild(list);
    list.SetRelayout(false);
    env.song->StartNewOperation("Edit", 1);
  }

  std::size_t Deliver() { return DisplayListFixture::Deliver(factory); }
  // The messages, then the rebuild a paint makes when the list asks for it.
  void Settle() {
    Deliver();
    if (list.GetRelayout()) {
      list.flush();
      Rebuild(list);
      list.SetRelayout(false);
    }
  }
  DisplayablePtr HeadOf(const std::shared_ptr<Note>& note) {
    for (const DisplayablePtr& d : list.GetObjects()) {
      if (d->GetMusicObject() == note && d->GetType() == DisplayObjectType::Note) return d;
    }
    return nullptr;
  }

  std::shared_ptr<Note> a;
  std::shared_ptr<Note> b;
  std::shared_ptr<Note> c;
  FakeWindowFactory factory;
  QVFrameWindow* frame = nullptr;  // owned by its peer
};

TEST_F(DisplayBridgeTest, EveryEditUndoAndRedoLeavesTheListAsTheSongShowsIt) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"change a pitch", [this] { b->SetPitchAndAccidental(45, Accidental::None); }},
      {"change a length", [this] { a->SetDuration(240, 0); }},
      {"add a note", [this] { AddNote(2880, 38); }},
      {"tie two notes", [this] { TieNotes(a, b); }},
      {"beam two notes", [this] { BeamNotes({b, c}); }},
      {"move the selection",
       [this] {
         env.song->GetSelectList()->AddObject(a);
         env.song->GetSelectList()->AddObject(b);
         CursorPos cursor({1250, 1600}, {1300, 1600}, {1300, 1600}, ScorePos(1440, ruler, stave, 43));
         list.MoveSelectedObjects(cursor, 2, HeadOf(a));
       }},
      {"delete a note", [this] { env.song->DetachFromList(c, ShouldDelete::Delete); }},
  };
  for (const Case& step : cases) {
    SCOPED_TRACE(step.name);
    const std::vector<Shown> before = ShownOf(list.GetObjects());
    step.edit();
    EXPECT_GT(Deliver(), 0u);
    ASSERT_FALSE(list.GetRelayout());
    const std::vector<Shown> edited = ShownOf(list.GetObjects());
    EXPECT_NE(edited, before) << "the edit shows nowhere";
    EXPECT_EQ(edited, FreshlyShown());

    // An undo may bring back an object that shows nothing of its own: the
    // list asks for the page to be rebuilt, and the page window does so.
    env.song->Undo();
    Settle();
    EXPECT_EQ(ShownOf(list.GetObjects()), before) << "undone";

    env.song->Redo();
    Settle();
    EXPECT_EQ(ShownOf(list.GetObjects()), edited) << "redone";

    env.song->StartNewOperation("Edit", 1);
  }
}

TEST_F(DisplayBridgeTest, AnObjectThatOccupiesSpaceHasThePageRebuilt) {
  AddClef(stave, 1920, ClefType::Bass);
  Deliver();
  EXPECT_TRUE(list.GetRelayout());
}

TEST_F(DisplayBridgeTest, ObjectsOfAnotherSongSelectionsAndLoadsPostNothing) {
  env.song->GetSelectList()->AddObject(a);
  env.song->GetSelectList()->Clear();
  EXPECT_TRUE(factory.queue.empty()) << "selection changes are not for the display";

  auto other = std::make_shared<TestScoreObject>(std::weak_ptr<ISong>{}, &env.notifier, &env.undoManager,
                                                 TestScoreObject::Placement{});
  env.notifier.Notify(ActionType::Change, other.get());
  EXPECT_TRUE(factory.queue.empty()) << "not a score object of the open song";
  track->SetHidden(true);
  EXPECT_TRUE(factory.queue.empty()) << "a track is not a score object";

  const auto kept = context.song;
  context.song = nullptr;
  b->SetVelocity(std::uint16_t{50});
  EXPECT_TRUE(factory.queue.empty()) << "no open song";
  context.song = kept;

  b->SetVelocity(std::uint16_t{60});
  ASSERT_EQ(factory.queue.size(), 1u);
  EXPECT_EQ(factory.queue.front().message, kRefreshDisplayedMessage);
  EXPECT_EQ(static_cast<std::uint64_t>(factory.queue.front().lParam), b->GetId());
}

TEST_F(DisplayBridgeTest, AnEditOfManyObjectsRebuildsThePageOnceInsteadOfFloodingTheQueue) {
  const std::vector<Shown> before = ShownOf(list.GetObjects());
  for (int i = 0; i < 3 * kMaxPendingDisplayMessages; ++i) AddNote(2880 + (i % 8) * 120, 36 + i % 12);
  EXPECT_EQ(factory.queue.size(), static_cast<std::size_t>(kMaxPendingDisplayMessages));
  EXPECT_TRUE(list.GetRelayout());
  Deliver();
  // The waiting messages leave the list to the rebuild: each would have
  // searched the whole song for its object.
  EXPECT_EQ(ShownOf(list.GetObjects()), before);
  Settle();
  // Once the queue is drained, single edits are posted and shown again.
  b->SetPitchAndAccidental(45, Accidental::None);
  EXPECT_FALSE(factory.queue.empty());
  EXPECT_LT(factory.queue.size(), static_cast<std::size_t>(kMaxPendingDisplayMessages));
  Deliver();
  EXPECT_FALSE(list.GetRelayout());
  EXPECT_EQ(ShownOf(list.GetObjects()), FreshlyShown());
}

}  // namespace
}  // namespace qv::test
