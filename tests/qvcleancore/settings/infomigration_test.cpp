#include "qvcleancore/settings/infomigration.h"

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <toml++/toml.h>
#include <boost/property_tree/info_parser.hpp>

#include "common/os.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/nesting_depth.h"
#include "qvcleancore/settings/settingsfile.h"
#include "qvcleancore/settings/settingsstaging.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace pt = boost::property_tree;
namespace staging = qv::SettingsStaging;
using qv::Config;
using qv::test::TempFolder;

std::string Describe(const toml::node& node) {
  if (const auto* integer = node.as_integer()) {
    return fmt::format("integer {}", integer->get());
  }
  if (const auto* floating = node.as_floating_point()) {
    return fmt::format("float {}", floating->get());
  }
  if (const auto* boolean = node.as_boolean()) {
    return fmt::format("boolean {}", boolean->get());
  }
  if (const auto* text = node.as_string()) {
    return fmt::format("string <{}>", text->get());
  }
  return node.is_table() ? "table" : "other";
}

toml::table SavedMigratedTable(const Config& config) {
  std::ostringstream out;
  config.Save(out);
  return toml::parse(out.str());
}

pt::ptree ReadInfo(const fs::path& path) {
  std::istringstream in(TempFolder::ReadFile(path));
  pt::ptree tree;
  pt::read_info(in, tree);
  return tree;
}

TEST(ConvertInfoTreeTest, LeafTextsBecomeTypedValues) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"42", "integer 42"},
      {" 42", "integer 42"},
      {"42 ", "string <42 >"},
      {"+7", "integer 7"},
      {"-2147483648", "integer -2147483648"},
      {"2147483648", "float 2147483648"},
      {"3000000000", "float 3000000000"},
      {"1e3", "float 1000"},
      {"2.5", "float 2.5"},
      {"0x10", "string <0x10>"},
      {"true", "boolean true"},
      {"false", "boolean false"},
      {"True", "string <True>"},
      {"", "string <>"},
      {"123456789012345678901", "string <123456789012345678901>"},
      {"C:\\Scores", "string <C:\\Scores>"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Describe(*qv::ConvertInfoTree(pt::ptree(text))), expected) << '"' << text << '"';
  }
}

TEST(ConvertInfoTreeTest, NodesWithChildrenBecomeTablesWithoutNotePlayerAndTheFirstOfRepeatedKeys) {
  pt::ptree tree;
  std::istringstream in(
      "Display ignored\n{\n  StaveFactor 4\n  StaveFactor 9\n  \"Note Player\"\n  {\n    Device 1\n  }\n"
      "  Inner\n  {\n    \"Note Player\" 2\n    x 1\n  }\n}\n\"Note Player\" 3\n");
  pt::read_info(in, tree);
  const auto converted = qv::ConvertInfoTree(tree);
  const toml::table* root = converted->as_table();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->size(), 1U);
  const toml::table* display = (*root)["Display"].as_table();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->size(), 2U);
  EXPECT_EQ((*display)["StaveFactor"].value<int>(), 4);
  EXPECT_EQ((*display)["Inner"].as_table()->size(), 1U);
  EXPECT_FALSE(display->is_inline());

  toml::table nested{{"a", toml::table{{"b", toml::table{{"c", 1}}}}}, {"d", 2}};
  qv::MakeTablesInline(nested);
  EXPECT_TRUE(nested.is_inline());
  EXPECT_TRUE(nested["a"].as_table()->is_inline());
  EXPECT_TRUE(nested["a"]["b"].as_table()->is_inline());
}

constexpr const char* kOlderFile =
    "Display\n"
    "{\n"
    "    StaveFactor 4\n"
    "    Window\n"
    "    {\n"
    "        Rect\n"
    "        {\n"
    "            left 10\n"
    "        }\n"
    "        top 2\n"
    "    }\n"
    "    Recent\n"
    "    {\n"
    "        File1 a.duz\n"
    "    }\n"
    "    \"Note Player\"\n"
    "    {\n"
    "        Device 1\n"
    "    }\n"
    "}\n"
    "Display\n"
    "{\n"
    "    StaveFactor 9\n"
    "}\n"
    "\"Note Player\" 3\n"
    "Top 5\n";

