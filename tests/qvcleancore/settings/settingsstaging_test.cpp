/*
 * Runs the settings file through staging, applying, quarantine, export and import, using real
 * files in a temporary folder. New settings are first written to a pending file, either as bare
 * defaults or as a cleaned copy of older settings, and applying that file then replaces the live
 * one. Failures come back as an error text in the result, which the tests compare word for word
 * except where the system or the parser supplies the reason. The rule checked throughout is that a
 * failed step leaves the existing settings whole. The last test holds saving the store itself to
 * the same rule.
 */
#include "qvcleancore/settings/settingsstaging.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include "common/os.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/settingsfile.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace staging = qv::SettingsStaging;
using qv::os::PathToNarrow;
using qv::test::TempFolder;

// Lets the tests check written files by their values, so key order, spacing and quoting style do
// not matter.
toml::table ParsedFile(const fs::path& path) { return toml::parse(TempFolder::ReadFile(path)); }

// GoogleTest builds a new fixture for each test, so every test starts with its own folder object
// and its own log capture.
class SettingsStagingTest : public qv::test::TempFolderTest {
 protected:
  // The per-user layout: one folder per product, edition and version.
  fs::path SettingsFile() {
    // Makes the folder but not the file. Tests that need a settings file write it themselves, and
    // the one about a missing file relies on its absence.
    fs::create_directories(m_temp / "QuillotoneSolivane5.0");
    return m_temp / "QuillotoneSolivane5.0" / "Quillotone.toml";
  }
  // Listens for the whole test body, so a count of 0 at the end covers the set-up as well as the
  // operation.
  qv::test::LogCapture m_log;
};

TEST_F(SettingsStagingTest, ThePendingQuarantinedAndPreviousVersionFilesLieBesideTheSettingsFile) {
  const fs::path settings = SettingsFile();
  EXPECT_EQ(staging::PendingPath(settings), m_temp / "QuillotoneSolivane5.0" / "Quillotone.toml.pending");
  // The previous version's path is worked out from the folder name, 5.0 becoming 4.0, in a sibling
  // folder. That folder is never created here, so the answer does not depend on it existing.
  EXPECT_EQ(staging::PreviousVersionFile(settings), m_temp / "QuillotoneSolivane4.0" / "Quillotone.toml");

  // The text is deliberately not valid TOML: quarantine has to work on exactly the files that
  // cannot be parsed, and must keep their bytes unchanged.
  m_temp.WriteFile("QuillotoneSolivane5.0/Quillotone.toml", "broken = [");
  const auto bad = staging::MarkBad(settings);
  ASSERT_TRUE(bad.has_value()) << bad.error();
  EXPECT_EQ(bad.value(), m_temp / "QuillotoneSolivane5.0" / "Quillotone.toml.bad");
  EXPECT_EQ(TempFolder::ReadFile(bad.value()), "broken = [");
  EXPECT_FALSE(fs::exists(settings));
  EXPECT_EQ(staging::VersionStamp(), "5.0.1.0");
}

TEST_F(SettingsStagingTest, AFileExistsOnlyWhenItHoldsAtLeastOneByte) {
  m_temp.WriteFile("empty", "");
  m_temp.WriteFile("one", "x");
  fs::create_directories(m_temp / "folder");
  EXPECT_FALSE(staging::FileExists(m_temp / "missing"));
  // For an empty file, and for the folder below, std::filesystem::exists would answer true, so
  // this check is stricter than that one.
  EXPECT_FALSE(staging::FileExists(m_temp / "empty"));
  EXPECT_FALSE(staging::FileExists(m_temp / "folder"));
  EXPECT_TRUE(staging::FileExists(m_temp / "one"));
}

TEST_F(SettingsStagingTest, AStagedFileReplacesTheSettingsFileAndIsDeleted) {
  const fs::path settings = SettingsFile();
  m_temp.WriteFile("QuillotoneSolivane5.0/Quillotone.toml", "old = 1\n");
  const fs::path pending = staging::PendingPath(settings);
  m_temp.WriteFile("QuillotoneSolivane5.0/Quillotone.toml.pending", "new = 2\n");

  const auto applied = staging::ApplyStaged(pending, settings);
  ASSERT_TRUE(applied.has_value()) << applied.error();
  EXPECT_EQ(TempFolder::ReadFile(settings), "new = 2\n");
  // Once the pending file is gone, the same settings cannot be applied a second time over later
  // changes.
  EXPECT_FALSE(fs::exists(pending));
  // The temporary file beside the target must not outlive a successful replacement.
  EXPECT_FALSE(fs::exists(m_temp / "QuillotoneSolivane5.0" / "Quillotone.toml.tmp"));
  // None of the staging operations logs; their callers do.
  EXPECT_EQ(m_log.Count(), 0U);
}

