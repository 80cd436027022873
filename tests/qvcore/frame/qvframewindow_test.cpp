#include "qvcore/frame/qvframewindow.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/undo/undomanager.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/dlg/warningdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/page/pagewindow.h"
#include "tests/qvcore/panes/fake_palette.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/scripted_message_box.h"

namespace qv {
namespace {

using test::kAnswerCancel;
using test::kAnswerNo;
using test::kAnswerOk;
using test::kAnswerYes;

struct MenuItemEnabler : ICommandEnabler {
  void Enable(bool value) override { enabled.push_back(value); }
  void Check(bool value) override { checked.push_back(value); }
  void SetText(const std::string& text) override { texts.push_back(text); }
  int GetCommandId() const override { return id; }
  int id = 0;
  std::vector<bool> enabled;
  std::vector<bool> checked;
  std::vector<std::string> texts;
};

class FrameWindowTest : public ::testing::Test {
 protected:
  FrameWindowTest() : m_undo([](IUndoManager*) { return nullptr; }) {
    // The program's texts that the frame's questions are made of.
    m_previousLoader = SetResourceStringLoader([](int id) -> std::string {
      switch (id) {
        case 298:
          return "Song";
        case 310:
          return "{} has been changed. Save file now ?";
        default:
          return {};
      }
    });
    m_context.notifier = &m_notifier;
    m_context.undoManager = &m_undo;
    m_context.applicationTitle = "Quillotone Solivane 5 - test";
    m_frame = new QVFrameWindow(&m_context, {}, &m_factory);
    m_factory.CreateTopLevelWindow(*m_frame, {0, 0, 800, 600});
  }

  ~FrameWindowTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  ResourceStringLoader m_previousLoader;
  test::FakeContext m_context;
  Notifier m_notifier;
  UndoManager m_undo;
  test::FakeWindowFactory m_factory;
  QVFrameWindow* m_frame = nullptr;  // owned by its peer
};

TEST(FrameDefaultSize, ThreeQuartersWideTwoThirdsHigh) {
  EXPECT_EQ(FrameDefaultSize(1920, 1080), (geom::Rect<int>{0, 0, 1440, 720}));
  EXPECT_EQ(FrameDefaultSize(1366, 768), (geom::Rect<int>{0, 0, 1023, 512}));
  EXPECT_EQ(FrameDefaultSize(0, 0), (geom::Rect<int>{0, 0, 0, 0}));
}

TEST_F(FrameWindowTest, SetupRegistersItselfLoadsTheKeysAndTitlesTheWindow) {
  EXPECT_EQ(m_context.frameWindow, m_frame);
  EXPECT_EQ(m_factory.peers.front()->acceleratorId, kNormalAccelerators);
  EXPECT_EQ(m_factory.peers.front()->title, "Quillotone Solivane 5 - test");
  const WindowParams params = m_frame->GetWindowParams();
  EXPECT_EQ(params.menuName, kFrameMenuName);
  EXPECT_EQ(params.frameKind, 1);
  m_frame->SetDesktopRectSource([] { return geom::Rect<int>{0, 0, 1920, 1080}; });
  EXPECT_EQ(m_frame->GetDefaultSize(), (geom::Rect<int>{0, 0, 1440, 720}));
}

TEST_F(FrameWindowTest, MenuItemsWithoutACommandAreGreyedAndRegisteredOnesAskTheirEnabler) {
  MenuItemEnabler unregistered;
  m_frame->UpdateCommand(unregistered, 4242, 0);
  EXPECT_EQ(unregistered.enabled, std::vector<bool>{false});

  MenuItemEnabler redo;
  m_frame->UpdateCommand(redo, cmd::kRedo, 0);
  EXPECT_EQ(redo.enabled, std::vector<bool>{false});  // nothing to redo

  int runs = 0;
  m_frame->GetCommandRegistry().Register(4242, [&runs] { ++runs; }, [](ICommandEnabler& item) { item.Check(true); });
  MenuItemEnabler registered;
  m_frame->UpdateCommand(registered, 4242, 0);
  EXPECT_TRUE(registered.enabled.empty());
  EXPECT_EQ(registered.checked, std::vector<bool>{true});
  m_frame->OnCommand(4242);
  m_frame->OnCommand(4243);  // unknown: nothing happens
  EXPECT_EQ(runs, 1);
}

TEST_F(FrameWindowTest, AThrowingCommandIsReportedAndTheNextOneRuns) {
  test::ScriptedMessageBox box{kAnswerOk};
  int runs = 0;
  m_frame->GetCommandRegistry().Register(4242, [] { throw std::runtime_error("boom"); });
  m_frame->GetCommandRegistry().Register(4243, [&runs] { ++runs; });
  m_frame->OnCommand(4242);
  m_frame->OnCommand(4243);
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, "boom");
  EXPECT_EQ(runs, 1);
}

TEST_F(FrameWindowTest, ClosingAnUnchangedSongAsksNothing) {
  test::ScriptedMessageBox box;
  EXPECT_TRUE(m_frame->OnClose());
  EXPECT_TRUE(box.Calls().empty());
}

TEST_F(FrameWindowTest, ClosingAChangedSongAsksToSaveIt) {
  m_undo.IncrementOpCount();
  ASSERT_TRUE(m_undo.IsModified());
  struct Case {
    int answer;
    bool closes;
  };
  // Yes with no way to choose a file name is a failed save: the window stays.
  for (const Case c : {Case{kAnswerCancel, false}, Case{kAnswerYes, false}, Case{kAnswerNo, true}}) {
    test::ScriptedMessageBox box{c.answer};
    EXPECT_EQ(m_frame->OnClose(), c.closes) << c.answer;
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, "Song has been changed. Save file now ?");
    EXPECT_EQ(box.Calls()[0].buttons, 3);
  }
}

