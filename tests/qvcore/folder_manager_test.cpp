/*
 * Checks how the program finds its settings file, installation, user folders, prototype and
 * support files. A manager is built over fake paths and a fake dialog service that records
 * messages and questions and hands out prepared answers, with real files under a temporary folder.
 * Lookups try configured places first, then fall back to known locations, and some turn to the
 * user at the end. Creating the folders comes before the getters are used, because that call fills
 * them.
 */
#include "qvcore/folder_manager.h"

#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"
#include "tests/support/fake_platform_paths.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class FolderManagerTest : public TempFolderTest {
 protected:
  FolderManagerTest() {
    m_paths.PlaceUnder(m_temp.Path());
  }

  // Built anew on each call from the executable path of that moment, so a test can change
  // m_paths.executable and have the next manager use it.
  io::FolderManager Make() { return io::FolderManager(m_paths, &m_dialogs, m_paths.executable); }

  FakePathProvider m_paths;
  FakeFileDialogSvc m_dialogs;
};

TEST_F(FolderManagerTest, TheSettingsFileIsCreatedInThePerUserFolderAndAShortNameCountsAsNone) {
  const auto expected = m_temp / "local" / "Pellucidora" / "QuillotoneSolivane5.0" / "Quillotone.toml";
  // The empty path and the four-character name both lead to the per-user file. The second round
  // also shows that a file which already exists is accepted.
  for (const fs::path& given : {fs::path(), fs::path("a.ts")}) {
    EXPECT_EQ(Make().LocateConfigFile(given), expected) << given;
    EXPECT_TRUE(fs::exists(expected));
  }
  // A longer name is returned as given, without a question to the user.
  EXPECT_EQ(Make().LocateConfigFile(m_temp / "named.toml"), m_temp / "named.toml");
  EXPECT_TRUE(m_dialogs.questions.empty());
}

TEST_F(FolderManagerTest, AReadOnlySettingsFileLeadsToTheChooserAndACancelToThrowAwaySettings) {
  const auto file = m_temp / "local" / "Pellucidora" / "QuillotoneSolivane5.0" / "Quillotone.toml";
  fs::create_directories(file.parent_path());
  m_temp.WriteFile("local/Pellucidora/QuillotoneSolivane5.0/Quillotone.toml", "x = 1\n");
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const fs::path chosen = Make().LocateConfigFile({});
  // Write permission is put back before the ASSERT lines, which can leave the test early and would
  // otherwise leave a read-only file for the clean-up.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(m_dialogs.messages.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the message and leaves the rest open.
  EXPECT_EQ(m_dialogs.messages[0].rfind("Unable to write to configuration file ", 0), 0u);
  // No answer was prepared, so the chooser counts as cancelled and the settings go to a throw-away
  // file.
  ASSERT_EQ(m_dialogs.questions.size(), 1u);
  EXPECT_EQ(m_dialogs.questions[0].title, "Select configuration file");
  EXPECT_EQ(m_dialogs.questions[0].filters, (std::vector<FileFilter>{{"Config Files (*.CONFIG)", "*.config"}}));
  // Appending an empty name gives both paths a trailing separator, so it does not matter whether
  // the system's temporary path already ends in one.
  EXPECT_EQ(chosen.parent_path() / "", fs::temp_directory_path() / "");
  EXPECT_EQ(chosen.filename().string().size(), 22u);
  EXPECT_TRUE(fs::exists(chosen));
  // The file lies directly in the system's temporary folder, outside the fixture's own, so the
  // test must remove it itself.
  fs::remove(chosen);
}

TEST_F(FolderManagerTest, TheInstallationIsFoundBesideTheExecutableOrAboveABuildTree) {
  struct Case {
    const char* exeFolder;
    std::vector<const char*> supportFolders;
    const char* expected;
  };
  // From a/src/build/windows/bin three levels up is a/src, and if that has no support folder the
  // answer is a. From a/src/build/windows/Release the count starts at windows, so three levels up
  // is already a. In the last case a has no support folder either, and the result is the folder
  // above it, even though nothing was found there.
  const Case cases[] = {
      {"a/install", {"a/install/support"}, "a/install"},
      // Three levels above the executable's folder, or above the folder
      // holding a build-type folder; one higher when that has no "support".
      {"a/src/build/windows/bin", {"a/src/support"}, "a/src"},
      {"a/src/build/windows/Release", {"a/support"}, "a"},
      {"a/src/build/windows/bin", {"a/support"}, "a"},
      {"a/src/build/windows/Release", {}, ""},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case keeps the support folders of earlier cases from being found.
    TempFolder temp;
    for (const char* folder : c.supportFolders) {
      fs::create_directories(temp / folder);
    }
    fs::create_directories(temp / c.exeFolder);
    m_paths.executable = temp / c.exeFolder / "qvsolivane.exe";
    const fs::path expected = *c.expected != '\0' ? temp / c.expected : temp.Path();
    // Both sides are resolved first, so a symbolic link in the temporary path cannot make equal
    // folders look different.
    EXPECT_EQ(fs::weakly_canonical(Make().FindInstallFolder(nullptr)), fs::weakly_canonical(expected))
        << c.exeFolder;
  }
}

