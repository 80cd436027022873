/*
 * Loads the patch, drum, record and control lists, the guitar tabs and the symbols from installed
 * files, lays the user's files over them, and checks what comes out. A test first writes files
 * into a temporary install folder and names the user's files in the configuration. It then calls
 * Load and looks at the returned lists, the remembered settings and the captured log. The font
 * symbol map is not among the returned lists: it is static state shared by the whole process, so
 * the tests that load their own rows or compare the table put the compiled one back at the end.
 */
#include "qvcore/support_lists.h"

#include <fstream>
#include <sstream>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvcleancore/constants.h"
#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/symbols/symbol_names.h"
#include "qvcore/folder_manager.h"
#include "tests/support/fake_platform_paths.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/run_paths.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Builds a list file: the header, an empty line, then one name to a line. A name's place in the
// vector is its number, so an empty string keeps a place without naming it. Passing another header
// makes a file of another kind.
std::string PatchFile(const std::vector<std::string>& names, const std::string& header = "Quillotone Patch File") {
  std::string text = header + "\n\n";
  for (const auto& name : names) {
    text += name + "\n";
  }
  return text;
}

class SupportListsTest : public TempFolderTest {
 protected:
  SupportListsTest() {
    // The paths have to point into the temporary folder before the folders are created, otherwise
    // CreateFolders would work on other places.
    m_paths.PlaceUnder(m_temp.Path());
    m_folders.CreateFolders(&m_config);
  }

  SupportLists Load() { return LoadSupportLists(m_config, m_folders); }

  FakePathProvider m_paths;
  FakeFileDialogSvc m_dialogs;
  Config m_config;
  // Declared after m_paths and m_dialogs because it is built from both, and members are
  // initialised in the order of their declaration.
  io::FolderManager m_folders{m_paths, &m_dialogs, m_paths.executable};
  LogCapture m_log;
};

TEST_F(SupportListsTest, WithoutSupportFilesTheListsAreNumberedAndTheMapIsTheIdentity) {
  const SupportLists lists = Load();
  for (const char* warning : {"Patch file load failed: 0", "Drumlist file load failed: 0",
                              "Recordlist file load failed: 0", "Controllist file load failed: 0"}) {
    // Exactly one warning for each list, ending in code 0 when no file is found. A file with the
    // wrong header gives 3 instead, as a later test shows.
    EXPECT_EQ(m_log.Find(spdlog::level::warn, warning).size(), 1u) << warning;
  }
  ASSERT_EQ(lists.patchList.size(), 128u);
  EXPECT_EQ(lists.patchList.front(), "0");
  EXPECT_EQ(lists.patchList.back(), "127");
  EXPECT_EQ(lists.drumList.size(), 128u);
  EXPECT_EQ(lists.controlList.size(), 128u);
  // Without names to match, each record patch maps to its own number.
  for (std::size_t i = 0; i < lists.recordPatchList.size(); ++i) {
    EXPECT_EQ(lists.recordPatchList[i], static_cast<std::int32_t>(i));
  }
  EXPECT_TRUE(lists.guitarTabs.empty());
  EXPECT_TRUE(lists.symbols.empty());
  // Every installed file was asked for, and every chooser was cancelled.
  EXPECT_EQ(m_dialogs.questions.size(), 7u);
}

