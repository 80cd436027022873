#include "qvcore/frame/qvframewindow.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/undo/undomanager.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/dlg/warningdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcleancore/notes/note.h"
#include "qvcore/panes/mididevicehelpers.h"
#include "qvcore/tools/imusictool.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/panes/fake_palette.h"
#include "tests/qvcore/panes/fake_play_model.h"
#include "tests/qvcore/tools/typing_tool.h"
#include "tests/support/fake_click_players.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/test_score_object.h"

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

TEST(UncoveredParts, WhatTheCoversLeave) {
  using R = geom::Rect<int>;
  struct Case {
    R area;
    std::vector<R> covers;
    std::vector<R> parts;
  };
  const Case cases[] = {
      {{0, 0, 100, 100}, {}, {{0, 0, 100, 100}}},
      {{0, 0, 0, 100}, {}, {}},
      {{0, 0, 100, 100}, {{-1, 0, 101, 28}, {0, 28, 100, 76}, {-1, 76, 101, 100}}, {}},
      {{0, 0, 100, 100}, {{-1, 0, 101, 28}, {-1, 76, 101, 100}}, {{0, 28, 100, 76}}},
      {{0, 0, 100, 100}, {{200, 0, 300, 100}}, {{0, 0, 100, 100}}},
      {{0, 0, 100, 100}, {{25, 25, 75, 75}}, {{0, 0, 100, 25}, {0, 75, 100, 100}, {0, 25, 25, 75}, {75, 25, 100, 75}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UncoveredParts(c.area, c.covers), c.parts);
  }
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

// Text typed into the lyric or text tool and not yet entered is entered as
// Enter would, before the question: it is a change to save, not lost.
TEST_F(FrameWindowTest, ClosingEntersTextTypedButNotEnteredAndAsksAboutIt) {
  const auto tool = std::make_shared<test::TypingTool>(m_undo);
  m_context.currentMusicTool = tool;
  {
    test::ScriptedMessageBox box{kAnswerCancel};
    EXPECT_FALSE(m_frame->OnClose());
    EXPECT_EQ(tool->entered, 1);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, "Song has been changed. Save file now ?");
  }
  // Entered once: closing again asks about it but enters nothing more.
  test::ScriptedMessageBox box{kAnswerNo};
  EXPECT_TRUE(m_frame->OnClose());
  EXPECT_EQ(tool->entered, 1);
  EXPECT_EQ(box.Calls().size(), 1u);
  m_context.currentMusicTool = nullptr;
}

TEST_F(FrameWindowTest, ClosingStoresTheColoursAndFiltersUnlessTheUserKeepsWorking) {
  m_undo.IncrementOpCount();
  {
    test::ScriptedMessageBox box{kAnswerCancel};
    EXPECT_FALSE(m_frame->OnClose());
    EXPECT_EQ(m_context.saveColoursCalls + m_context.saveFiltersCalls, 0);
  }
  test::ScriptedMessageBox box{kAnswerNo};
  EXPECT_TRUE(m_frame->OnClose());
  EXPECT_EQ(m_context.saveColoursCalls, 1);
  EXPECT_EQ(m_context.saveFiltersCalls, 1);
}

TEST_F(FrameWindowTest, TheEndOfTheSessionAsksOnceAndStoresTheSettingsAtOnce) {
  m_undo.IncrementOpCount();
  test::RecordingSubscriber subscriber(m_notifier);
  subscriber.WatchProperty(PropertyId::ConfigImportantChange);
  test::ScriptedMessageBox box{kAnswerCancel, kAnswerNo};
  EXPECT_FALSE(m_frame->OnQueryEndSession());
  m_frame->OnEndSession(false);  // another program kept the session going
  EXPECT_EQ(m_context.saveColoursCalls, 0);
  EXPECT_TRUE(m_frame->OnQueryEndSession());
  m_frame->OnEndSession(true);
  EXPECT_EQ(m_context.saveColoursCalls, 1);
  EXPECT_EQ(m_context.saveFiltersCalls, 1);
  // The settings file is written now: the process may not live to its end.
  EXPECT_EQ(subscriber.PropertyValues(PropertyId::ConfigImportantChange).size(), 1u);
  // A close after it neither asks nor stores again.
  EXPECT_TRUE(m_frame->OnClose());
  EXPECT_EQ(box.Calls().size(), 2u);
  EXPECT_EQ(m_context.saveColoursCalls, 1);
}

TEST_F(FrameWindowTest, AYesWhoseSaveFailsSaysTheSongStaysOpen) {
  m_undo.IncrementOpCount();
  m_context.songFileName = "/no/such/folder/song.duz";  // and no song to write
  test::ScriptedMessageBox box{kAnswerYes, kAnswerOk};
  EXPECT_FALSE(m_frame->OnClose());
  ASSERT_EQ(box.Calls().size(), 2u);
  EXPECT_EQ(box.Calls()[1].text.rfind("/no/such/folder/song.duz could not be saved, so it stays open.", 0), 0u)
      << box.Calls()[1].text;
  EXPECT_EQ(m_context.saveColoursCalls, 0);
}

TEST(FrameWindowStart, APaneWhoseSetupThrowsLeavesTheFrameToItsCreator) {
  test::FakeContext context;
  Notifier notifier;
  context.notifier = &notifier;
  // The page window makes the pointer tool current in its set-up.
  context.musicToolSource = [](MusicToolType) -> std::shared_ptr<IMusicTool> {
    throw std::runtime_error("no tools");
  };
  test::FakeWindowFactory factory;
  context.windowFactory = &factory;
  auto frame = std::make_unique<QVFrameWindow>(&context, std::filesystem::path{}, &factory);
  std::string error;
  try {
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
  } catch (const std::runtime_error& thrown) {
    error = thrown.what();
  }
  EXPECT_EQ(error, "no tools");
  EXPECT_EQ(frame->GetPeer(), nullptr);
  EXPECT_TRUE(factory.peers.empty());
  EXPECT_EQ(context.pageWindow, nullptr);
  frame.reset();
  EXPECT_EQ(context.frameWindow, nullptr);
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

TEST_F(FrameWindowTest, TheZoomCommandsZoomThePage) {
  auto* page = new PageWindow();  // owned by its peer
  page->SetContext(&m_context, &m_notifier, nullptr);
  m_factory.CreateTopLevelWindow(*page, {0, 0, 800, 600});
  m_context.SetPageWindow(page);
  struct Case {
    int command;
    double zoom;
  };
  const Case cases[] = {{513, 0.8}, {514, 800.0 / 10500}};
  for (const Case& c : cases) {
    m_frame->OnCommand(c.command);
    EXPECT_NEAR(page->GetZoomFactor(), c.zoom, 1e-9) << c.command;
  }
  m_context.SetPageWindow(nullptr);
}

TEST_F(FrameWindowTest, SelectAllSelectsEveryObjectOfTheSongAndRepaintsThePage) {
  test::TestSongEnvironment env;
  env.AddObject(0);
  env.AddObject(480, 35);
  m_context.song = env.song;
  auto* page = new PageWindow();  // owned by its peer
  page->SetContext(&m_context, &m_notifier, nullptr);
  m_factory.CreateTopLevelWindow(*page, {0, 0, 800, 600});
  m_context.SetPageWindow(page);
  test::FakeWindowPeer* pagePeer = m_factory.PeerOf(*page);
  pagePeer->invalidated.clear();
  m_frame->OnCommand(cmd::kSelectAll);
  EXPECT_EQ(env.song->GetSelectList()->size(), 2u);
  EXPECT_EQ(pagePeer->invalidated, (std::vector<geom::Rect<int>>{{}})) << "the whole page";
  m_context.SetPageWindow(nullptr);
  m_context.song = nullptr;
}

TEST_F(FrameWindowTest, ToolItemsChooseTheirToolAndAreCheckedWhileItIsCurrent) {
  struct TypedTool final : IMusicTool {
    explicit TypedTool(MusicToolType t) : type(t) {}
    MusicToolType GetToolType() const override { return type; }
    void SetTextMode(int value) override { mode = value; }
    int GetTextMode() const override { return mode; }
    MusicToolType type;
    int mode = 0;
  };
  m_context.musicToolSource = [](MusicToolType type) { return std::make_shared<TypedTool>(type); };
  struct Case {
    int command;
    MusicToolType type;
    int textMode;
  };
  const Case cases[] = {{364, MusicToolType::Pointer, 0}, {583, MusicToolType::Note, 0},
                        {314, MusicToolType::Beam, 0},    {315, MusicToolType::Tie, 0},
                        {355, MusicToolType::Slur, 0},    {333, MusicToolType::Tuplet, 0},
                        {365, MusicToolType::Text, 0},    {660, MusicToolType::Lyric, 0},
                        {32834, MusicToolType::Lyric, 1}};
  for (const Case& c : cases) {
    m_frame->OnCommand(c.command);
    ASSERT_TRUE(m_context.GetCurrentMusicTool()) << c.command;
    EXPECT_EQ(m_context.GetCurrentMusicTool()->GetToolType(), c.type) << c.command;
    EXPECT_EQ(m_context.GetCurrentMusicTool()->GetTextMode(), c.textMode) << c.command;
    for (const Case& other : cases) {
      MenuItemEnabler item;
      m_frame->UpdateCommand(item, static_cast<unsigned>(other.command), 0);
      const bool expected = other.command == c.command || (other.type == c.type && other.textMode == c.textMode);
      EXPECT_EQ(item.checked, std::vector<bool>{expected}) << c.command << " shown as " << other.command;
    }
  }
  // Zoom In is a tool for one gesture: the tool before it comes back.
  m_frame->OnCommand(583);
  m_frame->OnCommand(512);
  EXPECT_EQ(m_context.GetCurrentMusicTool()->GetToolType(), MusicToolType::ZoomIn);
  m_context.RestoreMusicTool();
  EXPECT_EQ(m_context.GetCurrentMusicTool()->GetToolType(), MusicToolType::Note);
}

TEST_F(FrameWindowTest, PlayingNotesWhileDraggingGivesTheToolAPlayerAndTakesItAway) {
  struct PlacingTool final : IMusicTool {
    MusicToolType GetToolType() const override { return MusicToolType::Note; }
    std::shared_ptr<IMusicObjectBase> GetNewObject() const override { return prototype; }
    play::INotePlayer* GetNotePlayer() const override { return player.get(); }
    void SetNotePlayer(std::unique_ptr<play::INotePlayer> given) override { player = std::move(given); }
    void ClearNotePlayer() override { player.reset(); }
    std::shared_ptr<IMusicObjectBase> prototype;
    std::unique_ptr<play::INotePlayer> player;
  };
  test::ClickPlayerLog log;
  const MidiPlayers previous = InstallMidiPlayers(
      {[&log](std::int32_t device) { return std::make_unique<test::FakeNotePlayer>(log, device); }, nullptr});
  auto tool = std::make_shared<PlacingTool>();
  m_context.musicToolSource = [tool](MusicToolType) { return tool; };
  m_context.SetCurrentMusicTool(MusicToolType::Note);
  // Without a note to place there is nothing to sound.
  m_frame->OnCommand(32775);
  EXPECT_TRUE(m_context.GetPlayNoteWhenDragging());
  EXPECT_EQ(tool->player, nullptr);
  m_frame->OnCommand(32775);
  tool->prototype = Note::Create(&m_context, {}, &m_notifier, nullptr, 960, Orientation::Up, false, HeadType::Normal,
                                 Accent::None, Accidental::None, 0);
  m_frame->OnCommand(32775);
  EXPECT_NE(tool->player, nullptr);
  m_frame->OnCommand(32775);
  EXPECT_FALSE(m_context.GetPlayNoteWhenDragging());
  EXPECT_EQ(tool->player, nullptr);
  InstallMidiPlayers(previous);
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

TEST_F(FrameWindowTest, PlayerReportsPostedFromAnotherThreadArePublishedWhenTheWindowHandlesThem) {
  std::vector<std::thread::id> publishers;
  auto connection = m_notifier.SubscribeEvent(
      [&publishers](EventType, int, int) { publishers.push_back(std::this_thread::get_id()); });
  test::RecordingSubscriber subscriber(m_notifier);
  m_factory.queue.clear();
  std::thread timer([this] {
    EXPECT_TRUE(m_frame->PostPlayerMessage(1, 480, -7));
    EXPECT_TRUE(m_frame->PostPlayerMessage(3, 11, 0));
    EXPECT_TRUE(m_frame->PostPlayerMessage(4, 0, 0));
    EXPECT_FALSE(m_frame->PostPlayerMessage(5, 0, 0));
    EXPECT_FALSE(m_frame->PostPlayerMessage(-1, 0, 0));
  });
  timer.join();
  EXPECT_TRUE(subscriber.Events().empty());  // nothing is published on the timer's thread
  ASSERT_EQ(m_factory.queue.size(), 3u);
  EXPECT_EQ(m_factory.queue.front().message, 1085u);
  while (!m_factory.queue.empty()) {
    const auto posted = m_factory.queue.front();
    m_factory.queue.pop_front();
    m_factory.Dispatch(posted);
  }
  EXPECT_EQ(subscriber.Events(),
            (std::vector<test::RecordingSubscriber::Event>{
                {EventType::PlayTick, 480, -7}, {EventType::PlayFinished, 11, 0}, {static_cast<EventType>(4), 0, 0}}));
  EXPECT_EQ(publishers, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

// Registered before the frame is made: its play window gets the fake model.
class FakeModelParts {
 protected:
  FakeModelParts() {
    PlaybackParts parts;
    parts.makeModel = [this](IQVCoreContext*, ModelMessageCallback) {
      auto made = std::make_unique<test::FakeModel>(m_calls);
      m_model = made.get();
      return made;
    };
    RegisterPlaybackParts(std::move(parts));
  }
  ~FakeModelParts() { RegisterPlaybackParts({}); }
  test::CallLog m_calls;
  test::FakeModel* m_model = nullptr;
};

class FramePlayerTest : public FakeModelParts, public FrameWindowTest {};

TEST_F(FramePlayerTest, EveryPlayerReportMovesThePlayBarAndTheRecordStartBeginsRecording) {
  m_calls.clear();
  for (const int type : {1, 2, 3, 4}) {
    m_notifier.Notify(static_cast<EventType>(type), type * 10, -type);
  }
  EXPECT_EQ(m_calls, (test::CallLog{"MidiUpdatePlayBar 10 -1", "MidiUpdatePlayBar 20 -2", "BeginRecording",
                                    "MidiUpdatePlayBar 30 -3", "MidiUpdatePlayBar 40 -4"}));
}

TEST_F(FramePlayerTest, ThePlayerMenuFollowsThePlayerAndCallsTheModel) {
  const auto label = [this](int id) {
    MenuItemEnabler item;
    m_frame->UpdateCommand(item, static_cast<unsigned>(id), 0);
    return item.texts.empty() ? std::string() : item.texts.back();
  };
  EXPECT_EQ(label(cmd::kPlay), "&Play\tCtrl+L");
  EXPECT_EQ(label(cmd::kPause), "&Pause");
  m_model->playing = true;
  m_model->paused = true;
  EXPECT_EQ(label(cmd::kPlay), "&Stop\tCtrl+L");
  EXPECT_EQ(label(cmd::kPause), "&Resume");

  m_calls.clear();
  for (const int id : {cmd::kPlay, cmd::kPlaySelected, cmd::kPlayStave, cmd::kPlayTrack, cmd::kPause, cmd::kRewind,
                       cmd::kStop, cmd::kCloseDevices}) {
    m_frame->OnCommand(id);
  }
  EXPECT_EQ(m_calls, (test::CallLog{"PlayAll -1 -1", "PlaySelection", "PlayStave", "PlayTrack", "TogglePause",
                                    "UpdatePlayMarkers", "Stop", "CloseDevices"}));
  m_calls.clear();
  m_frame->OnCommand(cmd::kStepRecord);
  EXPECT_EQ(m_context.editorValue, 1);
  m_frame->OnCommand(cmd::kRecord);
  EXPECT_EQ(m_context.editorValue, 0);
  EXPECT_EQ(m_calls, (test::CallLog{"CreatePlayer", "Record"}));
}

TEST_F(FramePlayerTest, AnotherSongStopsAPlaybackFirstAndTheTrackerLearnsWherePlaybackEnded) {
  test::RecordingSubscriber subscriber(m_notifier);
  subscriber.WatchProperty(PropertyId::PlayFinish);
  m_calls.clear();
  m_frame->StopPlayback();  // idle: nothing to stop
  m_model->playing = true;
  m_frame->StopPlayback();
  EXPECT_EQ(m_calls, test::CallLog{"Stop"});

  // Once per playback, at the last position published.
  m_notifier.Notify(PlayerStatus::Playing);
  m_notifier.Notify(PropertyId::PlayTick, "480");
  m_notifier.Notify(PlayerStatus::Stopped);
  m_notifier.Notify(PlayerStatus::Stopped);
  EXPECT_EQ(subscriber.PropertyValues(PropertyId::PlayFinish), std::vector<std::string>{"480"});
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

TEST_F(FrameWindowTest, TheFramePaintsOnlyWhereNoPaneCoversIt) {
  m_context.windowFactory = &m_factory;
  auto* frame = new QVFrameWindow(&m_context, {}, &m_factory);
  m_factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
  frame->OnSize({800, 600});
  test::RecordingRenderer covered;
  frame->Paint(covered, {0, 0, 800, 600});
  EXPECT_TRUE(covered.CallsOf(test::RenderOp::FillRect).empty());

  m_factory.PeerOf(*frame->GetStatusWindow())->Hide();
  frame->OnSize({800, 600});
  test::RecordingRenderer open;
  frame->Paint(open, {0, 0, 800, 600});
  const auto fills = open.CallsOf(test::RenderOp::FillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, (geom::Rect<int>{0, 576, 800, 600}));
  EXPECT_TRUE(frame->GetWindowParams().plainPainting);
}

TEST_F(FrameWindowTest, AFileThatCannotBeOpenedLeavesTheSongAndSaysSo) {
  test::ScriptedMessageBox box{kAnswerOk};
  EXPECT_FALSE(m_frame->GetFileHandler()->Open("/no/such/file.mid", FilterKind::Default, true, true));
  EXPECT_TRUE(m_context.songFileName.empty());
  EXPECT_EQ(box.Calls().size(), 1u);
}

TEST_F(FrameWindowTest, LyricsForSelectionStartsTypingUnderTheEarliestSelectedNote) {
  struct EditingTool final : IMusicTool {
    MusicToolType GetToolType() const override { return MusicToolType::Lyric; }
    void SetTextMode(int value) override { mode = value; }
    bool BeginEdit(const ScorePos& position) override {
      begun.push_back(position);
      return true;
    }
    void OnCtrlArrowKey(bool up) override { lines.push_back(up); }
    int mode = -1;
    std::vector<ScorePos> begun;
    std::vector<bool> lines;
  };
  const auto tool = std::make_shared<EditingTool>();
  m_context.musicToolSource = [tool](MusicToolType) { return tool; };
  test::TestSongEnvironment env;
  m_context.song = env.song;
  const auto stave = env.AddStave("Voice");
  const auto track = env.AddTrack("Voice");
  const auto note = [&](Tick tick) {
    auto made = Note::Create(&m_context, env.song, &env.notifier, &env.undoManager, track, stave, tick, 35, 480, 100,
                             Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                             ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    env.song->AddToList(made);
    return made;
  };
  const auto later = note(960);
  const auto earlier = note(480);
  // Nothing selected: nothing starts.
  m_frame->OnCommand(32802);
  EXPECT_TRUE(tool->begun.empty());
  env.song->GetSelectList()->AddObject(later);
  env.song->GetSelectList()->AddObject(earlier);
  m_frame->OnCommand(32802);
  ASSERT_EQ(tool->begun.size(), 1u);
  EXPECT_EQ(tool->mode, 0);
  EXPECT_EQ(tool->begun[0].GetTick(), 480);
  EXPECT_EQ(tool->begun[0].GetStave(), stave);
  EXPECT_EQ(tool->begun[0].GetPitch(), 27);
  m_frame->OnCommand(32831);
  m_frame->OnCommand(32832);
  EXPECT_EQ(tool->lines, (std::vector<bool>{true, false}));
  m_context.song = nullptr;
}

TEST_F(FrameWindowTest, TheSelectedConnectorCommandsJoinTheSelectedNotesAsOneUndoStep) {
  const struct {
    int commandId;
    bool (*joined)(const Note&);
  } cases[] = {
      {32906, [](const Note& note) { return note.GetTieRight() != nullptr; }},
      {32907, [](const Note& note) { return note.GetSlurRight() != nullptr; }},
      {32908, [](const Note& note) { return note.GetBeam() != nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandId);
    test::TestSongEnvironment env;
    m_context.song = env.song;
    const auto stave = env.AddStave("Voice");
    const auto track = env.AddTrack("Voice");
    const auto note = [&](Tick tick) {
      auto made = Note::Create(&m_context, env.song, &env.notifier, &env.undoManager, track, stave, tick, 35, 240,
                               100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None,
                               true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
      env.song->AddToList(made);
      return made;
    };
    const auto first = note(0);
    const auto second = note(240);
    // Nothing selected: the command is greyed and joins nothing.
    m_frame->OnCommand(static_cast<unsigned>(c.commandId));
    EXPECT_FALSE(c.joined(*first));
    env.song->GetSelectList()->AddObject(first);
    env.song->GetSelectList()->AddObject(second);
    const std::vector<std::string> before = test::DumpSong(*env.song);
    m_frame->OnCommand(static_cast<unsigned>(c.commandId));
    EXPECT_TRUE(c.joined(*first));
    test::ExpectUndoThenRedo(*env.song, before);
    m_context.song = nullptr;
  }
}

}  // namespace
}  // namespace qv