// An empty pending file is treated as no staged settings at all. Applying it would otherwise wipe
// the live file, which must still hold its old line afterwards.
TEST_F(SettingsStagingTest, AnEmptyPendingFileIsNotAppliedAndStaysWithItsMessage) {
  const fs::path settings = SettingsFile();
  m_temp.WriteFile("QuillotoneSolivane5.0/Quillotone.toml", "old = 1\n");
  const fs::path pending = m_temp.WriteFile("QuillotoneSolivane5.0/Quillotone.toml.pending", "");

  const auto applied = staging::ApplyStaged(pending, settings);
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error(), "no staged settings at " + PathToNarrow(pending));
  EXPECT_TRUE(fs::exists(pending));
  EXPECT_EQ(TempFolder::ReadFile(settings), "old = 1\n");
  EXPECT_EQ(m_log.Count(), 0U);
}

TEST_F(SettingsStagingTest, MarkingBadReplacesAnEarlierQuarantinedFile) {
  const fs::path settings = SettingsFile();
  m_temp.WriteFile("QuillotoneSolivane5.0/Quillotone.toml", "second");
  // The earlier file is longer (16 bytes against 6), so writing over it without cutting it off
  // would leave a tail that the comparison below catches.
  m_temp.WriteFile("QuillotoneSolivane5.0/Quillotone.toml.bad", "first and longer");
  const auto bad = staging::MarkBad(settings);
  ASSERT_TRUE(bad.has_value()) << bad.error();
  EXPECT_EQ(TempFolder::ReadFile(bad.value()), "second");
  EXPECT_FALSE(fs::exists(settings));
}

TEST_F(SettingsStagingTest, MarkingAMissingFileBadReportsTheMove) {
  const fs::path settings = SettingsFile();
  // SettingsFile() made only the folder, so there is nothing to move and the move itself fails.
  const auto bad = staging::MarkBad(settings);
  ASSERT_FALSE(bad.has_value());
  const std::string expectedStart =
      PathToNarrow(settings) + " could not be moved to " + PathToNarrow(settings) + ".bad: ";
  // Only the start is compared, because the reason after the colon is the system's own wording.
  // The size check then makes sure that some reason follows.
  EXPECT_EQ(bad.error().substr(0, expectedStart.size()), expectedStart);
  EXPECT_GT(bad.error().size(), expectedStart.size());
}

TEST_F(SettingsStagingTest, ExportingOntoItselfDoesNothingAndAMissingSourceIsReported) {
  const fs::path settings = m_temp.WriteFile("Quillotone.toml", "a = 1\n");
  EXPECT_TRUE(staging::ExportSettings(settings, settings).has_value());
  EXPECT_EQ(TempFolder::ReadFile(settings), "a = 1\n");
  // Nothing is even looked at: a missing file exported onto itself succeeds.
  EXPECT_TRUE(staging::ExportSettings(m_temp / "none.toml", m_temp / "none.toml").has_value());

  // Neither "deep" nor "er" exists yet, so the export has to create the missing folders of its
  // target.
  const auto exported = staging::ExportSettings(settings, m_temp / "deep" / "er" / "copy.toml");
  ASSERT_TRUE(exported.has_value()) << exported.error();
  EXPECT_EQ(TempFolder::ReadFile(m_temp / "deep" / "er" / "copy.toml"), "a = 1\n");

  const auto missing = staging::ExportSettings(m_temp / "none.toml", m_temp / "copy.toml");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "no settings file at " + PathToNarrow(m_temp / "none.toml"));
}

TEST_F(SettingsStagingTest, TheStagedDefaultsHoldOnlyTheVersionStampAndTheMigrationMark) {
  // The folder "sub" is not there beforehand, so writing the defaults must create it.
  const fs::path pending = m_temp / "sub" / "Quillotone.toml.pending";
  const auto written = staging::WriteVersion(pending);
  ASSERT_TRUE(written.has_value()) << written.error();

  // The file is read in two ways: through the store, to show that the program finds the stamp
  // under its dotted key, and below as plain TOML, to count the entries and so rule out extra
  // ones.
  auto config = qv::Config::Create();
  std::istringstream in(TempFolder::ReadFile(pending));
  ASSERT_TRUE(config->Load(in).has_value());
  EXPECT_EQ(config->GetString("Configure.VersionNumberOfLastRun", ""), "5.0.1.0");

  const toml::table document = ParsedFile(pending);
  EXPECT_EQ(document.size(), 2U);
  ASSERT_TRUE(document["Configure"].is_table());
  EXPECT_EQ(document["Configure"].as_table()->size(), 1U);
  EXPECT_EQ(document["migration_done"].value<bool>(), true);
  // A stream opened in text mode on Windows would turn each line end into a carriage return and a
  // line feed.
  EXPECT_EQ(TempFolder::ReadFile(pending).find('\r'), std::string::npos);
}

