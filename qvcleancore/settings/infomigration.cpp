#include "qvcleancore/settings/infomigration.h"

#include <cstdint>
#include <ctime>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <boost/property_tree/info_parser.hpp>

#include "common/file_text.h"
#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/settings/nesting_depth.h"
#include "qvcleancore/safefilewriter.h"

namespace qv {

namespace {

constexpr std::string_view kNotePlayerKey = "Note Player";
constexpr std::string_view kRecentKey = "Recent";
// Longer leaf texts stay strings without being tried as numbers.
constexpr std::size_t kLongestNumberText = 20;

// The text read whole by one stream extraction of T: leading white space is
// skipped, nothing may follow.
template <typename T>
std::optional<T> ReadWhole(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  if (in.fail() || in.peek() != std::istringstream::traits_type::eof()) {
    return std::nullopt;
  }
  return value;
}

std::unique_ptr<toml::node> ConvertLeaf(const std::string& text) {
  if (text.size() > kLongestNumberText) {
    return std::make_unique<toml::value<std::string>>(os::LegacyTextToUtf8(text));
  }
  if (const auto integer = ReadWhole<std::int32_t>(text)) {
    return std::make_unique<toml::value<std::int64_t>>(*integer);
  }
  if (const auto floating = ReadWhole<double>(text)) {
    return std::make_unique<toml::value<double>>(*floating);
  }
  if (text == "true" || text == "false") {
    return std::make_unique<toml::value<bool>>(text == "true");
  }
  return std::make_unique<toml::value<std::string>>(os::LegacyTextToUtf8(text));
}

// Sets the value of the first top-level entry with the key, or appends a new
// last entry.
void SetFirstOrAppend(boost::property_tree::ptree& tree, const std::string& key, const std::string& value) {
  for (auto& [childKey, child] : tree) {
    if (childKey == key) {
      child.put_value(value);
      return;
    }
  }
  tree.push_back({key, boost::property_tree::ptree(value)});
}

bool MissingFile(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
         error == std::errc::invalid_argument;
}

// The TOML file's top level; empty when the file does not exist.
toml::table ReadTomlFile(const std::filesystem::path& tomlFile) {
  std::error_code error;
  const bool exists = std::filesystem::exists(tomlFile, error);
  if (!exists && (!error || MissingFile(error))) {
    return {};
  }
  std::string text;
  try {
    text = ReadFileToString(tomlFile);
  } catch (const std::exception& error) {
    throw toml::parse_error(error.what(), toml::source_region{});
  }
  return ParseTomlWithinDepth(text, os::PathToNarrow(tomlFile));
}

// The older file's text as UTF-8: it was written in the ANSI code page.
std::string LegacyKey(const std::string& key) { return os::LegacyTextToUtf8(key); }

boost::property_tree::ptree ReadInfoFile(const std::filesystem::path& infoFile) {
  std::string text;
  try {
    text = ReadFileToString(infoFile);
  } catch (const std::exception& error) {
    throw boost::property_tree::info_parser::info_parser_error(error.what(), os::PathToNarrow(infoFile), 0);
  }
  // The reader keeps a stack of its own, but the copy into TOML, the writer
  // and the tree's own destructor recurse once per level.
  if (auto tooDeep = InfoNestingError(text)) {
    throw boost::property_tree::info_parser::info_parser_error(*tooDeep, os::PathToNarrow(infoFile), 0);
  }
  std::istringstream in(text);
  boost::property_tree::ptree tree;
  boost::property_tree::read_info(in, tree);
  return tree;
}

}  // namespace

std::unique_ptr<toml::node> ConvertInfoTree(const boost::property_tree::ptree& node) {
  if (node.empty()) {
    return ConvertLeaf(node.data());
  }
  auto table = std::make_unique<toml::table>();
  for (const auto& [key, child] : node) {
    const std::string name = LegacyKey(key);
    if (key == kNotePlayerKey || table->contains(name)) {
      continue;
    }
    table->insert(name, std::move(*ConvertInfoTree(child)));
  }
  return table;
}

void MakeTablesInline(toml::node& node) {
  toml::table* table = node.as_table();
  if (table == nullptr) {
    return;
  }
  table->is_inline(true);
  for (auto&& [key, child] : *table) {
    MakeTablesInline(child);
  }
}

std::optional<InfoMigration> PrepareInfoMigration(const std::filesystem::path& infoFile,
                                                  const std::filesystem::path& tomlFile, const std::string& dateText) {
  std::error_code error;
  const bool infoExists = std::filesystem::exists(infoFile, error);
  if (error && !MissingFile(error)) {
    throw std::filesystem::filesystem_error("exists", infoFile, error);
  }
  if (!infoExists) {
    return std::nullopt;
  }

  // The TOML file's marker decides before the older file is read: whatever
  // wrote it (a migration, or a reset, an import or a restore staged since)
  // holds settings that a conversion of the older file must not replace, and
  // an older file that no longer parses is of no interest then.
  const toml::table current = ReadTomlFile(tomlFile);
  if (const toml::node* done = current.get(kMigrationDoneKey); done != nullptr && done->is_boolean()) {
    return std::nullopt;
  }

  InfoMigration migration;
  migration.olderTree = ReadInfoFile(infoFile);
  std::unique_ptr<toml::node> converted = ConvertInfoTree(migration.olderTree);
  // An older file without entries converts to a plain value: there are no
  // settings to carry over, and replacing the current ones by an empty
  // document would lose them.
  toml::table* document = converted->as_table();
  if (document == nullptr) {
    return std::nullopt;
  }

  for (auto&& [sectionKey, section] : *document) {
    toml::table* sectionTable = section.as_table();
    if (sectionTable == nullptr) {
      continue;
    }
    for (auto&& [key, entry] : *sectionTable) {
      if (key.str() != kRecentKey && entry.is_table()) {
        MakeTablesInline(entry);
      }
    }
  }
  std::vector<std::string> dropped;
  RemoveUnwritableKeys(*document, dropped);
  for (const std::string& key : dropped) {
    QV_LOG_WARN("older setting {} cannot be stored in the settings file and is not carried over", key);
  }
  document->insert_or_assign(kMigrationDoneKey, true);
  document->insert_or_assign(kMigrationDateKey, dateText);
  document->insert_or_assign(kMigrationInfoKey, kMigrationTomlInfo);
  // The sections become tables a level deeper than the older file's braces:
  // an older file at the reader's limit would convert into settings that
  // the store refuses at the next start, after the older file was marked.
  std::ostringstream written;
  (void)WriteTomlDocument(written, *document);
  if (auto tooDeep = TomlNestingError(written.str())) {
    throw boost::property_tree::info_parser::info_parser_error(*tooDeep, os::PathToNarrow(infoFile), 0);
  }
  migration.document = std::move(*document);

  SetFirstOrAppend(migration.olderTree, kMigrationDoneKey, "true");
  SetFirstOrAppend(migration.olderTree, kMigrationDateKey, dateText);
  SetFirstOrAppend(migration.olderTree, kMigrationWarningKey, kMigrationInfoFileWarning);
  SetFirstOrAppend(migration.olderTree, kMigrationInfoKey, kMigrationInfoFileInfo);
  return migration;
}

void WriteInfoFile(const boost::property_tree::ptree& tree, const std::filesystem::path& infoFile) {
  std::ostringstream text;
  boost::property_tree::write_info(text, tree, boost::property_tree::info_writer_make_settings(' ', 4));
  SafeFileWriter writer(infoFile);
  if (writer.stream.is_open()) {
    const std::string bytes = text.str();
    writer.stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (auto done = writer.Commit(); !done) {
    throw std::runtime_error(done.error());
  }
}

std::string MigrationDateNow() { return fmt::format("{:%Y-%m-%d %H:%M:%S}", fmt::localtime(std::time(nullptr))); }

}  // namespace qv
