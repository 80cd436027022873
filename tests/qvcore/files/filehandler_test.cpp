/*
 * Drives the document commands (new, open, merge, save, export, drop, recent list) against real
 * files in a temporary folder, with fakes in place of the user, the dialogs and the menu. A test
 * first queues the answers that the file dialog and the message box will give, then calls the
 * handler directly or through the command registry. It then checks what the handler left behind:
 * the song in the context, the undo manager's modified flag, the document name, the recent entries
 * and the bytes on disk. A recurring rule is that a refused, cancelled or failed command leaves
 * the open song, its name and its files alone. The second fixture adds the filter dialog on top of
 * the first for the filtered copy.
 */
#include "qvcore/files/filehandler.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/commands/command_registry.h"
#include "qvcore/folder_manager.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
#include "qvcore/layout/ruler.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/dlg/filter_dialog_templates.h"
#include "tests/qvcore/tools/typing_tool.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_menu.h"
#include "tests/support/fake_platform_paths.h"
#include "tests/support/fake_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_folder.h"
#include "tests/support/run_paths.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::kAnswerNo;
using test::kAnswerOk;
using test::kAnswerYes;

// The path lies in the source tree, not in the temporary folder, so a test that writes gives a
// target under m_temp and leaves the corpus alone.
fs::path CorpusMidiPath(const std::string& name) {
  return fs::path(test::SourceDir()) / "tests" / "file" / "corpus" / "midi" / name;
}

// Empty when the dumps are equal; else the first line that differs in each.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string left = i < a.size() ? a[i] : "<none>";
    const std::string right = i < b.size() ? b[i] : "<none>";
    if (left != right) {
      return "line " + std::to_string(i) + ":\n  " + left + "\n  " + right;
    }
  }
  return {};
}

// Keeps the view calls in the order they arrive, so a test can check what came first. Tests clear
// the list just before the command they look at, because opening a document in the setup goes
// through the same views.
struct RecordingViews final : IDocumentViews {
  void StopPlayback() override { calls.push_back("stop"); }
  void RefreshPlayer(Tick /*highestNoteTick*/) override { calls.push_back("player"); }
  void ResetForNewSong(bool /*flush*/) override { calls.push_back("reset"); }
  void SetRelayout() override { calls.push_back("relayout"); }
  void ScrollHome() override { calls.push_back("home"); }
  void RepaintPage() override { calls.push_back("repaint"); }
  // The tests have no page window, so the handler has to work with a null one here.
  IWindow* GetPageWindow() override { return nullptr; }
  std::vector<std::string> calls;
};

// Stands in for a menu item during a registry update and keeps just the enabled state. It starts
// disabled, so an item found enabled afterwards was set by the update.
struct Item : ICommandEnabler {
  void Enable(bool value) override { enabled = value; }
  void Check(bool) override {}
  void SetText(const std::string&) override {}
  int GetCommandId() const override { return 0; }
  bool enabled = false;
};

// Owns the whole world around one FileHandler. The context holds plain pointers to members of this
// fixture, so the order of the members and of the constructor's steps matters.
class FileHandlerTest : public ::testing::Test {
 protected:
  // The string loader is swapped in the initializer list, before the body builds the objects that
  // may ask it for texts. The handler is made after the frame has its menu, and the song last of
  // all.
  FileHandlerTest()
      : m_undo([](IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }),
        m_previousLoader(SetResourceStringLoader([](int id) {
          // Static, so the table is built once and shared by the tests of the run. The braces are
          // filled in with arguments by whoever asks for the text.
          static const std::map<int, std::string> texts{
              {298, "Song"},
              {299, "Untitled Composition"},
              {300, "Can't undo"},
              {310, "{} has been changed. Save file now ?"},
              {311, "Unable to find file {}"},
              {437, "Error {} {} {}"},
              {453, "Quillotone Solivane 5"}};
          // An id that is not in the table gives an empty text instead of failing.
          const auto found = texts.find(id);
          return found == texts.end() ? std::string() : found->second;
        })) {
    // These pointers have to be in place before the handler, the folder manager or a song is made
    // from the context.
    m_context.notifier = &m_notifier;
    m_context.undoManager = &m_undo;
    // The tick values expected below rest on this resolution: a 3/4 bar is 3 x 240 = 720 ticks.
    // The song created at the end of this constructor is given the same 240.
    m_context.crotchetDuration = 240;
    m_context.ticksPerDivision = 60;
    m_context.numFilesToDisplay = 4;
    m_context.disableWarning = true;
    m_context.lineGap = 10;
    // The program's own folders go under "system" in the temporary folder, which is why that name
    // appears whenever a test lists the folder.
    m_paths.PlaceUnder(m_temp.Path() / "system");
    // The handler gets at the fake file dialogs through this folder manager; it is not handed
    // m_dialogs itself.
    m_folders = std::make_unique<io::FolderManager>(m_paths, &m_dialogs, m_paths.executable);
    auto* frame = new test::PlainWindow;  // owned by its peer
    m_factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
    m_frame = frame;
    // The File menu hangs at position 0 of the frame's menu bar, and the tests read the recent
    // entries from it.
    m_bar.subMenus[0] = &m_fileMenu;
    m_factory.PeerOf(*frame)->menu = &m_bar;
    // The two callbacks count the start and the end of an operation, so a test can see that they
    // come in a pair.
    m_handler = std::make_unique<FileHandler>(&m_context, &m_notifier, m_frame, &m_views, [this] { ++m_begins; },
                                              [this] { ++m_ends; });
    m_handler->SetFolderManager(m_folders.get());
    // The busy state is asked for through a callback and not copied, so a test can flip m_busy
    // after registration and the next update sees it.
    m_handler->RegisterCommands(m_registry, [this] { return m_busy; });
    m_context.song = Song::Create(&m_context, &m_notifier, &m_undo, *m_context.config, 240);
  }

  // The string loader outlives the fixture, so the old one has to come back; otherwise the next
  // test would see this table.
  ~FileHandlerTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  // Opens the MIDI file as the document; it must succeed.
  void OpenMidi(const std::string& name = "satie-gymnopedie-no1.mid") {
    // A failed ASSERT leaves this helper but not the test that called it, so later checks may fail
    // as well. Both flags are off here; the tests that expect the save question or a recent entry
    // pass true for both.
    ASSERT_TRUE(m_handler->Open(CorpusMidiPath(name), FilterKind::Default, false, false));
  }
  // Saves the open song under the name, as Save As does.
  void SaveAsName(const fs::path& path) {
    // The answer must be queued before the call, since the dialog is asked during SaveAs. With no
    // answer queued the fake dialog counts as cancelled.
    m_dialogs.answers.push_back(path);
    ASSERT_EQ(m_handler->SaveAs(FilterKind::Default, FileHandler::kRevision), kSaveDone);
  }
  // One undoable change: the song counts as modified.
  void ChangeTheSong() {
    // Starting an operation is enough to mark the song as modified. No object changes, so a save
    // after it writes the same bytes as before, which the backup test relies on.
    m_context.song->StartNewOperation("Change", 1);
    ASSERT_TRUE(m_undo.IsModified());
  }
  // The context gets a layout and a page table on an A4 page, as the
  // program's has.
  void WireLayout() {
    // The page size is set and hooked into the context first, because the layout and the page
    // table are then constructed from that context. The members own both objects; the context just
    // points to them.
    m_pageSize.SetSize(kA4PageSize);
    m_pageSize.SetMargins({kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin});
    m_context.pageSize = &m_pageSize;
    m_layout = std::make_unique<Layout>(&m_context, &m_notifier);
    m_context.layout = m_layout.get();
    m_pages = std::make_unique<PageDetails>(&m_context, &m_notifier);
    m_context.pageDetails = m_pages.get();
  }
  // Positions count from 1, and a position that is not in the settings reads as an empty text.
  std::string Recent(int position) const {
    return m_context.config->GetString("Files.Recent.File_" + std::to_string(position), "");
  }