TEST_F(SettingsStagingTest, CopyingCleanedDropsTheInstallationsPathsAndStampsTheVersion) {
  // Single-quoted TOML strings are literal and know no escapes. LoadData therefore holds one
  // backslash once C++ has read its own escapes, while the two paths to be dropped hold doubled
  // ones. Each table mixes keys that must go with keys that must stay, apart from Settings, which
  // goes altogether.
  const fs::path source = m_temp.WriteFile("old.toml",
                                           "[Directories]\n"
                                           "ConfigFiles = 'C:\\\\old\\\\config'\n"
                                           "SupportFiles = 'C:\\\\old\\\\support'\n"
                                           "LoadData = 'D:\\Scores'\n"
                                           "[Files]\nPrototype = 'old.duz'\nRecent = 3\n"
                                           "[Logging]\nFileName = 'old.log'\nLevel = 'debug'\n"
                                           "[Configure]\nVersionNumberOfLastRun = '4.0.0.0'\nOther = 1\n"
                                           "[Settings]\nV4ImportOffered = true\n"
                                           "[Display]\nStaveFactor = 4\n");
  const fs::path target = m_temp / "Quillotone.toml.pending";
  const auto copied = staging::CopyCleaned(source, target);
  ASSERT_TRUE(copied.has_value()) << copied.error();

  const toml::table document = ParsedFile(target);
  // Looking up a missing key in toml++ gives an empty view that tests as false, so these chained
  // lookups are harmless even when the outer table is gone.
  EXPECT_FALSE(document["Directories"]["ConfigFiles"]);
  EXPECT_FALSE(document["Directories"]["SupportFiles"]);
  EXPECT_EQ(document["Directories"]["LoadData"].value<std::string>(), "D:\\Scores");
  EXPECT_FALSE(document["Files"]["Prototype"]);
  EXPECT_EQ(document["Files"]["Recent"].value<int>(), 3);
  EXPECT_FALSE(document["Logging"]["FileName"]);
  EXPECT_EQ(document["Logging"]["Level"].value<std::string>(), "debug");
  EXPECT_EQ(document["Configure"]["VersionNumberOfLastRun"].value<std::string>(), "5.0.1.0");
  EXPECT_EQ(document["Configure"]["Other"].value<int>(), 1);
  // The whole top-level entry has to be gone, not just the one key inside it.
  EXPECT_FALSE(document["Settings"]);
  EXPECT_EQ(document["Display"]["StaveFactor"].value<int>(), 4);
  EXPECT_EQ(document["migration_done"].value<bool>(), true);
  // The source is left as it was.
  EXPECT_NE(TempFolder::ReadFile(source).find("SupportFiles"), std::string::npos);
}

TEST_F(SettingsStagingTest, ConfigureIsMadeATableWhenItIsMissingOrNotATable) {
  // The first text has no Configure, and plain values where tables are expected, so dropping keys
  // from them must not fail. In the second, Configure is a string that must give way to a table,
  // and Settings is a number that is dropped all the same. The second round also writes over the
  // target left by the first.
  for (const char* text : {"Directories = 5\nFiles = 'x'\n", "Configure = 'text'\nSettings = 1\n"}) {
    const fs::path source = m_temp.WriteFile("in.toml", text);
    const fs::path target = m_temp / "out.toml";
    const auto copied = staging::CopyCleaned(source, target);
    ASSERT_TRUE(copied.has_value()) << copied.error();
    const toml::table document = ParsedFile(target);
    EXPECT_EQ(document["Configure"]["VersionNumberOfLastRun"].value<std::string>(), "5.0.1.0") << text;
    // The table holds the stamp and nothing else, so no trace of the earlier text value remains.
    EXPECT_EQ(document["Configure"].as_table()->size(), 1U) << text;
    EXPECT_FALSE(document["Settings"]) << text;
  }
}