TEST_F(FolderManagerTest, InstallationSettingsCountOnlyForFoldersThatHoldSomething) {
  LogCapture log;
  fs::create_directories(m_temp / "install" / "support");
  fs::create_directories(m_temp / "empty");
  fs::create_directories(m_temp / "other" / "support");
  m_temp.WriteFile("other/support/patch.lst", "x");
  m_temp.WriteFile("afile", "x");
  Config config;
  const auto find = [&](const std::string& key, const fs::path& value) {
    config.SetString(key, value.string());
    const fs::path found = Make().FindInstallFolder(&config);
    // The key is emptied again so that one lookup cannot influence the next, which may use the
    // other key.
    config.SetString(key, "");
    return found;
  };
  // An empty folder is passed over as if the key were not set, and the installation found without
  // settings is used.
  EXPECT_EQ(find("Directories.ConfigFiles", m_temp / "empty"), m_temp / "install");
  EXPECT_EQ(find("Directories.ConfigFiles", m_temp / "other"), m_temp / "other");
  // This key names the support folder itself, so the installation is its parent.
  EXPECT_EQ(find("Directories.SupportFiles", m_temp / "other" / "support"), m_temp / "other");
  EXPECT_EQ(find("Directories.ConfigFiles", m_temp / "afile"), m_temp / "install");
  EXPECT_TRUE(log.Contains(spdlog::level::warn, "which is not a folder"));
}

TEST_F(FolderManagerTest, CreateFoldersFillsEveryFolderAndMakesTheUserOnes) {
  fs::create_directories(m_temp / "install" / "support");
  m_temp.WriteFile("install/templates/qv.duz", "x");
  Config config;
  // This folder is never created, so the remembered path is stale and the default song folder has
  // to be used.
  config.SetString("Directories.LastSongFolder", (m_temp / "gone").string());
  io::FolderManager folders = Make();
  folders.CreateFolders(&config);
  const fs::path install = m_temp / "install";
  const fs::path docs = m_temp / "docs" / "Quillotone";
  EXPECT_EQ(folders.GetSupportFolder(), install / "support");
  // The installation folders are reported by name even when absent: the test makes neither fonts
  // nor themes.
  EXPECT_EQ(folders.GetFontsFolder(), install / "fonts");
  EXPECT_EQ(folders.GetThemesFolder(), install / "themes");
  EXPECT_EQ(folders.GetHelpFolder(), install / "documentation");
  EXPECT_EQ(folders.GetExamplesFolder(), docs / "Examples");
  EXPECT_EQ(folders.GetTemplateFolder(), docs / "Templates");
  EXPECT_EQ(folders.GetDataRootFolder(), m_temp / "local" / "Pellucidora" / "QuillotoneSolivane5.0");
  EXPECT_TRUE(fs::is_directory(folders.GetUserSupportFolder()));
  EXPECT_EQ(folders.GetSongFolder(), docs / "Songs") << "a remembered folder that is gone";
  EXPECT_TRUE(fs::is_directory(docs / "Songs"));
  // The default template comes from the installation, not from the user's Templates folder, which
  // has no copy of it here.
  EXPECT_EQ(folders.GetDefaultTemplateFile(), install / "templates" / "qv.duz");
  // The new folder goes into the config given to CreateFolders, so that config must outlive the
  // manager's use.
  folders.SetSongFolder(m_temp / "install");
  EXPECT_EQ(config.GetString("Directories.LastSongFolder", ""), (m_temp / "install").string());
}

TEST_F(FolderManagerTest, TheUserIsToldWhenNoPrototypeIsFoundAndAnAbsoluteOneIsTakenUnchecked) {
  Config config;
  io::FolderManager folders = Make();
  // With no key set and no templates folder on disk, the search ends in an empty path and one
  // message, not an exception.
  EXPECT_EQ(folders.LocatePrototypeFile(&config, m_temp / "templates"), fs::path());
  EXPECT_EQ(m_dialogs.messages, std::vector<std::string>{"Unable to locate prototype file."});
  // An absolute path is returned although no such file exists, so a caller cannot take the result
  // as proof that the file is there.
  config.SetString("Files.Prototype", (m_temp / "nowhere.duz").string());
  EXPECT_EQ(folders.LocatePrototypeFile(&config, m_temp / "templates"), m_temp / "nowhere.duz");
}

TEST_F(FolderManagerTest, AMissingSupportFileOffersTheChooser) {
  io::FolderManager folders = Make();
  // One answer serves one question: the first call uses it up, so the second finds none and
  // returns no value, as after a cancel.
  m_dialogs.answers.push_back(m_temp / "chosen.lst");
  EXPECT_EQ(folders.LocateSupportFile(m_temp / "patch.lst"), m_temp / "chosen.lst");
  ASSERT_EQ(m_dialogs.questions.size(), 1u);
  EXPECT_EQ(m_dialogs.questions[0].title, "Select Support File");
  EXPECT_EQ(m_dialogs.messages[0], "Unable to read support file " + (m_temp / "patch.lst").string() +
                                       " specified in config file.");
  EXPECT_EQ(folders.LocateSupportFile(m_temp / "patch.lst"), std::nullopt) << "cancelled";
}

}  // namespace
}  // namespace qv::test