  // Declared first and so destroyed last: the folder goes away after the handler and the other
  // members that may still refer to its files.
  test::TempFolder m_temp;
  test::LogCapture m_log;
  Notifier m_notifier;
  UndoManager m_undo;
  // What SetResourceStringLoader returned; the destructor gives it back.
  ResourceStringLoader m_previousLoader;
  test::FakeContext m_context;
  test::FakePathProvider m_paths;
  test::FakeFileDialogSvc m_dialogs;
  std::unique_ptr<io::FolderManager> m_folders;
  test::FakeWindowFactory m_factory;
  // Not owned: the window belongs to its peer in m_factory.
  IWindow* m_frame = nullptr;
  test::FakeMenu m_bar;
  test::FakeMenu m_fileMenu;
  RecordingViews m_views;
  CommandRegistry m_registry;
  // Read by the predicate given to RegisterCommands; true greys the document commands.
  bool m_busy = false;
  int m_begins = 0;
  int m_ends = 0;
  // These three are used after WireLayout. A test that does not call it runs with no layout and no
  // page table of the fixture in the context.
  PageSize m_pageSize;
  std::unique_ptr<Layout> m_layout;
  std::unique_ptr<PageDetails> m_pages;
  // Declared last and so destroyed first, while the context, the notifier, the views and the
  // folder manager it was given are still alive.
  std::unique_ptr<FileHandler> m_handler;
};

// Needs no fixture, since the lists come from static functions. A list's order is also the order
// of the choices in the dialog, so adding a kind in the middle shifts the ones after it.
TEST(FileHandlerFilters, TheDialogsOfferTheDocumentKindsInOrder) {
  EXPECT_EQ(FileHandler::OpenFilters(), (std::vector<FileFilter>{{"DUZ Files (*.DUZ)", "*.duz"},
                                                                 {"MIDI Files (*.MID)", "*.mid"},
                                                                 {"Json Files (*.QVJSON)", "*.qvjson"},
                                                                 {"All Files (*.*)", "*.*"}}));
  EXPECT_EQ(FileHandler::SaveAsFilters(), (std::vector<FileFilter>{{"DUZ (*.DUZ)", "*.duz"},
                                                                   {"MIDI Files (*.MID)", "*.mid"},
                                                                   {"Json Files (*.QVJSON)", "*.qvjson"},
                                                                   {"All Files (*.*)", "*.*"}}));
  // Templates leave out the Json kind that the other two lists offer.
  EXPECT_EQ(FileHandler::TemplateFilters(),
            (std::vector<FileFilter>{{"DUZ (*.DUZ)", "*.duz"}, {"MIDI Files (*.MID)", "*.mid"}, {"All Files (*.*)", "*.*"}}));
  // The 30 ids fall into two runs. Indexes 0 to 7 end at 127, and the 22 indexes from 8 to 29 span
  // 32809 to 32830, which is 22 numbers. Index n belongs to recent position n + 1.
  EXPECT_EQ(FileHandler::RecentIds().size(), 30u);
  EXPECT_EQ(FileHandler::RecentIds()[7], 127);
  EXPECT_EQ(FileHandler::RecentIds()[8], 32809);
  EXPECT_EQ(FileHandler::RecentIds()[29], 32830);
}

TEST_F(FileHandlerTest, OpeningPublishesLoadThenNewAndWritesTheRecentEntry) {
  OpenMidi();
  const fs::path document = m_temp / "song.duz";
  SaveAsName(document);
  // Subscribed after the setup, so the events of the first open and the save are not in the
  // record.
  test::RecordingSubscriber subscriber(m_notifier);
  subscriber.WatchProperty(PropertyId::FileLoad);
  subscriber.WatchProperty(PropertyId::FileNew);
  // Opening the MIDI file in the setup moved the counters too, so they start again from zero.
  m_begins = m_ends = 0;
  const auto before = m_context.song;

  ASSERT_TRUE(m_handler->Open(document, FilterKind::FileIn, true, true));
  EXPECT_NE(m_context.song, before);
  EXPECT_EQ(m_context.songFileName, document);
  EXPECT_EQ(m_begins, 1);
  EXPECT_EQ(m_ends, 1);
  using Property = test::RecordingSubscriber::Property;
  // Both events carry the path of the document, and the load comes before the new-song event.
  EXPECT_EQ(subscriber.Properties(), (std::vector<Property>{{PropertyId::FileLoad, document.string()},
                                                            {PropertyId::FileNew, document.string()}}));
  EXPECT_EQ(Recent(1), document.string());
  EXPECT_FALSE(m_undo.IsModified());
  // Id 0 is the separator put in front of the recent entries, so the first entry is item 1.
  EXPECT_EQ(m_fileMenu.Ids(), (std::vector<int>{0, 120}));
  EXPECT_EQ(m_fileMenu.items[1].text, document.string());
}

// An earlier version could save two tracks of one name: such a document
// opens with both, and the user hears which one was renamed.
TEST_F(FileHandlerTest, ADocumentWithTwoTracksOfOneNameOpensWithBothAndSaysWhichWasRenamed) {
  // The tracks go straight into the song's list, which lets two of them share a name. Their
  // channels differ, so the test can tell afterwards which of the two was renamed.
  for (const int channel : {0, 4}) {
    m_context.song->AddToList(Track::Create(&m_context, m_context.song, &m_notifier, &m_undo, "Flute", channel, 0, "",
                                            Track::kDefaultColour, 0, 100, TrackFlags{}, 0));
  }
  const fs::path document = m_temp / "flutes.duz";
  SaveAsName(document);

  test::ScriptedMessageBox box{kAnswerOk};
  ASSERT_TRUE(m_handler->Open(document, FilterKind::Default, false, false));
  const auto& tracks = m_context.song->GetTracks();
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0]->GetTrackName(), "Flute");
  EXPECT_EQ(tracks[1]->GetTrackName(), "Flute 2");
  // Channel 4 belongs to the track added second: the first of the pair keeps its name and the
  // later one gets the number.
  EXPECT_EQ(tracks[1]->GetChannel(), 4);
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, "In " + document.string() +
                                     ", more than one track or stave had the same name. Each now has a name of its "
                                     "own:\nTrack \"Flute\" is now \"Flute 2\"");
  // Hundreds of them are not listed one by one.
  const std::string many = OpenNoticeText("many.duz", std::vector<std::string>(300, "Track \"A\" is now \"A 2\""));
  // Ten names are listed, each after a line break, and one more line break leads to the closing
  // line: 10 + 1 = 11. The rest is given as a number, 300 - 10 = 290.
  EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 11);
  EXPECT_TRUE(many.ends_with("\nand 290 more.")) << many;
}

