#pragma once

// Writing the whole settings store to the settings file.

#include <filesystem>
#include <string>

#include "common/result.h"
#include "qvcleancore/settings/iconfig.h"

namespace qv {

// Writes the store as TOML over the settings file through a temporary file
// beside it, so a write that fails (a full or read-only disk) leaves the old
// file whole instead of a truncated one. The folder must exist. Errors are
// SafeFileWriter::Commit's texts; the settings file is then unchanged.
Result<void, std::string> SaveSettingsFile(const IConfig& config, const std::filesystem::path& settingsFile);

}  // namespace qv