class InfoMigrationTest : public qv::test::TempFolderTest {
 protected:
  fs::path InfoFile() const { return m_temp / "Quillotone.config"; }
  fs::path TomlFile() const { return m_temp / "Quillotone.toml"; }

  // What the context does at start-up: migrate, and write the store when a
  // migration took place.
  bool Start(Config& config) {
    const bool migrated = config.MigrateFromInfoFile(InfoFile(), TomlFile());
    if (migrated) {
      const auto saved = qv::SaveSettingsFile(config, TomlFile());
      EXPECT_TRUE(saved.has_value()) << saved.error();
    }
    return migrated;
  }

  static std::string Loaded(const fs::path& path, const std::string& key) {
    auto config = Config::Create();
    std::istringstream in(TempFolder::ReadFile(path));
    EXPECT_TRUE(config->Load(in).has_value());
    return config->GetString(key, "<absent>");
  }
};

TEST_F(InfoMigrationTest, TheOlderFileIsConvertedOnceAndBothFilesAreMarked) {
  m_temp.WriteFile("Quillotone.config", kOlderFile);
  qv::test::LogCapture log;
  auto config = Config::Create();
  ASSERT_TRUE(config->MigrateFromInfoFile(InfoFile(), TomlFile()));
  EXPECT_EQ(log.Count(), 0U);

  const toml::table document = SavedMigratedTable(*config);
  EXPECT_EQ(document["Display"]["StaveFactor"].value<int>(), 4);
  EXPECT_EQ(document["Top"].value<int>(), 5);
  EXPECT_FALSE(document["Display"]["Note Player"]);
  EXPECT_FALSE(document["Note Player"]);
  EXPECT_FALSE(document["Display"].as_table()->is_inline());
  EXPECT_TRUE(document["Display"]["Window"].as_table()->is_inline());
  EXPECT_TRUE(document["Display"]["Window"]["Rect"].as_table()->is_inline());
  EXPECT_EQ(document["Display"]["Window"]["Rect"]["left"].value<int>(), 10);
  EXPECT_FALSE(document["Display"]["Recent"].as_table()->is_inline());
  EXPECT_EQ(document["Display"]["Recent"]["File1"].value<std::string>(), "a.duz");
  EXPECT_EQ(document["migration_done"].value<bool>(), true);
  EXPECT_EQ(document["migration_info"].value<std::string>(),
            "If you want to migrate again, delete this toml file while the app is not running.");
  const std::string date = document["migration_date"].value_or(std::string());
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << date;
  // The migration itself writes only the older file.
  EXPECT_FALSE(fs::exists(TomlFile()));

  const pt::ptree older = ReadInfo(InfoFile());
  std::vector<std::string> topKeys;
  for (const auto& [key, child] : older) {
    topKeys.push_back(key);
  }
  EXPECT_EQ(topKeys, (std::vector<std::string>{"Display", "Display", "Note Player", "Top", "migration_done",
                                               "migration_date", "migration_warning", "migration_info"}));
  EXPECT_EQ(older.get<std::string>("migration_done"), "true");
  EXPECT_EQ(older.get<std::string>("migration_date"), date);
  EXPECT_EQ(older.get<std::string>("migration_warning"),
            "This file will be ignored. Please do not edit it. Configuration is now in the toml file.");
  EXPECT_EQ(older.get<std::string>("migration_info"),
            "If you want to migrate again, delete the toml file while the app is not running.");
  EXPECT_EQ(older.get<int>("Note Player"), 3);
  EXPECT_EQ(older.get_child("Display").get<int>("Note Player.Device"), 1);
  // Four spaces per level.
  EXPECT_NE(TempFolder::ReadFile(InfoFile()).find("\n        Rect\n"), std::string::npos);
}