TEST_F(FileHandlerTest, OpeningForgetsTheOldLayoutAndOpensAtTheRememberedPage) {
  WireLayout();
  OpenMidi();
  // A marker ruler that belongs to no document. It is looked up by pointer, so finding it proves
  // that the rulers were not cleared.
  const auto stale = std::make_shared<Ruler>(&m_context, &m_notifier, 0, 100, nullptr, nullptr);
  const auto hasStale = [&] {
    const auto& rulers = m_layout->GetRulers();
    return std::find(rulers.begin(), rulers.end(), stale) != rulers.end();
  };
  // Puts back the three things an open may reset: the rulers, a page range and the current page.
  // It runs before each open, because a successful one wipes them.
  const auto prepare = [&] {
    m_layout->ClearRulers();
    m_layout->AddRuler(stale);
    m_pages->SetPageTicks(5, 100, 200);
    m_context.currentPage = 2;
  };

  // A document that cannot be read leaves the layout of the open one.
  prepare();
  const fs::path damaged = m_temp.WriteFile("damaged.duz", "not a document at all");
  test::ScriptedMessageBox box{kAnswerOk};
  // The refusal comes before anything is reset, so all three markers must survive it.
  EXPECT_FALSE(m_handler->Open(damaged, FilterKind::Default, false, false));
  EXPECT_TRUE(hasStale());
  EXPECT_EQ(m_pages->GetPageTicks(5), (std::pair<Tick, Tick>{100, 200}));
  EXPECT_EQ(m_context.currentPage, 2);

  // One row sets the debug mask and the last-location preference, and says what should become of
  // the stale ruler and of the current page.
  struct Case {
    int fileNewTest;
    bool atLastLocation;
    bool staleKept;
    int page;
  };
  // The rows differ in bit 0x10 of the mask. 0xFFFF and 0x10 have it set and the old rulers go;
  // 0xFFEF has just that bit clear and they stay. The page stays at 2 in the one row with the
  // last-location preference, and otherwise goes back to 1.
  for (const Case c : {Case{0xFFFF, false, false, 1}, Case{0xFFEF, false, true, 1}, Case{0x10, true, false, 2}}) {
    SCOPED_TRACE(c.fileNewTest);
    m_context.config->SetInt("Debug.FileNewTest", c.fileNewTest);
    m_context.config->SetBool("Preferences.OpenFilesAtLastLocation", c.atLastLocation);
    prepare();
    OpenMidi("midifile-ts-song.mid");
    EXPECT_EQ(hasStale(), c.staleKept);
    // The page table is reset in all three rows, whatever the mask says. Page 5 is still empty in
    // the last row too, because the layout there stops at the remembered page.
    EXPECT_EQ(m_pages->GetPageTicks(5), (std::pair<Tick, Tick>{0, 0}));
    EXPECT_EQ(m_context.currentPage, c.page);
    if (c.atLastLocation) {
      // Laid out up to the remembered page: its rulers are the new song's.
      EXPECT_TRUE(m_layout->HasRulers());
      EXPECT_GT(m_pages->GetPageTicks(1).second, 0);
    } else if (!c.staleKept) {
      EXPECT_FALSE(m_layout->HasRulers());
    }
  }
}

// Shows that the new song takes the place of the old one after a successful read and not before.
// The user has already answered No to saving, yet the changes must still be there when the open
// fails.
TEST_F(FileHandlerTest, AFailedOpenLeavesTheOpenSongItsChangesAndItsHistory) {
  OpenMidi();
  const fs::path damaged = m_temp.WriteFile("damaged.duz", "not a document at all");
  const fs::path json = m_temp.WriteFile("export.qvjson", "{}");
  struct Case {
    fs::path path;
    std::string text;
  };
  // Three ways to fail, with a text for each: a kind that has no reader, a file whose content is
  // unreadable, and a path where no file exists.
  const std::vector<Case> cases{
      {json, "Cannot open " + json.string() +
                 ": there is no reader for this file type (it can be written, not read)."},
      {damaged, "Cannot open " + damaged.string() + ": the file could not be read. It may be truncated or damaged."},
      {m_temp / "missing.duz", "Unable to open file " + (m_temp / "missing.duz").string() + ". File no longer exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    // Adds a step in each round, so there is a change to ask about. The pointer, the dump and the
    // step count are taken after it and must be the same once the open has failed.
    ChangeTheSong();
    const auto song = m_context.song;
    const auto dump = test::DumpSong(*song);
    const std::uint64_t undoSteps = m_undo.GetUndo()->GetUndoCount();
    // The save question answered No, then the refusal.
    test::ScriptedMessageBox box{kAnswerNo, kAnswerOk};
    EXPECT_FALSE(m_handler->Open(c.path, FilterKind::Default, true, true));
    // Two boxes in this order: the save question, then the refusal.
    ASSERT_EQ(box.Calls().size(), 2u);
    EXPECT_EQ(box.Calls()[1].text, c.text);
    EXPECT_EQ(box.Calls()[1].icon, 3);
    EXPECT_EQ(box.Calls()[1].caption, "Quillotone Solivane 5");
    EXPECT_EQ(m_context.song, song);
    EXPECT_EQ(test::DumpSong(*song), dump);
    EXPECT_TRUE(m_undo.IsModified());
    EXPECT_EQ(m_undo.GetUndo()->GetUndoCount(), undoSteps);
    EXPECT_TRUE(m_undo.IsUndoEnabled());
    // The document name is still the one from the successful open, so a later save cannot go to
    // the path that failed.
    EXPECT_EQ(m_context.songFileName, CorpusMidiPath("satie-gymnopedie-no1.mid"));
  }
}

TEST_F(FileHandlerTest, SavingTwiceKeepsOneBackupOfThePreviousVersion) {
  OpenMidi();
  const fs::path document = m_temp / "song.duz";
  SaveAsName(document);
  // This content becomes the backup at the first Save. The second Save replaces that backup with
  // the version in between, which has the same bytes because ChangeTheSong alters no object.
  const std::string first = test::TempFolder::ReadFile(document);
  ChangeTheSong();
  ASSERT_EQ(m_handler->Save(), kSaveDone);
  ChangeTheSong();
  ASSERT_EQ(m_handler->Save(), kSaveDone);
  EXPECT_FALSE(m_undo.IsModified());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_temp.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // The full listing also proves that no temporary file and no second backup is left behind.
  EXPECT_EQ(names, (std::vector<std::string>{"song.duz", "song.~duz", "system"}));
  // The mark goes after the dot, so "song.duz" gives "song.~duz". A name without an extension gets
  // a bare ".~".
  EXPECT_EQ(FileHandler::BackupPath(m_temp / "plain"), m_temp / "plain.~");
  // Both saves wrote the same song, so the backup equals the first version.
  EXPECT_EQ(test::TempFolder::ReadFile(m_temp / "song.~duz"), first);

  m_context.config->SetBool("Files.MakeBackup", false);
  // The earlier backup is removed first; otherwise its presence would say nothing about the save
  // that follows.
  fs::remove(m_temp / "song.~duz");
  ChangeTheSong();
  ASSERT_EQ(m_handler->Save(), kSaveDone);
  EXPECT_FALSE(fs::exists(m_temp / "song.~duz"));
}

TEST_F(FileHandlerTest, ASaveClearsTheTemporaryFilesAKilledSaveLeftOfTheDocumentAndItsBackup) {
  OpenMidi();
  const fs::path document = m_temp / "song.duz";
  SaveAsName(document);
  // The name matching itself is the writer's; here: both files' leftovers go,
  // and a temporary file still being written stays.
  constexpr std::chrono::hours kHour(1);
  // Both are an hour old. One carries the document's name and the other the backup's, so a single
  // save has to clean up for the two files it writes.
  const std::vector<fs::path> stale = {m_temp.WriteOldFile("song.duz.0123abcd.tmp", "half a save", kHour),
                                       m_temp.WriteOldFile("song.~duz.89abcdef.tmp", "half a copy", kHour)};
  // One has the right name but is fresh, the other is old but belongs to another document. Neither
  // name nor age alone is enough to delete a file.
  const std::vector<fs::path> kept = {m_temp.WriteFile("song.duz.fedcba98.tmp", "a save at work"),
                                      m_temp.WriteOldFile("other.duz.0123abcd.tmp", "another document's", kHour)};
  ChangeTheSong();
  ASSERT_EQ(m_handler->Save(), kSaveDone);
  for (const fs::path& path : stale) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  for (const fs::path& path : kept) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }
}

