/*
 * Streams the settings store into a SafeFileWriter, whose Commit gives the result even when the
 * stream never opened.
 */
#include "qvcleancore/settings/settingsfile.h"

#include "qvcleancore/safefilewriter.h"

namespace qv {

Result<void, std::string> SaveSettingsFile(const IConfig& config, const std::filesystem::path& settingsFile) {
  SafeFileWriter writer(settingsFile);
  if (writer.stream.is_open()) {
    config.Save(writer.stream);
  }
  return writer.Commit();
}

}  // namespace qv