TEST_F(InfoMigrationTest, ASecondStartDoesNotMigrateAgainNorTouchEitherFile) {
  m_temp.WriteFile("Quillotone.config", kOlderFile);
  auto first = Config::Create();
  ASSERT_TRUE(Start(*first));
  const std::string infoBytes = TempFolder::ReadFile(InfoFile());
  const std::string tomlBytes = TempFolder::ReadFile(TomlFile());

  auto second = Config::Create();
  second->SetInt("Kept.Value", 1);
  EXPECT_FALSE(Start(*second));
  EXPECT_EQ(second->GetInt("Kept.Value", 0), 1);
  EXPECT_EQ(TempFolder::ReadFile(InfoFile()), infoBytes);
  EXPECT_EQ(TempFolder::ReadFile(TomlFile()), tomlBytes);
}

TEST_F(InfoMigrationTest, AMarkedOlderFileIsMigratedAgainWhenTheTomlFileLacksTheBooleanMarker) {
  m_temp.WriteFile("Quillotone.config", kOlderFile);
  ASSERT_TRUE(Start(*Config::Create()));
  for (const char* toml : {"Display.StaveFactor = 1\n", "migration_done = 'true'\n"}) {
    m_temp.WriteFile("Quillotone.toml", toml);
    auto config = Config::Create();
    EXPECT_TRUE(Start(*config)) << toml;
    EXPECT_EQ(config->GetInt("Display.StaveFactor", 0), 4) << toml;
  }
}

TEST_F(InfoMigrationTest, NothingHappensWithoutAnOlderFile) {
  auto config = Config::Create();
  config->SetInt("Kept.Value", 1);
  EXPECT_FALSE(config->MigrateFromInfoFile(InfoFile(), TomlFile()));
  EXPECT_EQ(config->GetInt("Kept.Value", 0), 1);
  EXPECT_FALSE(fs::exists(TomlFile()));
}

TEST_F(InfoMigrationTest, AnOlderFileWithoutEntriesNeitherReportsSuccessNorWipesTheSettings) {
  for (const char* older : {"", "; only a comment\n"}) {
    m_temp.WriteFile("Quillotone.config", older);
    m_temp.WriteFile("Quillotone.toml", "[Display]\nStaveFactor = 3\n");
    auto config = Config::Create();
    config->SetInt("Display.StaveFactor", 3);
    EXPECT_FALSE(Start(*config)) << older;
    EXPECT_EQ(config->GetInt("Display.StaveFactor", 0), 3) << older;
    EXPECT_EQ(TempFolder::ReadFile(TomlFile()), "[Display]\nStaveFactor = 3\n") << older;
    EXPECT_EQ(TempFolder::ReadFile(InfoFile()), older);
  }
}

// Settings staged by a reset, an import or a restore replace the TOML file at
// the next start, before the migration is asked; whether the older file was
// migrated before or never, it must not overwrite them.
TEST_F(InfoMigrationTest, StagedSettingsAreNeverOverwrittenByAMigrationOfTheOlderFile) {
  struct Staging {
    const char* name;
    std::function<qv::Result<void, std::string>(const fs::path& pending)> stage;
  };
  const std::vector<Staging> stagings = {
      {"reset", [](const fs::path& pending) { return staging::WriteVersion(pending); }},
      {"import",
       [this](const fs::path& pending) {
         const fs::path previous = staging::PreviousVersionFile(m_temp / "v5" / "Quillotone.toml");
         fs::create_directories(previous.parent_path());
         m_temp.WriteFile("QuillotoneSolivane4.0/Quillotone.toml", "[Display]\nStaveFactor = 40\n");
         return staging::PrepareImport(previous, pending);
       }},
      {"restore",
       [this](const fs::path& pending) {
         return staging::PrepareImport(m_temp.WriteFile("exported.toml", "[Display]\nStaveFactor = 41\n"), pending);
       }},
  };
  for (const bool migratedBefore : {true, false}) {
    for (const Staging& staged : stagings) {
      SCOPED_TRACE(fmt::format("{}, older file migrated before: {}", staged.name, migratedBefore));
      fs::remove(TomlFile());
      m_temp.WriteFile("Quillotone.config", kOlderFile);
      if (migratedBefore) {
        ASSERT_TRUE(Start(*Config::Create()));
      }
      const fs::path pending = staging::PendingPath(TomlFile());
      const auto stagedResult = staged.stage(pending);
      ASSERT_TRUE(stagedResult.has_value()) << stagedResult.error();
      ASSERT_TRUE(staging::ApplyStaged(pending, TomlFile()).has_value());
      const std::string stagedBytes = TempFolder::ReadFile(TomlFile());

      auto config = Config::Create();
      EXPECT_FALSE(Start(*config));
      EXPECT_EQ(TempFolder::ReadFile(TomlFile()), stagedBytes);
      EXPECT_EQ(Loaded(TomlFile(), "Configure.VersionNumberOfLastRun"), "5.0.1.0");
    }
  }
}