TEST_F(FileHandlerTest, ABackupThatCannotBeMadeAsksBeforeTheDocumentIsWritten) {
  OpenMidi();
  const fs::path document = m_temp / "song.duz";
  SaveAsName(document);
  const std::string saved = test::TempFolder::ReadFile(document);
  // A folder under the backup's name: no copy can replace it.
  m_temp.WriteFile("song.~duz/keep.txt", "kept");
  // Makes the save necessary; the folder in the way then stops the backup step, which comes before
  // the document is touched.
  ChangeTheSong();
  {
    test::ScriptedMessageBox box{kAnswerNo};
    EXPECT_EQ(m_handler->Save(), kSaveCancelled);
    ASSERT_EQ(box.Calls().size(), 1u);
    // Just the start and the end of the text are compared. What stands between them, after the
    // colon, is left open.
    EXPECT_TRUE(box.Calls()[0].text.starts_with("The backup copy of song.duz could not be made:\n\n"))
        << box.Calls()[0].text;
    EXPECT_TRUE(box.Calls()[0].text.ends_with("\n\nSave anyway? The previous version will be overwritten."));
    // After No the file still has its old bytes and the song still counts as modified, so nothing
    // is lost by refusing.
    EXPECT_EQ(test::TempFolder::ReadFile(document), saved);
    EXPECT_TRUE(m_undo.IsModified());
  }
  // Yes goes on without a backup: the document is written, and the folder that blocked the copy
  // keeps its content.
  test::ScriptedMessageBox box{kAnswerYes};
  EXPECT_EQ(m_handler->Save(), kSaveDone);
  EXPECT_FALSE(m_undo.IsModified());
  EXPECT_EQ(test::TempFolder::ReadFile(m_temp / "song.~duz" / "keep.txt"), "kept");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_temp.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // The failed copy left no temporary file either.
  EXPECT_EQ(names, (std::vector<std::string>{"song.duz", "song.~duz", "system"}));
}

TEST_F(FileHandlerTest, AWriterFailureIsReportedAndLosesNothing) {
  OpenMidi();
  // A folder under the document's name: no writer can put a file there.
  const fs::path blocked = m_temp / "blocked.duz";
  fs::create_directories(blocked);
  m_temp.WriteFile("blocked.duz/keep.txt", "kept");
  ChangeTheSong();
  m_dialogs.answers.push_back(blocked);
  test::ScriptedMessageBox box{kAnswerOk};
  // Run returns true because the command was found and run. It does not tell whether the save
  // worked; that shows in the box and in the modified flag.
  EXPECT_TRUE(m_registry.Run(cmd::kSaveAs));
  ASSERT_EQ(box.Calls().size(), 1u);
  // The message names the open document, not the target that could not be written.
  EXPECT_EQ(box.Calls()[0].text,
            "satie-gymnopedie-no1.mid could not be saved.\n\nThe file has been left as it was and your changes are "
            "still open. The log records why.");
  EXPECT_EQ(box.Calls()[0].icon, 3);
  EXPECT_TRUE(m_undo.IsModified());
  // The new name is taken over after a successful write, so a failure leaves the old one in place.
  EXPECT_EQ(m_context.songFileName, CorpusMidiPath("satie-gymnopedie-no1.mid"));
  EXPECT_EQ(test::TempFolder::ReadFile(blocked / "keep.txt"), "kept");
}

// The writers store objects track by track: what is on no track cannot go
// into the file, and the user hears which objects stayed out.
TEST_F(FileHandlerTest, ASaveWithoutObjectsOnNoTrackNamesThemAndLeavesTheSongModified) {
  OpenMidi();
  std::shared_ptr<Note> loose;
  // Finds the first note. The cast gives null for other kinds of object and the loop goes on, so a
  // null pointer after the loop means that the song has no note at all.
  for (const auto& [key, object] : m_context.song->GetNoteList()) {
    if ((loose = std::dynamic_pointer_cast<Note>(object)) != nullptr) break;
  }
  ASSERT_NE(loose, nullptr);
  // The operation is started before the edits, so they belong to an undo step and the song counts
  // as modified.
  m_context.song->StartNewOperation("Loose", 1);
  // The note stays in the song's list but loses its track; it is the "1 Note" of the messages
  // below.
  loose->SetTrack(nullptr);
  m_context.song->AddToList(std::make_shared<Text>(&m_context, m_context.song, &m_notifier, &m_undo, nullptr,
                                                   geom::Point<int>{10, 10}, 0, "Largo", SharedFont(FontDescription{}),
                                                   TextAlignment::Left));
  {
    // The export keeps them.
    test::ScriptedMessageBox box{kAnswerOk};
    SaveAsName(m_temp / "loose.qvjson");
    // A box is scripted although none may appear, so an unexpected message shows up here as a
    // recorded call.
    EXPECT_TRUE(box.Calls().empty());
  }
  // The document kind comes last on purpose: the song is then named loose.duz and can be saved in
  // place below. With the MIDI name last, Save would ask for a name instead.
  for (const char* name : {"loose.mid", "loose.duz"}) {
    SCOPED_TRACE(name);
    test::ScriptedMessageBox box{kAnswerOk};
    SaveAsName(m_temp / name);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text,
              std::string(name) +
                  " was saved, but without these objects, which are on no track and so cannot be stored: 1 Note, "
                  "1 Text.");
    // The save is reported as done, but the flag stays set because the file lacks two objects, so
    // closing still asks.
    EXPECT_TRUE(m_undo.IsModified());
  }
  // Saved in place too.
  test::ScriptedMessageBox box{kAnswerOk};
  ASSERT_EQ(m_handler->Save(), kSaveDone);
  EXPECT_EQ(box.Calls().size(), 1u);
  EXPECT_TRUE(m_undo.IsModified());
}

