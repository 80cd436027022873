/*
 * Runs the copying of installed music and templates into the user's document folders, inside a
 * temporary folder with fake platform paths. The fixture places the paths and creates the folders
 * first, since the copy takes its destinations from the folder manager. Each test then lays out an
 * installation, copies, and checks both the files and the log. The last one also passes control
 * flags and a device search to be applied.
 */
#include "qvcore/firsttimerun.h"

#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcore/folder_manager.h"
#include "tests/support/fake_platform_paths.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class FirstTimeRunTest : public TempFolderTest {
 protected:
  FirstTimeRunTest() {
    m_paths.PlaceUnder(m_temp.Path());
    m_folders.CreateFolders(nullptr);
  }

  // A new object is made for each call, so a second copy can depend only on what is on disk, as at
  // a later program start.
  void Copy() { FirstTimeRun(m_temp / "install", m_folders).CopyNewInstalledFiles(); }

  FakePathProvider m_paths;
  FakeFileDialogSvc m_dialogs;
  // This is initialised from the two members above it, so it must stay declared after them.
  io::FolderManager m_folders{m_paths, &m_dialogs, m_paths.executable};
  LogCapture m_log;
};

TEST_F(FirstTimeRunTest, NewInstalledFilesArriveAndTheUsersOwnStayAsTheyAre) {
  m_temp.WriteFile("install/music/a.duz", "installed a");
  m_temp.WriteFile("install/music/b.mid", "installed b");
  m_temp.WriteFile("install/templates/qv.duz", "template");
  Copy();
  const fs::path examples = m_temp / "docs" / "Quillotone" / "Examples";
  EXPECT_EQ(TempFolder::ReadFile(examples / "a.duz"), "installed a");
  EXPECT_EQ(TempFolder::ReadFile(m_temp / "docs" / "Quillotone" / "Templates" / "qv.duz"), "template");
  // The user edits one example and deletes the other.
  m_temp.WriteFile("docs/Quillotone/Examples/a.duz", "edited");
  // What counts is whether the file exists at the destination. The edited a.duz is therefore kept,
  // while the deleted b.mid comes back, because a deletion is not remembered.
  fs::remove(examples / "b.mid");
  Copy();
  EXPECT_EQ(TempFolder::ReadFile(examples / "a.duz"), "edited");
  EXPECT_EQ(TempFolder::ReadFile(examples / "b.mid"), "installed b");
  EXPECT_EQ(m_log.Count(), 0u);
}

TEST_F(FirstTimeRunTest, AMissingInstalledFolderIsSkippedAndAnEmptyOneMakesTheDestination) {
  // Only templates exists in the installation, so Examples must not appear, while Templates is
  // made even though there is nothing to put in it.
  fs::create_directories(m_temp / "install" / "templates");
  Copy();
  EXPECT_FALSE(fs::exists(m_temp / "docs" / "Quillotone" / "Examples"));
  EXPECT_TRUE(fs::is_directory(m_temp / "docs" / "Quillotone" / "Templates"));
  EXPECT_EQ(m_log.Count(), 0u);
}

TEST_F(FirstTimeRunTest, ASubFolderIsNotCopiedAndGivesOneWarning) {
  m_temp.WriteFile("install/templates/styles/one.duz", "x");
  m_temp.WriteFile("install/templates/qv.duz", "x");
  Copy();
  EXPECT_TRUE(fs::exists(m_temp / "docs" / "Quillotone" / "Templates" / "qv.duz"));
  EXPECT_FALSE(fs::exists(m_temp / "docs" / "Quillotone" / "Templates" / "styles" / "one.duz"));
  // The sub-folder is reported once and does not end the copy: qv.duz beside it still arrives.
  EXPECT_EQ(m_log.Find(spdlog::level::warn, "could not copy").size(), 1u);
}

TEST_F(FirstTimeRunTest, TheFirstFormAppliesTheFoundDevicesOnly) {
  Config config;
  ControlFlags flags(&config);
  flags.doNotSaveConfig = true;
  // A value other than the 0 in the selection below, so that a wrongly applied record device would
  // show.
  flags.recorderDevice = 7;
  // The search is passed in as a function, so the test can supply its own result without any MIDI
  // hardware.
  FirstTimeRun(m_temp / "install", m_folders).CopyNewInstalledFiles(flags, [] {
    MidiDeviceSelection selection;
    selection.playDevice = selection.passThroughDevice = selection.metronomeDevice = selection.notePlayerDevice = 2;
    selection.recordDevice = 0;
    selection.hasOutputDevice = true;
    return selection;
  });
  EXPECT_EQ(flags.playerDevice, 2u);
  EXPECT_EQ(flags.notePlayerDevice, 2u);
  EXPECT_EQ(flags.recorderDevice, 7u) << "no input device was found";
}

}  // namespace
}  // namespace qv::test
