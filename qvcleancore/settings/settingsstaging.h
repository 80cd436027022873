#pragma once

// Staging and quarantine of settings files. The running program writes its
// live settings back at shut-down, so settings that are to replace them (the
// previous version's, a restored file, the defaults) are staged in a pending
// file beside the settings file and applied at the next start, before the
// settings file is read. A settings file that does not parse is moved aside
// as ".bad".
//
// Every operation returns its failure as a message text (paths as narrow
// text in the file system's code page, system errors as the system's text),
// logs nothing, shows nothing and throws nothing for file-system failures.
// Settings files are replaced through a temporary file beside them, so a
// failed write or copy leaves the old file whole.
//
// Every document these operations stage carries the top-level boolean
// migration_done = true: the settings of a reset, an import or a restore must
// not be replaced by a conversion of the older INFO settings file at the next
// start.

#include <filesystem>
#include <string>

#include <toml++/toml.h>

#include "common/result.h"

namespace qv::SettingsStaging {

// The program's version as stored in Configure.VersionNumberOfLastRun:
// "5.0.1.0".
std::string VersionStamp();

// The settings file's name followed by ".pending", in its folder.
std::filesystem::path PendingPath(const std::filesystem::path& settingsFile);

// The same file name in the folder "QuillotoneSolivane4.0" beside the
// settings file's folder.
std::filesystem::path PreviousVersionFile(const std::filesystem::path& settingsFile);

// True for an existing file (links followed) holding at least one byte;
// false for a missing path, an empty file, a folder or any error.
bool FileExists(const std::filesystem::path& path);

// Copies source over target (replaced whole, never left half-written),
// creating the target's folders first. Errors: "could not create {folder}:
// {system text}", "could not copy {source} to {target}: {system text}".
Result<void, std::string> CopyReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies a pending file that FileExists over the settings file, then deletes
// it (one already gone counts as deleted). Errors: "no staged settings at
// {pending}" (an empty pending file is left where it is); CopyReplacing's;
// "settings were applied but {pending} could not be removed: {system text}",
// when the settings file has been replaced all the same.
Result<void, std::string> ApplyStaged(const std::filesystem::path& pendingFile,
                                      const std::filesystem::path& settingsFile);

// Moves the settings file to its whole path followed by ".bad", replacing an
// earlier quarantined file, and returns that path. Error: "{settings} could
// not be moved to {quarantine}: {system text}" (the settings file stays; an
// earlier quarantined file may be gone).
Result<std::filesystem::path, std::string> MarkBad(const std::filesystem::path& settingsFile);

// Copies the settings file to a file the user chose. Source and target equal
// as paths (element by element, not resolved): success, nothing copied.
// Errors: "no settings file at {source}" when FileExists is false for it;
// CopyReplacing's.
Result<void, std::string> ExportSettings(const std::filesystem::path& source, const std::filesystem::path& target);

// Writes the defaults: a document holding only Configure.VersionNumberOfLastRun
// = VersionStamp() and the migration marker. Errors: WriteTable's.
Result<void, std::string> WriteVersion(const std::filesystem::path& target);

// CopyCleaned when FileExists holds for the source; otherwise the error
// "no settings found at {source}".
Result<void, std::string> PrepareImport(const std::filesystem::path& source, const std::filesystem::path& target);

// Reads the source as TOML and writes it to the target without the running
// installation's paths (Directories.ConfigFiles, Directories.SupportFiles,
// Files.Prototype, Logging.FileName) and without the top-level entry
// Settings; Configure becomes a table if it is not one, with
// VersionNumberOfLastRun = VersionStamp(); the migration marker is set.
// Errors: "could not open settings in {source}", "could not read settings in
// {source}: {parser's text}", WriteTable's.
Result<void, std::string> CopyCleaned(const std::filesystem::path& source, const std::filesystem::path& target);

// Writes the table as TOML (toml++'s default formatter, lines ending in a
// single line feed) over the target, creating its folders first. Errors:
// "could not create {folder}: {system text}", "could not write {target}" (the
// temporary file cannot be created), "could not finish writing {target}:
// {the safe file writer's text}" (the target is then unchanged; the text says
// whether the new settings were kept in the temporary file, and where).
Result<void, std::string> WriteTable(const toml::table& table, const std::filesystem::path& target);

}  // namespace qv::SettingsStaging
