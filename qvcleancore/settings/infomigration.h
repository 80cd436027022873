#pragma once

// The one-time conversion of the older settings file (Boost.PropertyTree's
// INFO format) into the TOML settings document. Config::MigrateFromInfoFile
// drives it: PrepareInfoMigration decides and converts, the store takes the
// document, then WriteInfoFile puts the marked older tree back.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <toml++/toml.h>
#include <boost/property_tree/ptree.hpp>

namespace qv {

// The texts of the migration markers.
inline constexpr const char* kMigrationDoneKey = "migration_done";
inline constexpr const char* kMigrationDateKey = "migration_date";
inline constexpr const char* kMigrationInfoKey = "migration_info";
inline constexpr const char* kMigrationWarningKey = "migration_warning";
inline constexpr const char* kMigrationTomlInfo =
    "If you want to migrate again, delete this toml file while the app is not running.";
inline constexpr const char* kMigrationInfoFileInfo =
    "If you want to migrate again, delete the toml file while the app is not running.";
inline constexpr const char* kMigrationInfoFileWarning =
    "This file will be ignored. Please do not edit it. Configuration is now in the toml file.";

// One INFO node as a TOML node. A node with children becomes an ordinary
// table of its converted children in file order (its own value is ignored);
// children named "Note Player" are left out at every depth, and of repeated
// keys the first wins. A leaf's text becomes: a string when it is longer than
// 20 characters; else an integer when a stream reads it whole as a 32-bit int
// (leading white space and a sign allowed, overflow refused); else a float
// when a stream reads it whole as a double; else a boolean for exactly "true"
// or "false"; else the string itself ("42 ", "0x10", "True", "").
std::unique_ptr<toml::node> ConvertInfoTree(const boost::property_tree::ptree& node);

// Marks a table and every table nested in it, at any depth, to be written
// inline; anything else is left alone.
void MakeTablesInline(toml::node& node);

// A migration that is to take place: the converted document, markers
// included, and the older tree with its markers.
struct InfoMigration {
  toml::table document;
  boost::property_tree::ptree olderTree;
};

// Reads both files and converts the older one. Empty (nothing to do) when the
// older file does not exist, when the TOML file holds a boolean
// migration_done at its top level (written by an earlier migration or by a
// staged reset, import or restore, whose settings must not be overwritten),
// or when the older file holds no entry at all. A missing TOML file counts as
// an empty document. Sections stay ordinary tables, and so do their "Recent"
// entries; every other table inside a section is made inline. dateText is the
// local time "%Y-%m-%d %H:%M:%S" written into both sets of markers.
// Throws std::filesystem::filesystem_error ("exists") when the older file's
// existence cannot be asked, the INFO reader's info_parser_error for an
// unreadable or malformed older file or one whose converted settings would
// nest deeper than the store reads, and toml::parse_error for a TOML file
// that cannot be read or parsed.
std::optional<InfoMigration> PrepareInfoMigration(const std::filesystem::path& infoFile,
                                                  const std::filesystem::path& tomlFile, const std::string& dateText);

// Writes the tree as INFO text, four spaces per level, through the safe file
// writer, so a failure leaves the old file whole. Throws std::runtime_error
// with the writer's message on failure.
void WriteInfoFile(const boost::property_tree::ptree& tree, const std::filesystem::path& infoFile);

// The current local time as "%Y-%m-%d %H:%M:%S".
std::string MigrationDateNow();

}  // namespace qv