TEST_F(InfoMigrationTest, AMissingTomlFileCountsAsEmptySoTheFirstStartMigrates) {
  m_temp.WriteFile("Quillotone.config", "Play\n{\n    Device 2\n}\n");
  auto config = Config::Create();
  ASSERT_TRUE(Start(*config));
  EXPECT_EQ(config->GetUInt("Play.Device", 0), 2U);
  EXPECT_EQ(Loaded(TomlFile(), "Configure.VersionNumberOfLastRun"), "<absent>");
  EXPECT_NE(TempFolder::ReadFile(TomlFile()).find("migration_done = true"), std::string::npos);
}

TEST_F(InfoMigrationTest, UnreadableFilesAreThrownToTheCaller) {
  m_temp.WriteFile("Quillotone.config", "Display\n{\n    a 1\n");
  auto config = Config::Create();
  config->SetInt("Kept.Value", 1);
  EXPECT_THROW(config->MigrateFromInfoFile(InfoFile(), TomlFile()), pt::info_parser::info_parser_error);

  m_temp.WriteFile("Quillotone.config", kOlderFile);
  m_temp.WriteFile("Quillotone.toml", "a = [");
  EXPECT_THROW(config->MigrateFromInfoFile(InfoFile(), TomlFile()), toml::parse_error);
  EXPECT_EQ(config->GetInt("Kept.Value", 0), 1);
  EXPECT_EQ(TempFolder::ReadFile(InfoFile()), kOlderFile);

  // Once the TOML file is marked, the older file is not even read.
  m_temp.WriteFile("Quillotone.config", "Display\n{\n    a 1\n");
  m_temp.WriteFile("Quillotone.toml", "migration_done = false\n");
  EXPECT_FALSE(config->MigrateFromInfoFile(InfoFile(), TomlFile()));
}

