/*
 * Prepares, applies and sets aside settings files as plain file operations, with no state kept
 * between calls. Content reaches a target by two routes: CopyReplacing moves bytes unchanged, for
 * applying and exporting, while WriteTable formats a TOML table, for defaults and imports. Both
 * create the target's folder first and finish with SafeFileWriter's Commit, whose text is wrapped
 * in a message naming the paths. An import is parsed and cleaned wholly in memory, so a source
 * that cannot be read leaves the target untouched.
 */
#include "qvcleancore/settings/settingsstaging.h"

#include <exception>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "common/file_text.h"
#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/safefilewriter.h"
#include "qvcleancore/settings/infomigration.h"
#include "qvcleancore/settings/nesting_depth.h"
#include "qvcleancore/values/version.h"

namespace qv::SettingsStaging {

namespace {

constexpr const char* kPreviousVersionFolder = "QuillotoneSolivane4.0";

std::string Narrow(const std::filesystem::path& path) { return os::PathToNarrow(path); }

// A bare file name has an empty parent path, which create_directories would report as an error, so
// it counts as success. A folder that already exists is no error either.
Result<void, std::string> CreateParentFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  if (folder.empty()) {
    return {};
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return MakeUnexpected(fmt::format("could not create {}: {}", Narrow(folder), os::SystemErrorMessage(error)));
  }
  return {};
}

// Appends to the name itself, with no separator and the extension kept: "settings.toml" with
// ".bad" gives "settings.toml.bad".
std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix) {
  std::filesystem::path result = path;
  result += suffix;
  return result;
}

// symlink_status does not follow links, so a link to a folder is removed as a link while a real
// folder stays. Errors are dropped because the caller's next step reports its own.
void RemoveQuietly(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
    std::filesystem::remove(path, error);
  }
}

}  // namespace

std::string VersionStamp() { return Version::Running().ToString(); }

std::filesystem::path PendingPath(const std::filesystem::path& settingsFile) {
  return settingsFile.parent_path() / WithSuffix(settingsFile.filename(), ".pending");
}

// Two steps up, then down: "base/new/a.toml" gives "base/QuillotoneSolivane4.0/a.toml".
std::filesystem::path PreviousVersionFile(const std::filesystem::path& settingsFile) {
  return settingsFile.parent_path().parent_path() / kPreviousVersionFolder / settingsFile.filename();
}

// On failure file_size returns the largest uintmax_t, which is above zero, so the error must be
// tested as well as the size.
bool FileExists(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size > 0;
}