TEST_F(FileHandlerTest, SaveAsJsonWritesTheExportAndTheNextSaveAsksForANameAgain) {
  OpenMidi();
  // A MIDI file is saved again as a document beside it, under its name.
  EXPECT_EQ(m_handler->Save(), kSaveCancelled);
  ASSERT_EQ(m_dialogs.questions.size(), 1u);
  EXPECT_EQ(m_dialogs.questions[0].initialPath,
            fs::absolute(CorpusMidiPath("satie-gymnopedie-no1.mid")).replace_extension(".duz"));
  const fs::path json = m_temp / "score.qvjson";
  SaveAsName(json);
  EXPECT_EQ(test::TempFolder::ReadFile(json).substr(0, 1), "{");
  EXPECT_EQ(m_context.songFileName, json);
  // Counts the questions so far, those of the setup included, so that the next check sees exactly
  // one more.
  const std::size_t asked = m_dialogs.questions.size();
  EXPECT_EQ(m_handler->Save(), kSaveCancelled);  // the dialog was cancelled
  ASSERT_EQ(m_dialogs.questions.size(), asked + 1);
  const auto& question = m_dialogs.questions.back();
  EXPECT_TRUE(question.save);
  EXPECT_EQ(question.title, "Save Music File");
  EXPECT_EQ(question.filters, FileHandler::SaveAsFilters());
  // The folder and the stem are kept and the kind is switched to one that can be saved in place:
  // score.qvjson becomes score.duz.
  EXPECT_EQ(question.initialPath, m_temp / "score.duz");
}

TEST_F(FileHandlerTest, ExportTakesTheNameButLeavesTheSongModifiedUntilAWholeSave) {
  // The older revision cannot hold all of the song: closing must still ask.
  OpenMidi();
  const fs::path exported = m_temp / "older.duz";
  m_dialogs.answers.push_back(exported);
  // The export goes through the same Save As dialog, so it uses the answer queued above.
  EXPECT_TRUE(m_registry.Run(cmd::kExportQv23));
  EXPECT_TRUE(fs::exists(exported));
  EXPECT_EQ(m_context.songFileName, exported);
  EXPECT_TRUE(m_undo.IsModified());
  // Going back in the history must not reach a state that counts as saved, because the file on
  // disk never held the whole song.
  m_context.song->Undo();
  EXPECT_TRUE(m_undo.IsModified()) << "no undo brings back a song the older file holds";

  // No second answer is queued, so this save goes straight to older.duz, now in the full revision,
  // and clears the flag.
  EXPECT_EQ(m_handler->Save(), kSaveDone);
  EXPECT_FALSE(m_undo.IsModified());
}

TEST_F(FileHandlerTest, ADocumentThatCannotBeSavedInPlaceSaysWhyAndOffersSaveAs) {
  OpenMidi();
  const fs::path old = m_temp / "old.qvo";
  SaveAsName(m_temp / "song.duz");
  // The copy holds the bytes of a current document under the old extension, so the refusal below
  // follows from the name and not from the content.
  fs::copy_file(m_temp / "song.duz", old);
  // The name is set directly instead of by opening the file, which is enough for Save to treat it
  // as the open document.
  m_context.songFileName = old;
  const std::string before = test::TempFolder::ReadFile(old);
  ChangeTheSong();
  {
    test::ScriptedMessageBox box{kAnswerNo};
    EXPECT_EQ(m_handler->Save(), kSaveCancelled);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text,
              "old.qvo is in an older format that cannot be saved in place.\n\nSave it under another name?");
    // The refusal comes before the backup step, so no backup of the old file appears.
    EXPECT_FALSE(fs::exists(m_temp / "old.~qvo"));
  }
  {
    // Yes leads to the Save As dialog, and the document moves to the new name while the old file
    // keeps its bytes.
    test::ScriptedMessageBox box{kAnswerYes};
    m_dialogs.answers.push_back(m_temp / "new.duz");
    EXPECT_EQ(m_handler->Save(), kSaveDone);
    EXPECT_EQ(m_context.songFileName, m_temp / "new.duz");
  }
  EXPECT_EQ(test::TempFolder::ReadFile(old), before);
}

TEST_F(FileHandlerTest, SavingOverAFileAnotherCopyChangedAsksFirst) {
  OpenMidi();
  const fs::path document = m_temp / "shared.duz";
  SaveAsName(document);
  // Another copy of the program saves its own version of the file.
  m_temp.WriteFile("shared.duz", "their version, longer than before so the change shows");
  ChangeTheSong();
  {
    // Cancel stops the save before anything is written, so the other copy's version stays on disk.
    test::ScriptedMessageBox box{3};  // Cancel
    EXPECT_EQ(m_handler->Save(), kSaveCancelled);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_NE(box.Calls()[0].text.find("shared.duz was changed on disk"), std::string::npos);
  }
  EXPECT_EQ(test::TempFolder::ReadFile(document), "their version, longer than before so the change shows");
  {
    test::ScriptedMessageBox box{kAnswerNo};  // save mine under another name
    m_dialogs.answers.push_back(m_temp / "mine.duz");
    // No means "not over their file": the Save As dialog follows, and the song goes to a second
    // file. Both versions then exist side by side.
    EXPECT_EQ(m_handler->Save(), kSaveDone);
  }
  EXPECT_EQ(test::TempFolder::ReadFile(document), "their version, longer than before so the change shows");
  EXPECT_TRUE(fs::exists(m_temp / "mine.duz"));
}

// Opening the document that is already open is a real reload and not a no-op, so unsaved changes
// are at stake as in any other open.
TEST_F(FileHandlerTest, OpeningTheOpenDocumentAgainAsksAboutTheChangesFirst) {
  OpenMidi();
  const fs::path document = m_temp / "song.duz";
  SaveAsName(document);
  ChangeTheSong();
  const auto song = m_context.song;
  {
    test::ScriptedMessageBox box{3};  // Cancel: nothing happens
    EXPECT_FALSE(m_handler->Open(document, FilterKind::Default, true, true));
    EXPECT_EQ(m_context.song, song);
    EXPECT_TRUE(m_undo.IsModified());
  }
  {
    test::ScriptedMessageBox box{kAnswerYes};  // Yes: the changes are saved, then read back
    EXPECT_TRUE(m_handler->Open(document, FilterKind::Default, true, true));
    EXPECT_NE(m_context.song, song);
    // The backup proves that Yes ran a full save before the file was read again.
    EXPECT_TRUE(fs::exists(m_temp / "song.~duz"));
    EXPECT_FALSE(m_undo.IsModified());
  }
}

// Text typed into the lyric or text tool and not yet entered is entered
// before the question that New and Open ask about the open song's changes.
TEST_F(FileHandlerTest, NewAndOpenEnterTextTypedButNotEnteredBeforeAskingAboutTheChanges) {
  OpenMidi();
  const fs::path document = m_temp / "song.duz";
  SaveAsName(document);
  ASSERT_FALSE(m_undo.IsModified());
  // The song is unmodified at this point, so without the tool there would be nothing to ask about.
  // Entering the typed text is what makes the question appear, and the single box below therefore
  // proves the order.
  const auto tool = std::make_shared<test::TypingTool>(m_undo);
  m_context.currentMusicTool = tool;
  {
    test::ScriptedMessageBox box{3};  // Cancel: the song stays, its typed text entered
    EXPECT_FALSE(m_handler->Open(document, FilterKind::Default, true, true));
    EXPECT_EQ(tool->entered, 1);
    EXPECT_EQ(box.Calls().size(), 1u);
  }
  // Once entered, the text is no longer pending; the flag is set again so that New meets the same
  // situation as Open did.
  tool->typing = true;
  {
    test::ScriptedMessageBox box{3};
    m_handler->New();
    EXPECT_EQ(tool->entered, 2);
    EXPECT_EQ(box.Calls().size(), 1u);
  }
  m_context.currentMusicTool = nullptr;
}