TEST_F(InfoMigrationTest, AnOlderFileNestedTooDeepOrIncludingWithoutEndIsRefusedBeforeItIsRead) {
  std::string deep = "a\n";
  for (int i = 0; i < 5000; ++i) {
    deep += "{ b\n";
  }
  const auto escaped = [](const fs::path& path) {
    std::string text;
    for (const char c : qv::os::PathToNarrow(path)) {
      text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return text;
  };
  // The INFO reader takes a quote inside a word as part of the word, and
  // white space (form feeds too) before and after the "#".
  std::string quoteInWord;
  for (int i = 0; i < 5000; ++i) {
    quoteInWord += "k a\"b {\n";
  }
  quoteInWord += std::string(5000, '}');
  const auto self = escaped(InfoFile());
  const auto twice = [&](const std::string& directive) {
    return directive + " \"" + self + "\"\n" + directive + " \"" + self + "\"\n";
  };
  const std::string cases[] = {deep,          quoteInWord,         twice("#include"), twice("# include"),
                               twice("#\tinclude"), twice("\f #include"), "#include \"/dev/zero\"\n"};
  for (const std::string& text : cases) {
    m_temp.WriteFile("Quillotone.config", text);
    auto config = Config::Create();
    config->SetInt("Kept.Value", 1);
    EXPECT_THROW(config->MigrateFromInfoFile(InfoFile(), TomlFile()), pt::info_parser::info_parser_error)
        << text.substr(0, 30);
    EXPECT_EQ(config->GetInt("Kept.Value", 0), 1);
  }
  // An include of a plain file at a sane depth is followed.
  m_temp.WriteFile("part.config", "Display\n{\n    Zoom 2\n}\n");
  m_temp.WriteFile("Quillotone.config", "#include \"" + escaped(m_temp / "part.config") + "\"\n");
  auto config = Config::Create();
  ASSERT_TRUE(config->MigrateFromInfoFile(InfoFile(), TomlFile()));
  EXPECT_EQ(config->GetInt("Display.Zoom", 0), 2);
}

// The older reader takes braces up to its limit, but the converted sections
// nest a level deeper: at the limit the migration must refuse, not write
// settings that the next start cannot read.
TEST_F(InfoMigrationTest, AnOlderFileNestedNearTheLimitMigratesIntoSettingsThatReadBackOrIsRefused) {
  for (const int depth : {qv::kMaxSettingsDepth - 4, qv::kMaxSettingsDepth - 1, qv::kMaxSettingsDepth}) {
    SCOPED_TRACE(depth);
    std::string text = "a\n";
    for (int i = 0; i < depth; ++i) {
      text += "{ b\n";
    }
    text += std::string(static_cast<std::size_t>(depth), '}');
    m_temp.WriteFile("Quillotone.config", text);
    fs::remove(TomlFile());
    auto config = Config::Create();
    config->SetInt("Kept.Value", 1);
    if (depth == qv::kMaxSettingsDepth) {
      EXPECT_THROW(config->MigrateFromInfoFile(InfoFile(), TomlFile()), pt::info_parser::info_parser_error);
      EXPECT_EQ(config->GetInt("Kept.Value", 0), 1);
      EXPECT_EQ(TempFolder::ReadFile(InfoFile()), text);
    } else {
      ASSERT_TRUE(Start(*config));
      auto again = Config::Create();
      std::istringstream saved(TempFolder::ReadFile(TomlFile()));
      const auto loaded = again->Load(saved);
      EXPECT_TRUE(loaded.has_value()) << loaded.error();
    }
  }
}

TEST_F(InfoMigrationTest, TextInTheAnsiCodePageBecomesUtf8AndUtf8StaysAsItIs) {
  m_temp.WriteFile("Quillotone.config",
                   "Directories\n{\n    LoadData \"C:\\\\Users\\\\Jos\xE9\\\\Scores\"\n    Other \"Jos\xC3\xA9\"\n}\n");
  auto config = Config::Create();
  ASSERT_TRUE(config->MigrateFromInfoFile(InfoFile(), TomlFile()));
  EXPECT_EQ(config->GetString("Directories.LoadData", ""), "C:\\Users\\Jos\xC3\xA9\\Scores");
  EXPECT_EQ(config->GetString("Directories.Other", ""), "Jos\xC3\xA9");
}

TEST_F(InfoMigrationTest, AFailedRewriteOfTheOlderFileLeavesItWholeAndTheStoreMigrated) {
#ifdef _WIN32
  // Another program holds the older file open for reading: it can be read,
  // but not replaced.
  const fs::path older = m_temp.WriteFile("Quillotone.config", kOlderFile);
  const HANDLE holder = ::CreateFileW(older.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
#else
  // A name of 247 characters can be read, but no temporary file beside it
  // can be made: its name would pass the 255 characters a name may have.
  const fs::path older = m_temp.WriteFile(std::string(240, 'q') + ".config", kOlderFile);
#endif
  auto config = Config::Create();
  EXPECT_THROW(config->MigrateFromInfoFile(older, TomlFile()), std::runtime_error);
#ifdef _WIN32
  ::CloseHandle(holder);
#endif
  EXPECT_EQ(TempFolder::ReadFile(older), kOlderFile);
  EXPECT_EQ(config->GetInt("Display.StaveFactor", 0), 4);
  EXPECT_TRUE(config->GetBool("migration_done", false));
}

}  // namespace