TEST_F(SupportListsTest, TheShippedSupportFilesLoadAndAreRemembered) {
  // The real support folder is copied over the one in the temporary install, replacing files that
  // are already there, so the test reads what is shipped without touching the source tree.
  fs::copy(fs::path(test::SourceDir()) / "support", m_temp / "install" / "support",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const SupportLists lists = Load();
  EXPECT_EQ(lists.patchList[0], "Acoustic Grand Piano");
  EXPECT_EQ(lists.patchList.size(), 128u);
  EXPECT_EQ(lists.drumList.size(), 128u);
  EXPECT_FALSE(lists.guitarTabs.empty());
  EXPECT_FALSE(lists.symbols.empty());
  // Only the file name is remembered here. Its folder is kept under a separate key, and the
  // configuration folder is the parent of the support folder.
  EXPECT_EQ(m_config.GetString("Patches.PatchFile", ""), "patch.lst");
  EXPECT_EQ(fs::path(m_config.GetString("Directories.SupportFiles", "")), m_temp / "install" / "support");
  EXPECT_EQ(fs::path(m_config.GetString("Directories.ConfigFiles", "")), m_temp / "install");
  EXPECT_TRUE(m_log.Find(spdlog::level::warn, "load failed").empty());
  EXPECT_TRUE(m_log.Find(spdlog::level::warn, "font symbol map").empty());
  // The user's files default to the installed ones, which are read once.
  EXPECT_EQ(m_log.Find(spdlog::level::info, "loading symbol file").size(), 1u);
  EXPECT_TRUE(m_log.Find(spdlog::level::info, "loading user symbol file").empty());
  // Every file the start reads is shipped: nobody is asked to find one.
  EXPECT_THAT(m_dialogs.messages, ::testing::Not(::testing::Contains(::testing::HasSubstr("support file"))));
  EXPECT_TRUE(m_dialogs.questions.empty());
}

// The font symbol map file as the compiled table gives it: every row under
// its file name, all five fields, in id order.
std::string CompiledFontSymbolMapFile() {
  // An earlier test may have left loaded rows in the static table, so it is reset before it is
  // written out.
  FontSymbolMap::RestoreCompiledTable();
  std::ostringstream text;
  text << "{\n  \"fontSymbolMap\": {\n    \"version\": 2,\n    \"symbolMap\": [";
  // The first row follows a plain line break and every later one a comma and a line break, which
  // leaves no comma after the last row.
  const char* separator = "\n";
  for (int id = 0; id < 260; ++id) {
    const int codepoint = FontSymbolMap::GetCodePoint(id);
    // A code point of 0 marks an id without a symbol, and such ids get no row in the file.
    if (codepoint == 0) {
      continue;
    }
    const auto [x, y] = FontSymbolMap::GetLayoutOffset(id);
    const auto [xPercent, yPercent] = FontSymbolMap::GetOffset(id);
    text << separator << "      {\"name\": \"" << AsciiLowerCase(SymbolUpperName(id)) << "\", \"codepoint\": " << codepoint
         << ", \"xLayoutOffset\": " << x << ", \"yLayoutOffset\": " << y << ", \"xOffsetAsPercent\": " << xPercent
         << ", \"yOffsetAsPercent\": " << yPercent << "}";
    separator = ",\n";
  }
  text << "\n    ]\n  }\n}\n";
  return text.str();
}

TEST_F(SupportListsTest, TheShippedFontSymbolMapIsTheCompiledTableAndLoadsWithoutAWord) {
  const fs::path shipped = fs::path(test::SourceDir()) / "support" / std::string(kFontSymbolMapFileName);
  std::ifstream in(shipped, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  std::string text = read.str();
  // Carriage returns are dropped so that a checkout with Windows line ends still compares equal.
  // The file is opened in binary mode to give the same bytes on every platform.
  std::erase(text, '\r');
  // The table in the code is the source; the file is its copy for users to
  // amend. When the table changes, the message holds the file to ship.
  const std::string expected = CompiledFontSymbolMapFile();
  // The test stops here on a difference, before anything is loaded, so the compiled table is still
  // in place for the tests that follow.
  ASSERT_TRUE(text == expected) << "write this to " << shipped.string() << ":\n" << expected;

  using Row = std::tuple<int, std::pair<int, int>, std::pair<int, int>>;
  const auto row = [](int id) {
    return Row{FontSymbolMap::GetCodePoint(id), FontSymbolMap::GetLayoutOffset(id), FontSymbolMap::GetOffset(id)};
  };
  // The rows are taken before LoadFile overwrites the static table. It holds the compiled values
  // at this point because CompiledFontSymbolMapFile has just restored them.
  std::vector<Row> compiled;
  // The range runs past 259, the last id written to the file, so it also shows that loading leaves
  // the ids without a row as they were.
  for (int id = 0; id <= 352; ++id) {
    compiled.push_back(row(id));
  }
  FontSymbolMap::LoadFile(shipped);
  EXPECT_TRUE(m_log.Find(spdlog::level::warn, "font symbol map").empty());
  for (int id = 0; id <= 352; ++id) {
    EXPECT_EQ(row(id), compiled[static_cast<std::size_t>(id)]) << id;
  }
  FontSymbolMap::RestoreCompiledTable();
}

TEST_F(SupportListsTest, AUserListOverlaysItsNonEmptyNamesAndABadOneFallsBackToNumbers) {
  std::vector<std::string> installed;
  for (int i = 0; i < 10; ++i) {
    installed.push_back("Patch " + std::to_string(i));
  }
  m_temp.WriteFile("install/support/patch.lst", PatchFile(installed));
  // Five empty names keep places 0 to 4, so "Mine" lands on 5: patch 4 keeps its installed name
  // and patch 5 takes the user's.
  m_temp.WriteFile("install/support/user.lst", PatchFile({"", "", "", "", "", "Mine"}));
  m_config.SetString("User.Patches.PatchFile", "user.lst");
  SupportLists lists = Load();
  EXPECT_EQ(lists.patchList[4], "Patch 4");
  EXPECT_EQ(lists.patchList[5], "Mine");
  EXPECT_EQ(lists.patchList[10], "10") << "names the file leaves out are their numbers";

  // The header now belongs to another kind of list, so the file is refused with code 3. The whole
  // list then falls back to numbers: entry 0 is "0" and not the installed "Patch 0".
  m_temp.WriteFile("install/support/user.lst", PatchFile({"Mine"}, "Quillotone Drum File"));
  lists = Load();
  EXPECT_EQ(m_log.Find(spdlog::level::warn, "Patch file load failed: 3").size(), 1u);
  EXPECT_EQ(lists.patchList[0], "0");
}

TEST_F(SupportListsTest, TheRecordPatchMapPointsAtTheFirstPatchOfTheSameName) {
  std::vector<std::string> patches(128);
  for (std::size_t i = 0; i < patches.size(); ++i) {
    patches[i] = "P" + std::to_string(i);
  }
  // Patches 40 and 41 now share the name P40, so the lookup has two candidates and must settle on
  // the lower one.
  patches[41] = "P40";
  m_temp.WriteFile("install/support/patch.lst", PatchFile(patches));
  m_temp.WriteFile("install/support/record.lst",
                   PatchFile({"x", "x", "x", "x", "x", "x", "x", "P40"}, "Quillotone Record Patch File"));
  const SupportLists lists = Load();
  // The eighth name in the record file has place 7 and is called P40, so 7 maps to 40. A name that
  // no patch has keeps its own number.
  EXPECT_EQ(lists.recordPatchList[7], 40);
  EXPECT_EQ(lists.recordPatchList[0], 0) << "no patch is called x";
  // The record map has one entry more than the 128 patches. The file names only eight places, so
  // 128 also maps to itself.
  EXPECT_EQ(lists.recordPatchList[128], 128);
}

TEST_F(SupportListsTest, UserSymbolsReplaceInstalledOnesInPlaceAndNewOnesFollow) {
  // The point size is what tells entries of the same name apart in the checks. Doubled braces
  // stand for single ones in the format string.
  const auto entry = [](const char* name, int size) {
    return fmt::format(R"({{"name": "{}", "font": "Bravura", "pointSize": {}, "string": "a", "xOffset": 0, "yOffset": 0}})",
                       name, size);
  };
  // A name twice in a list: the user's first "pp" replaces only the first
  // installed one, and the user's second "sfz" the first one they added.
  m_temp.WriteFile("install/support/symbols.json", "{\"quillotoneSymbolMap\": [" + entry("ff", 10) + "," +
                                                       entry("pp", 10) + "," + entry("pp", 11) + "]}");
  m_temp.WriteFile("install/support/mine.json", "{\"quillotoneSymbolMap\": [" + entry("pp", 20) + "," +
                                                    entry("sfz", 20) + "," + entry("sfz", 30) + "]}");
  m_config.SetString("User.Patches.SymbolFile", "mine.json");
  const SupportLists lists = Load();
  // Installed are ff 10, pp 10 and pp 11. The user's pp 20 takes place 1, sfz 20 is appended at 3,
  // and sfz 30 then replaces it there, which leaves four entries and not six.
  ASSERT_EQ(lists.symbols.size(), 4u);
  EXPECT_EQ(lists.symbols[0]->GetListingTitle(), "ff");
  EXPECT_EQ(lists.symbols[1]->GetListingTitle(), "pp");
  EXPECT_EQ(lists.symbols[1]->GetPointSize(), 20);
  EXPECT_EQ(lists.symbols[2]->GetPointSize(), 11);
  EXPECT_EQ(lists.symbols[3]->GetListingTitle(), "sfz");
  EXPECT_EQ(lists.symbols[3]->GetPointSize(), 30);
}

TEST_F(SupportListsTest, AUserFontSymbolMapAmendsTheInstalledOne) {
  // Wraps the rows in the file's outer structure. The rows used here give just a name and a code
  // point and leave the offsets out.
  const auto map = [](const char* rows) {
    return std::string(R"({"fontSymbolMap": {"version": 2, "symbolMap": [)") + rows + "]}}";
  };
  m_temp.WriteFile("install/support/quillotone_symbols_fontmap.json",
                   map(R"({"name": "trebleclef", "codepoint": 1}, {"name": "sharp", "codepoint": 2})"));
  m_temp.WriteFile("install/support/mymap.json", map(R"({"name": "sharp", "codepoint": 3})"));
  m_config.SetString("User.Patches.FontSymbolMapFile", "mymap.json");
  // The returned lists are not needed: the call is made for its effect on the static font symbol
  // map.
  Load();
  EXPECT_EQ(FontSymbolMap::GetCodePoint(71), 1);   // treble clef: installed
  EXPECT_EQ(FontSymbolMap::GetCodePoint(109), 3);  // sharp: the user's row
  FontSymbolMap::RestoreCompiledTable();
}

TEST_F(SupportListsTest, AnInstalledFileNamedByAnAbsolutePathIsUsedAndRemembered) {
  std::vector<std::string> names{"Elsewhere"};
  m_temp.WriteFile("elsewhere/support/patch.lst", PatchFile(names));
  // The setting holds a full path outside the install folder, so the file must be taken from there
  // and not looked up in the usual support folder.
  m_config.SetString("Patches.PatchFile", (m_temp / "elsewhere" / "support" / "patch.lst").string());
  const SupportLists lists = Load();
  EXPECT_EQ(lists.patchList[0], "Elsewhere");
  // The folder of the named file becomes the support folder and its parent the configuration
  // folder, both in the settings and in the folder manager.
  EXPECT_EQ(fs::path(m_config.GetString("Directories.SupportFiles", "")), m_temp / "elsewhere" / "support");
  EXPECT_EQ(fs::path(m_config.GetString("Directories.ConfigFiles", "")), m_temp / "elsewhere");
  EXPECT_EQ(m_folders.GetSupportFolder(), m_temp / "elsewhere" / "support");
}

}  // namespace
}  // namespace qv::test