TEST_F(FileHandlerTest, MergingAMidiFileIsOneUndoStepThatGivesTheSongBackExactly) {
  OpenMidi();
  const auto song = m_context.song;
  const auto original = test::DumpSong(*song);
  // Four crotchets into the song, 4 x 240 ticks.
  m_context.currentStaveNumber = 960;  // the merge position
  m_dialogs.answers.push_back(CorpusMidiPath("midifile-ts-song.mid"));
  m_views.calls.clear();
  EXPECT_TRUE(m_registry.Run(cmd::kMerge));
  ASSERT_FALSE(m_views.calls.empty());
  EXPECT_EQ(m_views.calls.front(), "stop");  // playback ends before the song changes
  // A merge works on the open song object, unlike an open, which puts a new one in its place. That
  // is what lets the old history undo it.
  EXPECT_EQ(m_context.song, song);
  const auto merged = test::DumpSong(*song);
  // Asserted because the undo check would mean nothing if the merge had changed nothing.
  ASSERT_NE(merged, original);
  EXPECT_TRUE(m_undo.IsModified());
  EXPECT_EQ(m_undo.GetUndo()->UndoName(), "Merge Song");
  EXPECT_EQ(m_context.songFileName, CorpusMidiPath("satie-gymnopedie-no1.mid"));  // the name stays
  // A single Undo has to take back the whole merge, however many objects it added. The comparison
  // reports the first differing line, which is far easier to read than two full dumps.
  song->Undo();
  EXPECT_EQ(FirstDifference(test::DumpSong(*song), original), "");
  song->Redo();
  EXPECT_EQ(FirstDifference(test::DumpSong(*song), merged), "");
}

// The ticks of the song's end-of-song marks, in list order.
std::vector<Tick> EndMarkTicks(const ISong& song) {
  std::vector<Tick> ticks;
  // This list can hold other objects too, so the marks are picked out by type. The check inside
  // counts for the test that calls this function.
  for (const auto& [key, object] : song.GetGlobalsList()) {
    if (const auto* mark = dynamic_cast<const EndOfSong*>(object.get()); mark != nullptr) {
      EXPECT_TRUE(mark->GetTreatAsEnd());
      ticks.push_back(mark->GetTick());
    }
  }
  return ticks;
}

// A MIDI file has no end of its own: the opened song ends at the bar line
// after its last note, so the pages stop there with a final bar line
// instead of running on with empty bars to the page limit. Neither
// controllers nor texts after the last note carry the song on, nor does an
// open or a save make it a changed document; a merge adds no second end.
TEST_F(FileHandlerTest, AnOpenedMidiFileEndsAfterTheBarOfItsLastNoteWhereverItsOtherEventsLie) {
  using test::Message;
  using test::MetaText;
  using test::NoteEvents;
  using test::TrackChunk;
  WireLayout();
  // 3/4 at 96 ticks a crotchet: 240 in the song, so a bar is 720 ticks.
  const test::MidiBytes meter = TrackChunk({test::Meta(0x58, {3, 2, 24, 8})});
  // An empty list of ends means that the song must get no end mark.
  struct Case {
    const char* what;
    std::vector<test::MidiBytes> chunks;
    std::vector<Tick> ends;
  };
  const std::vector<Case> cases = {
      {"the last note ends inside bar 2; a controller and a lyric lie in bar 5",
       {meter, TrackChunk({NoteEvents(0, 60), NoteEvents(0, 64, 192), Message(1000, 0xB0, 7, 90), MetaText(0x05, "la")}),
        TrackChunk({NoteEvents(1, 48)})},
       {1440}},
      {"the last note ends on the bar line of bar 2", {meter, TrackChunk({NoteEvents(0, 60), NoteEvents(0, 64, 96)})}, {720}},
      {"the last note to end is on another track", {meter, TrackChunk({NoteEvents(0, 60)}), TrackChunk({Message(672, 0x91, 48, 100), Message(96, 0x91, 48, 0)})},
       {2160}},
      {"no notes at all", {meter, TrackChunk({Message(0, 0xB0, 7, 90)})}, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const test::MidiBytes bytes = test::SmfBytes(1, c.chunks);
    // The numbered names are used again after the loop: end0.mid for the round trip and end2.mid
    // for the merge.
    const fs::path file = m_temp.WriteFile("end" + std::to_string(i) + ".mid", test::AsText(bytes));
    ASSERT_TRUE(m_handler->Open(file, FilterKind::Default, false, false));
    EXPECT_EQ(EndMarkTicks(*m_context.song), c.ends);
    // The mark is added while opening, yet the song must not look changed, or closing an untouched
    // file would ask to save it.
    EXPECT_FALSE(m_undo.IsModified());
    if (!c.ends.empty()) {
      // The last page that holds music is the first, and it ends at the mark.
      EXPECT_EQ(m_pages->GetPageOfTick(graphics::OutputDeviceType::Screen, 1'000'000), 1);
      // The page range stops at the mark itself, so no empty bars follow it on the page.
      EXPECT_EQ(m_pages->GetPageTicks(1).second, c.ends.front());
    }
  }

  // Saved, opened and saved again, the document is the same to the byte and
  // keeps its one end.
  ASSERT_TRUE(m_handler->Open(m_temp / "end0.mid", FilterKind::Default, false, false));
  const fs::path first = m_temp / "first.duz";
  const fs::path second = m_temp / "second.duz";
  SaveAsName(first);
  ASSERT_TRUE(m_handler->Open(first, FilterKind::Default, false, false));
  // The mark is now read from the document. A second one here would mean that opening adds an end
  // without looking for one already there.
  EXPECT_EQ(EndMarkTicks(*m_context.song), (std::vector<Tick>{1440}));
  EXPECT_FALSE(m_undo.IsModified());
  SaveAsName(second);
  EXPECT_EQ(test::TempFolder::ReadFile(second), test::TempFolder::ReadFile(first));

  // A merged file brings no end of its own.
  m_dialogs.answers.push_back(m_temp / "end2.mid");
  // Opened alone, end2.mid would end at 2160. Merged, it leaves the mark at 1440 as the song's
  // single end.
  EXPECT_TRUE(m_registry.Run(cmd::kMerge));
  EXPECT_EQ(EndMarkTicks(*m_context.song), (std::vector<Tick>{1440}));
}

TEST_F(FileHandlerTest, MergeRefusesKindsItCannotRead) {
  OpenMidi();
  const fs::path old = m_temp.WriteFile("old.qvo", "x");
  m_dialogs.answers.push_back(old);
  test::ScriptedMessageBox box{kAnswerOk};
  // The content "x" is never the issue: the single box gives the reason for an unknown kind, not
  // the one for a damaged file.
  m_handler->OpenOrMerge();
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, "Cannot open " + old.string() +
                                     ": there is no reader for this file type (it can be written, not read).");
}