TEST_F(FrameWindowTest, AWarningTheUserCanSwitchOffKeepsTheirChoice) {
  test::FakeDialogs dialogs(m_factory);
  dialogs.Define(dlg::WarningDlg::kTemplateId, {{dlg::WarningDlg::kMessage, test::FakeControlKind::Label},
                                                {dlg::WarningDlg::kDontShowAgain, test::FakeControlKind::AutoCheckBox},
                                                {1, test::FakeControlKind::PushButton},
                                                {2, test::FakeControlKind::PushButton}});
  bool wanted = true;
  std::vector<bool> stored;
  const auto stillWanted = [&wanted] { return wanted; };
  const auto store = [&](bool value) {
    stored.push_back(value);
    wanted = value;
  };
  struct Case {
    bool tick;
    bool ok;
    bool answer;
    std::vector<bool> stored;
  };
  // Cancel with the box ticked stores nothing; OK with it ticked stops the
  // warning, after which it is no longer shown and the answer is to go on.
  const Case cases[] = {{false, true, true, {}}, {true, false, false, {}}, {true, true, true, {false}}};
  for (const Case& c : cases) {
    dialogs.Then(dlg::WarningDlg::kTemplateId, [&c](test::FakeDialogPeer& peer) {
      if (c.tick) peer.Click(dlg::WarningDlg::kDontShowAgain);
      c.ok ? peer.PressOk() : peer.PressCancel();
    });
    EXPECT_EQ(m_frame->ShowWarning("Tie anyway?", IQVBaseWindow::kCanDisable, stillWanted, store), c.answer);
    EXPECT_EQ(stored, c.stored);
  }
  ASSERT_EQ(dialogs.runs.size(), 3u);
  EXPECT_EQ(dialogs.runs[0].title, "Quillotone Solivane 5");
  EXPECT_EQ(dialogs.runs[0].parent, m_frame);
  EXPECT_EQ(dialogs.runs[0].controls.at(dlg::WarningDlg::kMessage).text, "Tie anyway?");
  EXPECT_TRUE(m_frame->ShowWarning("Tie anyway?", IQVBaseWindow::kCanDisable, stillWanted, store));
  EXPECT_EQ(dialogs.runs.size(), 3u);

  // A plain message cannot be switched off: a box with OK.
  test::ScriptedMessageBox box{kAnswerOk};
  EXPECT_TRUE(m_frame->ShowWarning("e", IQVBaseWindow::kCannotDisable, {}, {}));
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].buttons, 0);
}