Result<void, std::string> CopyReplacing(const std::filesystem::path& source, const std::filesystem::path& target) {
  if (auto created = CreateParentFolder(target); !created) {
    return created;
  }
  // The copy goes through the safe file writer: a copy cut short (a full
  // disk) must not leave a broken settings file, nor take a file of the
  // user's for its temporary one.
  std::string bytes;
  // The source is read to its end before the writer touches the target, so an unreadable source
  // changes nothing there.
  try {
    bytes = ReadFileToString(source);
  } catch (const std::exception& error) {
    return MakeUnexpected(fmt::format("could not copy {} to {}: {}", Narrow(source), Narrow(target), error.what()));
  }
  SafeFileWriter writer(target);
  // When the stream did not open the write is skipped, and Commit still runs to supply the error
  // text.
  if (writer.stream.is_open()) {
    writer.stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (auto done = writer.Commit(); !done) {
    return MakeUnexpected(fmt::format("could not copy {} to {}: {}", Narrow(source), Narrow(target), done.error()));
  }
  return {};
}

Result<void, std::string> ApplyStaged(const std::filesystem::path& pendingFile,
                                      const std::filesystem::path& settingsFile) {
  if (!FileExists(pendingFile)) {
    return MakeUnexpected(fmt::format("no staged settings at {}", Narrow(pendingFile)));
  }
  // Copy first, delete second: if the copy fails, the pending file is still there for another
  // attempt.
  if (auto copied = CopyReplacing(pendingFile, settingsFile); !copied) {
    return copied;
  }
  std::error_code error;
  std::filesystem::remove(pendingFile, error);
  if (error) {
    return MakeUnexpected(fmt::format("settings were applied but {} could not be removed: {}", Narrow(pendingFile),
                                      os::SystemErrorMessage(error)));
  }
  return {};
}

Result<std::filesystem::path, std::string> MarkBad(const std::filesystem::path& settingsFile) {
  const std::filesystem::path quarantine = WithSuffix(settingsFile, ".bad");
  RemoveQuietly(quarantine);
  // An error_code tests true on failure, so the branch is the failed move.
  if (const std::error_code error = os::MoveFileReplacing(settingsFile, quarantine)) {
    return MakeUnexpected(fmt::format("{} could not be moved to {}: {}", Narrow(settingsFile), Narrow(quarantine),
                                      os::SystemErrorMessage(error)));
  }
  return quarantine;
}

Result<void, std::string> ExportSettings(const std::filesystem::path& source, const std::filesystem::path& target) {
  // The comparison is by spelling: "a/./s.toml" and "a/s.toml" differ and go on to be copied.
  if (source == target) {
    return {};
  }
  if (!FileExists(source)) {
    return MakeUnexpected(fmt::format("no settings file at {}", Narrow(source)));
  }
  return CopyReplacing(source, target);
}

Result<void, std::string> WriteVersion(const std::filesystem::path& target) {
  toml::table document;
  document.insert_or_assign("Configure", toml::table{{"VersionNumberOfLastRun", VersionStamp()}});
  document.insert_or_assign(kMigrationDoneKey, true);
  return WriteTable(document, target);
}

Result<void, std::string> PrepareImport(const std::filesystem::path& source, const std::filesystem::path& target) {
  if (!FileExists(source)) {
    return MakeUnexpected(fmt::format("no settings found at {}", Narrow(source)));
  }
  return CopyCleaned(source, target);
}

Result<void, std::string> CopyCleaned(const std::filesystem::path& source, const std::filesystem::path& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in.is_open()) {
    return MakeUnexpected(fmt::format("could not open settings in {}", Narrow(source)));
  }
  toml::table document;
  // The nesting check and the parser both report by throwing; the catch turns either into the
  // returned message.
  try {
    document = ParseTomlWithinDepth(ReadStreamToString(in), Narrow(source));
  } catch (const std::exception& error) {
    return MakeUnexpected(fmt::format("could not read settings in {}: {}", Narrow(source), error.what()));
  }

  std::vector<std::string> dropped;
  // Dropping these keys here gives the warning that names them as imported; WriteTable then finds
  // none of them left to report.
  RemoveUnwritableKeys(document, dropped);
  for (const std::string& key : dropped) {
    QV_LOG_WARN("imported setting {} cannot be stored in the settings file and is left out", key);
  }

  // Install paths, the prototype and the log file stay those of the running
  // installation.
  if (toml::table* directories = document["Directories"].as_table()) {
    directories->erase("ConfigFiles");
    directories->erase("SupportFiles");
  }
  if (toml::table* files = document["Files"].as_table()) {
    files->erase("Prototype");
  }
  if (toml::table* logging = document["Logging"].as_table()) {
    logging->erase("FileName");
  }
  // An absent Configure, or one holding say a number, is replaced by an empty table, so that
  // as_table below cannot give null.
  if (!document["Configure"].is_table()) {
    document.insert_or_assign("Configure", toml::table{});
  }
  document["Configure"].as_table()->insert_or_assign("VersionNumberOfLastRun", VersionStamp());
  document.erase("Settings");
  // Overwrites whatever the source held under this key, even false.
  document.insert_or_assign(kMigrationDoneKey, true);
  return WriteTable(document, target);
}

Result<void, std::string> WriteTable(const toml::table& table, const std::filesystem::path& target) {
  // The folder has to exist before the writer opens, since its temporary file stands beside the
  // target.
  if (auto created = CreateParentFolder(target); !created) {
    return created;
  }
  SafeFileWriter writer(target);
  if (!writer.stream.is_open()) {
    return MakeUnexpected(fmt::format("could not write {}", Narrow(target)));
  }
  // The call runs once, before the first pass of the loop: the whole document is already in the
  // stream when the left-out keys are logged.
  for (const std::string& key : WriteTomlDocument(writer.stream, table)) {
    QV_LOG_WARN("setting {} cannot be stored in the settings file and is left out", key);
  }
  // The writer's own text says whether the new settings are lost or kept in
  // its temporary file, and where.
  if (auto done = writer.Commit(); !done) {
    return MakeUnexpected(fmt::format("could not finish writing {}: {}", Narrow(target), done.error()));
  }
  return {};
}

}  // namespace qv::SettingsStaging