TEST_F(FileHandlerTest, DocumentCommandsAreGreyedWhileBusyAndSavesStayEnabled) {
  // The four plain numbers are the first and last ids of the two runs of recent entries, so both
  // runs are checked at their edges.
  const std::vector<int> documentCommands{cmd::kNew, cmd::kOpenSpecial, cmd::kOpen, cmd::kMerge, 120, 127, 32809, 32830};
  const std::vector<int> saveCommands{cmd::kSave, cmd::kSaveAsSpecial, cmd::kSaveAsTemplate, cmd::kSaveAs,
                                      cmd::kExportQv23};
  for (const bool layout : {false, true}) {
    m_busy = layout;
    for (const int id : documentCommands) {
      // A fresh item for each id, so a state left by the previous command cannot pass for this
      // one's.
      Item item;
      // Update returns true for a registered command even when it greys the item, so the result
      // and the enabled state are checked apart.
      EXPECT_TRUE(m_registry.Update(id, item));
      EXPECT_EQ(item.enabled, !layout) << id;
    }
    for (const int id : saveCommands) {
      Item item;
      EXPECT_TRUE(m_registry.Update(id, item));
      EXPECT_TRUE(item.enabled) << id;
    }
  }
}

TEST_F(FileHandlerTest, TheRecentMenuFollowsTheSettings) {
  // Positions 1 and 3 filled, 2 empty: two entries, compacted.
  m_context.config->SetString("Files.Recent.File_1", "one.duz");
  m_context.config->SetString("Files.Recent.File_3", "three.duz");
  // Fills the menu from the settings; the gap at position 2 must not take up an id.
  m_handler->AddFilesToMenu();
  EXPECT_EQ(m_fileMenu.Ids(), (std::vector<int>{0, 120, 121}));
  EXPECT_EQ(m_fileMenu.items[2].text, "three.duz");

  // A path with letters outside ASCII survives; one differing only in ASCII
  // case replaces its entry.
  const std::string accented = (m_temp / "\xC3\xA9t\xC3\xA9.duz").string();
  m_handler->UpdateFileListAndAddToMenu(accented);
  // The list was accented, one.duz, three.duz. The new spelling takes out one.duz and goes to the
  // front, giving ONE.duz, accented, three.duz, so the list does not grow.
  m_handler->UpdateFileListAndAddToMenu("ONE.duz");
  EXPECT_EQ(Recent(1), "ONE.duz");
  EXPECT_EQ(Recent(2), accented);
  EXPECT_EQ(Recent(3), "three.duz");
  EXPECT_EQ(Recent(4), "");
  EXPECT_EQ(m_fileMenu.Ids(), (std::vector<int>{0, 120, 121, 122}));

  // The ninth entry opens from 32809; a missing file is reported, the list kept.
  for (int i = 1; i <= 30; ++i) {
    // Added from file30 down to file1. Each addition goes to the front, so position n ends up
    // holding file n.
    m_handler->UpdateFileListAndAddToMenu("file" + std::to_string(31 - i) + ".duz");
  }
  EXPECT_EQ(Recent(1), "file1.duz");
  EXPECT_EQ(Recent(30), "file30.duz");  // the older entries were pushed out
  EXPECT_EQ(Recent(9), "file9.duz");
  {
    test::ScriptedMessageBox box{kAnswerOk};
    // The first eight entries use the ids up to 127, so position 9 is the first of the second run.
    // Run returns true although the open fails.
    EXPECT_TRUE(m_registry.Run(32809));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, "Unable to open file file9.duz. File no longer exists");
  }

  // With nothing to show the menu keeps a separator, which the next clear removes.
  m_context.numFilesToDisplay = 0;
  // Refilling with a limit of zero takes the old entries out as well, so they do not linger beside
  // the new separator.
  m_handler->AddFilesToMenu();
  EXPECT_EQ(m_fileMenu.Ids(), std::vector<int>{0});
  m_handler->ClearFileMenu();
  EXPECT_TRUE(m_fileMenu.items.empty());
}

TEST_F(FileHandlerTest, TheSaveQuestionNamesTheSongAndACancelledSaveCancelsTheCaller) {
  test::ScriptedMessageBox box{kAnswerYes};
  // Yes starts a save, the song has no file name yet, and the dialog has no answer queued. That
  // cancelled save must come back as Cancel, so a caller does not go on and drop the song.
  EXPECT_EQ(m_handler->QuerySaveChanges(), kQuestionCancel);  // Save As dialog cancelled
  ASSERT_EQ(box.Calls().size(), 1u);
  // Text 310 of the table with "Song" put in for the braces.
  EXPECT_EQ(box.Calls()[0].text, "Song has been changed. Save file now ?");
  EXPECT_EQ(box.Calls()[0].buttons, 3);
}

TEST_F(FileHandlerTest, NewWithTheTemplateDialogCancelledChangesNothing) {
  ChangeTheSong();
  const auto song = m_context.song;
  // The chooser starts on the default template: Open alone takes it.
  const fs::path prototype = m_temp / "qv.duz";
  m_context.config->SetString("Files.Prototype", prototype.string());
  // The folder manager takes the template path from the settings on this call, so it has to come
  // after the setting is written. The file itself does not exist and is not needed to open the
  // chooser.
  m_folders->UpdateDefaultTemplateFile(m_context.config.get());
  test::ScriptedMessageBox box{kAnswerNo};
  m_handler->New();
  EXPECT_EQ(m_context.song, song);
  EXPECT_TRUE(m_undo.IsModified());
  // The context is not asked for a new song until a template has been chosen, which is why
  // cancelling can leave the old song as it is.
  EXPECT_EQ(m_context.newSongCalls, 0);
  ASSERT_EQ(m_dialogs.questions.size(), 1u);
  EXPECT_EQ(m_dialogs.questions[0].title, "Choose Template File");
  EXPECT_EQ(m_dialogs.questions[0].filters, FileHandler::OpenFilters());
  EXPECT_EQ(m_dialogs.questions[0].initialPath, prototype);
}