TEST_F(FrameWindowTest, TheZoomCommandsZoomThePageAndZoomInUndoesZoomOut) {
  auto* page = new PageWindow();  // owned by its peer
  page->SetContext(&m_context, &m_notifier, nullptr);
  m_factory.CreateTopLevelWindow(*page, {0, 0, 800, 600});
  m_context.SetPageWindow(page);
  struct Case {
    int command;
    double zoom;
  };
  const Case cases[] = {{513, 0.8}, {512, 1.0}, {512, 1.25}, {514, 800.0 / 10500}, {512, 1.25 * 800.0 / 10500}};
  for (const Case& c : cases) {
    m_frame->OnCommand(c.command);
    EXPECT_NEAR(page->GetZoomFactor(), c.zoom, 1e-9) << c.command;
  }
  m_context.SetPageWindow(nullptr);
}

TEST_F(FrameWindowTest, ANewCurrentPaletteIsPublishedByNameOnce) {
  test::CallLog calls;
  test::FakePalette notes(calls, "NotePalette", {}, false);
  test::RecordingSubscriber subscriber(m_notifier);
  subscriber.WatchProperty(PropertyId::CurrentPalette);
  m_frame->SetCurrentPalette(&notes);
  m_frame->SetCurrentPalette(&notes);
  m_frame->SetCurrentPalette(nullptr);
  EXPECT_EQ(m_frame->GetCurrentPalette(), nullptr);
  EXPECT_EQ(subscriber.PropertyValues(PropertyId::CurrentPalette), (std::vector<std::string>{"NotePalette", ""}));
  // The palette comes to the top each time it is chosen.
  EXPECT_EQ(calls, (test::CallLog{"NotePalette top", "NotePalette top"}));
}

TEST_F(FrameWindowTest, PrivateMessagesReachTheNotifier) {
  test::RecordingSubscriber subscriber(m_notifier);
  subscriber.WatchProperty(PropertyId::PlayTick);
  EXPECT_TRUE(m_frame->OnUserMessage(kFrameSetPlayTickMessage, static_cast<std::uint64_t>(-5), 0));
  EXPECT_EQ(subscriber.PropertyValues(PropertyId::PlayTick), std::vector<std::string>{"-5"});
  EXPECT_FALSE(m_frame->OnUserMessage(1083, 0, 0));
  EXPECT_FALSE(m_frame->OnUserMessage(1089, 0, 0));
}

TEST_F(FrameWindowTest, TextCommandsGoToThePeerUntilTheWindowIsGone) {
  m_frame->MessageParser("refresh");
  ASSERT_EQ(m_factory.queue.size(), 1u);
  auto poster = m_frame->GetTextCommandPoster();
  m_factory.peers.front()->Destroy();
  m_factory.queue.clear();
  ParseAndPostTextCommand("refresh", *poster);  // the listener after the frame went
  EXPECT_TRUE(m_factory.queue.empty());
}

TEST_F(FrameWindowTest, AFileThatCannotBeOpenedLeavesTheSongAndSaysSo) {
  test::ScriptedMessageBox box{kAnswerOk};
  EXPECT_FALSE(m_frame->GetFileHandler()->Open("/no/such/file.mid", FilterKind::Default, true, true));
  EXPECT_TRUE(m_context.songFileName.empty());
  EXPECT_EQ(box.Calls().size(), 1u);
}

}  // namespace
}  // namespace qv