TEST_F(SettingsStagingTest, ImportErrorsNameTheSource) {
  const fs::path target = m_temp / "out.toml";
  // For the same missing file, PrepareImport says that no settings were found, while CopyCleaned
  // below says that it could not open them.
  const auto missing = staging::PrepareImport(m_temp / "none.toml", target);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "no settings found at " + PathToNarrow(m_temp / "none.toml"));

  const fs::path broken = m_temp.WriteFile("broken.toml", "a = [");
  const auto unreadable = staging::PrepareImport(broken, target);
  ASSERT_FALSE(unreadable.has_value());
  const std::string start = "could not read settings in " + PathToNarrow(broken) + ": ";
  EXPECT_EQ(unreadable.error().substr(0, start.size()), start);
  EXPECT_GT(unreadable.error().size(), start.size());

  const auto unopened = staging::CopyCleaned(m_temp / "none.toml", target);
  ASSERT_FALSE(unopened.has_value());
  EXPECT_EQ(unopened.error(), "could not open settings in " + PathToNarrow(m_temp / "none.toml"));
  // Checked after all three failures: none of them may leave a target behind, not even an empty
  // one.
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(SettingsStagingTest, AFailedWriteLeavesTheOldFileWholeAndSaysWhereTheNewSettingsAre) {
  // A folder with something in it cannot be replaced by a file: the new
  // settings stay in the temporary file, and the message names it.
  const fs::path target = m_temp / "Quillotone.toml";
  // Writing this file turns Quillotone.toml itself into a folder that is not empty.
  m_temp.WriteFile("Quillotone.toml/inside.txt", "kept");
  const auto written = staging::WriteVersion(target);
  ASSERT_FALSE(written.has_value());
  const std::string start = "could not finish writing " + PathToNarrow(target) + ": ";
  const std::string end = "; the new data is kept in the first";
  const std::string& message = written.error();
  // Must come before the substr calls: with a shorter message the unsigned subtraction below would
  // wrap round and substr would throw. It also shows that a reason stands between the two fixed
  // parts.
  ASSERT_GT(message.size(), start.size() + end.size()) << message;
  EXPECT_EQ(message.substr(0, start.size()), start);
  EXPECT_EQ(message.substr(message.size() - end.size()), end);
  EXPECT_EQ(TempFolder::ReadFile(target / "inside.txt"), "kept");

  const auto copied = staging::CopyReplacing(m_temp.WriteFile("new.toml", "new = 1\n"), target);
  ASSERT_FALSE(copied.has_value());
  // rfind with position 0 can match only at the very start, so this is a test for the prefix.
  EXPECT_EQ(copied.error().rfind("could not copy ", 0), 0U) << copied.error();
  EXPECT_EQ(TempFolder::ReadFile(target / "inside.txt"), "kept");
}

TEST_F(SettingsStagingTest, AFolderThatCannotBeCreatedIsReported) {
  // A plain file stands where a folder is needed, so creating "sub" beneath it fails whatever
  // rights the user has.
  const fs::path blocker = m_temp.WriteFile("file", "x");
  const auto written = staging::WriteVersion(blocker / "sub" / "Quillotone.toml");
  ASSERT_FALSE(written.has_value());
  const std::string start = "could not create " + PathToNarrow(blocker / "sub") + ": ";
  EXPECT_EQ(written.error().substr(0, start.size()), start);
}

// A store whose writing breaks off half-way, as on a full disk.
class FailingConfig : public qv::Config {
 public:
  // Sets the stream's error state instead of throwing, so the caller learns of the failure only by
  // checking the stream after the call.
  void Save(std::ostream& out) const override {
    out << "half = ";
    out.setstate(std::ios::badbit);
  }
};

TEST_F(SettingsStagingTest, SavingTheStoreThatFailsHalfWayLeavesTheSettingsFileWhole) {
  const fs::path settings = m_temp.WriteFile("Quillotone.toml", "kept = true\n");
  FailingConfig failing;
  const auto saved = qv::SaveSettingsFile(failing, settings);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(TempFolder::ReadFile(settings), "kept = true\n");
  // Half-written data is worthless, so the temporary file is removed. This differs from a failed
  // replacement, where the temporary file is complete and is kept.
  EXPECT_FALSE(fs::exists(m_temp / "Quillotone.toml.tmp"));

  // Saving to the same path afterwards must succeed, which shows that the failed attempt left
  // nothing in the way.
  auto config = qv::Config::Create();
  config->SetInt("Display.StaveFactor", 3);
  const auto good = qv::SaveSettingsFile(*config, settings);
  ASSERT_TRUE(good.has_value()) << good.error();
  EXPECT_EQ(ParsedFile(settings)["Display"]["StaveFactor"].value<int>(), 3);
}

}  // namespace
