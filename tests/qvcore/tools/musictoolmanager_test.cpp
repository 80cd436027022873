// The tool manager: the pointer tool from the start, switching for good and
// for one gesture, the tool's name on the bus, the six notifications passed
// to whichever tool is current, and tools that replace themselves.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notify/notifier.h"
#include "qvcore/tools/musictoolbase.h"
#include "qvcore/tools/musictoolmanager.h"
#include "tests/support/fake_context.h"
#include "tests/support/recording_subscriber.h"

namespace qv::test {
namespace {

// A tool that records the notifications it gets.
class ManagedTool final : public MusicToolBase {
 public:
  ManagedTool(MusicToolType type, IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning)
      : MusicToolBase(context, notifier, std::move(warning)), m_type(type) {}
  MusicToolType GetToolType() const override { return m_type; }
  // The cursor id carries the tool's type, so a cursor check shows both that this was called on a
  // new tool and on which one. The pointer tool's expected cursor is 41, that is 40 plus its enum
  // value 1.
  void SetDefaultCursor() override { m_cursorId = 40 + static_cast<int>(m_type); }
  void DisableLedgerLinesTemporarily(const std::string& value) override { calls.push_back("scroll " + value); }
  void OnToolSignal(const SignalType& signal) override {
    calls.push_back("signal " + std::to_string(static_cast<int>(signal)));
  }
  void OnPointMessage(const geom::Point<int>& point) override {
    calls.push_back("point " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  void OnStatusEditChar(const std::string& value) override { calls.push_back("char " + value); }
  void OnLyricBackspace(const std::string& value) override { calls.push_back("backspace " + value); }
  // Switches to the note tool from its own handler, then goes on using its
  // own state: the caller must keep it alive.
  bool LButtonDown(graphics::IRenderer& /*renderer*/, const Point& /*point*/, MouseModifier /*m*/) override {
    // The switch can drop the manager's reference to this tool while the handler still runs. The
    // next line writes to a member, so it is valid only while the caller holds a shared_ptr of its
    // own.
    Context()->SetCurrentMusicTool(MusicToolType::Note);
    calls.push_back("after switching");
    return true;
  }
  void OnEnterKey() override {
    Context()->SetCurrentMusicTool(MusicToolType::Note);
    calls.push_back("after switching");
  }

  std::vector<std::string> calls;

 private:
  MusicToolType m_type;
};

// A context whose tool operations go to a manager, as the program's do.
class ManagedContext final : public FakeContext {
 public:
  std::shared_ptr<IMusicTool> GetCurrentMusicTool() const override {
    // The pointer is still null while the manager's constructor runs, because Make sets it
    // afterwards. Until then the getter answers with no tool and the three operations below do
    // nothing.
    return manager != nullptr ? manager->GetCurrentTool() : nullptr;
  }
  void SetCurrentMusicTool(MusicToolType type) override {
    if (manager != nullptr) manager->SetCurrentTool(type);
  }
  void SetTemporaryMusicTool(MusicToolType type) override {
    if (manager != nullptr) manager->SetTemporaryTool(type);
  }
  void RestoreMusicTool() override {
    if (manager != nullptr) manager->RestoreTool();
  }
  // Not owned: the test fixture's unique_ptr holds the manager, and Make points this at it.
  MusicToolManager* manager = nullptr;
};

class MusicToolManagerTest : public ::testing::Test {
 protected:
  // The subscriber has to watch before Make runs, because the manager publishes "Pointer" as soon
  // as it is built and the tests expect that name first.
  MusicToolManagerTest() {
    context.notifier = &notifier;
    published.WatchProperty(PropertyId::ContextMusicTool);
  }

  // To be called first in a test: Current and the context's tool operations need the manager it
  // builds. The reference it returns lasts as long as the fixture.
  MusicToolManager& Make() {
    manager = std::make_unique<MusicToolManager>(
        &context, &notifier, nullptr,
        [this](MusicToolType type, IQVCoreContext* ctx, INotifier* bus,
               const ToolWarningCallback& warning) -> std::shared_ptr<IMusicTool> {
          // Counted before the type is looked at, so a request that ends in no tool counts too.
          // The tests use this to tell a refused type from one the factory was not asked for.
          ++made;
          if (type == MusicToolType::Invalid || type == MusicToolType::Player) return nullptr;
          return std::make_shared<ManagedTool>(type, ctx, bus, warning);
        });
    context.manager = manager.get();
    return *manager;
  }
  // For use only while a tool is current: with none it would dereference null. The cast to a
  // reference throws if the tool is of another class.
  ManagedTool& Current() { return dynamic_cast<ManagedTool&>(*manager->GetCurrentTool()); }
  std::vector<std::string> Names() const { return published.PropertyValues(PropertyId::ContextMusicTool); }

  // Members are destroyed in reverse order, so the manager and its last tool go first, while the
  // context and the notifier they were given still exist.
  Notifier notifier;
  ManagedContext context;
  RecordingSubscriber published{notifier};
  std::unique_ptr<MusicToolManager> manager;
  int made = 0;
};

TEST_F(MusicToolManagerTest, PointerIsCurrentAtOnceAndSwitchesArePublishedOnlyWhenTheToolChanges) {
  MusicToolManager& tools = Make();
  ASSERT_TRUE(tools.GetCurrentTool());
  EXPECT_EQ(tools.GetCurrentTool()->GetToolType(), MusicToolType::Pointer);
  EXPECT_EQ(tools.GetCurrentTool()->GetCursor(), 41);

  tools.SetCurrentTool(MusicToolType::Note);
  // Keeping the first note tool allows a comparison by identity. The second request for Note must
  // leave this very object in place, so the factory ran twice in all, for Pointer and for Note,
  // and "Note" is published once.
  const std::shared_ptr<IMusicTool> note = tools.GetCurrentTool();
  tools.SetCurrentTool(MusicToolType::Note);
  EXPECT_EQ(tools.GetCurrentTool(), note);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Pointer", "Note"}));
}

TEST_F(MusicToolManagerTest, TemporaryToolReturnsAFreshToolOfThePreviousType) {
  MusicToolManager& tools = Make();
  tools.SetCurrentTool(MusicToolType::Note);
  // A weak_ptr, so that the test does not keep the tool alive itself. Its expiry further down
  // shows that the manager lets the old tool go and builds another of its type on the way back.
  const std::weak_ptr<IMusicTool> before = tools.GetCurrentTool();
  tools.SetTemporaryTool(MusicToolType::ZoomIn);
  EXPECT_TRUE(tools.IsTemporaryActive());
  EXPECT_EQ(tools.GetCurrentTool()->GetToolType(), MusicToolType::ZoomIn);
  // Temporary tools do not nest.
  tools.SetTemporaryTool(MusicToolType::Lyric);
  EXPECT_EQ(tools.GetCurrentTool()->GetToolType(), MusicToolType::ZoomIn);
  tools.RestoreTool();
  EXPECT_FALSE(tools.IsTemporaryActive());
  EXPECT_EQ(tools.GetCurrentTool()->GetToolType(), MusicToolType::Note);
  EXPECT_TRUE(before.expired());
  // Without a temporary tool Restore does nothing.
  tools.RestoreTool();
  EXPECT_EQ(tools.GetCurrentTool()->GetToolType(), MusicToolType::Note);
  // Neither the refused Lyric nor the second Restore leaves a name here: just the four real
  // changes are published.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Pointer", "Note", "ZoomIn", "Note"}));
}

TEST_F(MusicToolManagerTest, TemporaryToMatchingTypeOrAPermanentSwitchLeavesNoWayBack) {
  MusicToolManager& tools = Make();
  // The pointer tool is current already, so there is nothing to come back to and no temporary
  // state begins.
  tools.SetTemporaryTool(MusicToolType::Pointer);
  EXPECT_FALSE(tools.IsTemporaryActive());
  tools.SetTemporaryTool(MusicToolType::ZoomIn);
  // A permanent switch in the middle of a temporary one forgets the remembered Pointer. The
  // Restore below therefore finds nothing to restore and Text stays.
  tools.SetCurrentTool(MusicToolType::Text);
  EXPECT_FALSE(tools.IsTemporaryActive());
  tools.RestoreTool();
  EXPECT_EQ(tools.GetCurrentTool()->GetToolType(), MusicToolType::Text);
}

TEST_F(MusicToolManagerTest, TypeWithoutAClassLeavesNoToolAndDropsNotifications) {
  MusicToolManager& tools = Make();
  tools.SetCurrentTool(MusicToolType::Player);
  EXPECT_EQ(tools.GetCurrentTool(), nullptr);
  // Two by now, for Pointer and for Player. Invalid must be turned away before the factory is
  // asked, so the count stays the same.
  const int madeBefore = made;
  tools.SetCurrentTool(MusicToolType::Invalid);
  EXPECT_EQ(made, madeBefore);
  // With no current tool these two have no receiver. The test passes if they are dropped without
  // touching a null pointer.
  notifier.Notify(PropertyId::PageWindowScroll, "start");
  notifier.Notify(SignalType::PaintStarting);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Pointer"}));
  // Having no tool is not a dead end: the next type that has a class is made and published as
  // usual, and the gap itself left no name on the bus.
  tools.SetCurrentTool(MusicToolType::Note);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Pointer", "Note"}));
}

TEST_F(MusicToolManagerTest, SixNotificationsReachTheCurrentTool) {
  Make();
  notifier.Notify(PropertyId::PageWindowScroll, "start");
  notifier.Notify(SignalType::PaintStarting);
  notifier.Notify(SignalType::PaintFinished);
  notifier.Notify(MessageType::Marker, geom::Point<int>{12, 34});
  notifier.Notify(PropertyId::StatusEditChar, "la");
  // An empty value is still passed on, which is why the last expected entry ends in a space after
  // "backspace".
  notifier.Notify(PropertyId::LyricToolBackspace, "");
  EXPECT_EQ(Current().calls, (std::vector<std::string>{"scroll start", "signal 4", "signal 5", "point 12,34",
                                                        "char la", "backspace "}));
}

TEST_F(MusicToolManagerTest, ToolThatSwitchesToolsFromItsOwnHandlerOutlivesTheHandler) {
  Make();
  const std::weak_ptr<IMusicTool> pointer = manager->GetCurrentTool();
  // Called as the frame's keys call it: through the context, which holds
  // the tool for the call.
  context.GetCurrentMusicTool()->OnEnterKey();
  // The shared_ptr returned by the context lives to the end of the calling statement. It carries
  // the pointer tool through its handler and, as the last owner, destroys it right after, so the
  // weak_ptr is expired here.
  EXPECT_TRUE(pointer.expired());
  EXPECT_EQ(manager->GetCurrentTool()->GetToolType(), MusicToolType::Note);
}

TEST_F(MusicToolManagerTest, DestroyingAToolSwitchesPlayingWhileDraggingOff) {
  MusicToolManager& tools = Make();
  // Set while the pointer tool is current, because it is the switch to Note, which destroys that
  // tool, that has to clear it. ManagedTool itself does not touch the setting.
  context.SetPlayNoteWhenDragging(true);
  tools.SetCurrentTool(MusicToolType::Note);
  EXPECT_FALSE(context.GetPlayNoteWhenDragging());
}

}  // namespace
}  // namespace qv::test