TEST_F(FileHandlerTest, NewStartsFromTheChosenTemplateOrSaysWhyNot) {
  OpenMidi();
  const fs::path templateFile = m_temp / "template.duz";
  SaveAsName(templateFile);
  const fs::path json = m_temp.WriteFile("template.qvjson", "{}");
  struct Case {
    fs::path chosen;
    std::string message;  // empty: none
    bool read;
  };
  // The last two rows fail to read their template. New then still goes through with an empty song
  // and tells the user why. A missing template has a text of its own, not the one that Open uses
  // for a missing file.
  const std::vector<Case> cases{
      {templateFile, "", true},
      {json, "Cannot open " + json.string() + ": there is no reader for this file type (it can be written, not read).",
       false},
      {m_temp / "gone.duz", "Unable to find file " + (m_temp / "gone.duz").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.string());
    // A fresh song for each row, so the pointer check is not affected by the row before.
    m_context.song = Song::Create(&m_context, &m_notifier, &m_undo, *m_context.config, 240);
    const auto before = m_context.song;
    test::RecordingSubscriber subscriber(m_notifier);
    subscriber.WatchProperty(PropertyId::FileNew);
    m_dialogs.answers.push_back(c.chosen);
    test::ScriptedMessageBox box{kAnswerOk};
    m_handler->New();
    // The difference from the start of the table is the row's index, so the count must be 1, 2 and
    // 3: one new song per row, whether the template can be read or not.
    EXPECT_EQ(m_context.newSongCalls, static_cast<int>(&c - cases.data()) + 1);
    // The fake context only counts the request for a new song. A changed pointer therefore comes
    // from the template that was read.
    EXPECT_EQ(m_context.song != before, c.read);
    EXPECT_TRUE(m_context.songFileName.empty());  // a song from a template is untitled
    // Two new-song events with an empty name in all three rows, so listeners never get the
    // template's path as the document name.
    EXPECT_EQ(subscriber.PropertyValues(PropertyId::FileNew), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(box.Calls().size(), c.message.empty() ? 0u : 1u);
    if (!c.message.empty() && !box.Calls().empty()) {
      EXPECT_EQ(box.Calls()[0].text, c.message);
    }
    EXPECT_FALSE(m_undo.IsModified());
    EXPECT_TRUE(m_undo.IsUndoEnabled());
  }
}

TEST_F(FileHandlerTest, ADropOpensItsFirstFile) {
  OpenMidi();
  const fs::path document = m_temp / "dropped.duz";
  SaveAsName(document);
  // The dropped file is the one just saved, so the name is cleared; otherwise the last check would
  // pass even if the drop did nothing.
  m_context.songFileName.clear();
  int drops = 0;
  FileHandlerPlatform platform;
  // Takes the place of the system call that reads the drop handle. It ignores the handle, which is
  // why a null one can be passed below.
  platform.takeFirstDroppedFile = [&drops, &document](void*) -> std::optional<std::string> {
    ++drops;
    return document.string();
  };
  m_handler->SetPlatform(platform);
  m_views.calls.clear();
  m_handler->OnDropFiles(nullptr);
  EXPECT_EQ(drops, 1);
  ASSERT_FALSE(m_views.calls.empty());
  EXPECT_EQ(m_views.calls.front(), "stop");  // playback ends before the other song opens
  EXPECT_EQ(m_context.songFileName, document);
}


// Save As Special: the filter dialog for the Output filter, then a filtered
// copy under a new name.
class SaveAsSpecialTest : public FileHandlerTest {
 protected:
  SaveAsSpecialTest() {
    // The dialog is built from these templates, so they have to be defined before a test runs the
    // command.
    test::DefineFilterDialogTemplates(m_filterDialogs);
    m_context.windowFactory = &m_factory;
    m_context.filters = test::DefaultFilterMap();
    m_context.controlList = {"Bank Select", "Modulation Wheel"};
  }

  // Looks for the bytes that start a tempo event in a standard MIDI file: FF 51 and the data
  // length 3. One hit is enough, and the tempo value does not matter.
  static bool HasTempo(const std::string& midiBytes) {
    return midiBytes.find(std::string("\xFF\x51\x03", 3)) != std::string::npos;
  }

  // Built on m_factory, which belongs to the base class and so exists already.
  test::FakeDialogs m_filterDialogs{m_factory};
};

TEST_F(SaveAsSpecialTest, CancelSavesNothingAndChangesNoFilter) {
  OpenMidi();
  const FilterMap before = m_context.filters;
  const fs::path copy = m_temp / "copy.mid";
  // Queued although it must not be used: if Cancel were ignored, the copy would be written to this
  // path and the checks below would fail.
  m_dialogs.answers.push_back(copy);
  // The tempo box is changed before Cancel, so the test also proves that the dialog gives up an
  // edit that was already made.
  m_filterDialogs.Then(dlg::PasteSpecialDlg::kTemplateId, [](test::FakeDialogPeer& peer) {
    peer.Click(dlg::PasteSpecialDlg::kTempo);
    peer.PressCancel();
  });
  EXPECT_TRUE(m_registry.Run(cmd::kSaveAsSpecial));
  ASSERT_EQ(m_filterDialogs.runs.size(), 1u);
  EXPECT_EQ(m_filterDialogs.runs[0].title, "Save As Special");
  EXPECT_EQ(m_filterDialogs.runs[0].parent, m_frame);
  // The filter dialog comes before the file dialog, so cancelling the first means that the second
  // is never asked.
  EXPECT_TRUE(m_dialogs.questions.empty());
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(m_context.filters, before);
}

TEST_F(SaveAsSpecialTest, OkWritesACopyThroughTheOutputFilterAndTheDocumentStaysAsItWas) {
  OpenMidi();
  // The song is modified on purpose: a filtered copy is not a save of the document, so the flag
  // must still be set afterwards.
  ChangeTheSong();
  const fs::path document = m_context.songFileName;
  const std::string recent = Recent(1);
  struct Case {
    const char* name;
    bool dropTempo;
  };
  // OK stores the chosen filter in the context, so the row that keeps the tempo runs first, before
  // the other row takes it out.
  for (const Case c : {Case{"kept.mid", false}, Case{"dropped.mid", true}}) {
    m_dialogs.answers.push_back(m_temp / c.name);
    m_filterDialogs.Then(dlg::PasteSpecialDlg::kTemplateId, [&](test::FakeDialogPeer& peer) {
      if (c.dropTempo) {
        // The box starts checked, so one click drops the tempo.
        peer.Click(dlg::PasteSpecialDlg::kTempo);
      }
      peer.PressOk();
    });
    ASSERT_EQ(m_handler->SaveAsSpecial(), kSaveDone) << c.name;
    EXPECT_EQ(HasTempo(test::TempFolder::ReadFile(m_temp / c.name)), !c.dropTempo) << c.name;
    // The file and the stored filter must agree: what the dialog leaves checked is what the writer
    // puts out.
    EXPECT_EQ(m_context.filters.at(FilterKind::FileOut).Has(kFilterTempo), !c.dropTempo) << c.name;
    EXPECT_EQ(m_dialogs.questions.back().title, "Save Music File");
    EXPECT_EQ(m_dialogs.questions.back().filters, FileHandler::SaveAsFilters());
    // The name, the modified flag and the recent list stay as they were, which sets this command
    // apart from Save As.
    EXPECT_EQ(m_context.songFileName, document) << c.name;
    EXPECT_TRUE(m_undo.IsModified()) << c.name;
    EXPECT_EQ(Recent(1), recent) << c.name;
  }
  // The Output filter drops the tempo; the other filters are as they were.
  EXPECT_TRUE(m_context.filters.at(FilterKind::Default).Has(kFilterTempo));
}

TEST_F(SaveAsSpecialTest, AFilteredCopyIsNeverWrittenOverTheOpenDocument) {
  OpenMidi();
  const fs::path document = m_temp / "song.duz";
  SaveAsName(document);
  const std::string whole = test::TempFolder::ReadFile(document);
  // The user picks the very file that is open. The refusal has to come before the writer starts,
  // since a filtered write would drop the lyrics from the document.
  m_dialogs.answers.push_back(document);
  m_filterDialogs.Then(dlg::PasteSpecialDlg::kTemplateId, [](test::FakeDialogPeer& peer) {
    peer.Click(dlg::PasteSpecialDlg::kStaves);  // already checked: stays
    peer.Click(dlg::PasteSpecialDlg::kLyrics);
    peer.PressOk();
  });
  test::ScriptedMessageBox box{kAnswerOk};
  EXPECT_TRUE(m_registry.Run(cmd::kSaveAsSpecial));
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text,
            "song.duz is the open document. A filtered copy is saved under another name, so the document itself "
            "stays whole.");
  // The bytes are compared, not just the existence of the file, because a filtered version would
  // still be a readable document.
  EXPECT_EQ(test::TempFolder::ReadFile(document), whole);
  EXPECT_FALSE(m_undo.IsModified());
}

}  // namespace
}  // namespace qv
