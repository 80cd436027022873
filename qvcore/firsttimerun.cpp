/*
 * Copies shipped files into the user's folders through the std::error_code forms of the file
 * system calls, so that a failed step becomes a log line and the start goes on. Both
 * CopyNewInstalledFiles overloads end in CopyNewFiles, once for each pair of folders. The
 * destinations are read from the folder manager at the moment of the call, so
 * FolderManager::CreateFolders has to run first: before it the getters give empty paths.
 */
#include "qvcore/firsttimerun.h"

#include <system_error>

#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcore/folder_manager.h"
#include "qvcore/settings_path_text.h"

namespace qv {

namespace fs = std::filesystem;

void CopyNewFiles(const fs::path& source, const fs::path& destination) {
  std::error_code error;
  if (!fs::is_directory(source, error) || error) {
    return;
  }
  fs::create_directories(destination, error);
  if (error) {
    QV_LOG_WARN("could not create {}: {}", PathToSettingText(destination), os::SystemErrorMessage(error));
    return;
  }
  fs::directory_iterator entry(source, error);
  // A failed increment sets error and ends the loop; files copied by then stay, and the check
  // below the loop reports it.
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const fs::path target = destination / entry->path().filename();
    std::error_code copyError;
    // Whatever the user has under that name stays untouched. It is looked for
    // first because MinGW's copy_file takes two files without inode numbers
    // for the same file and reports an error even in skip_existing mode.
    if (fs::exists(fs::symlink_status(target, copyError))) {
      // symlink_status does not follow links, so even a dangling link counts as the user's own.
      continue;
    }
    // Looking up a missing name may leave an error here, which is no failure of the copy.
    copyError.clear();
    fs::copy_file(entry->path(), target, fs::copy_options::skip_existing, copyError);
    if (copyError) {
      QV_LOG_WARN("could not copy {} to {}: {}", PathToSettingText(entry->path()), PathToSettingText(target),
                  os::SystemErrorMessage(copyError));
    }
  }
  if (error) {
    QV_LOG_WARN("could not list {}: {}", PathToSettingText(source), os::SystemErrorMessage(error));
  }
}

FirstTimeRun::FirstTimeRun(fs::path installFolder, const io::FolderManager& folderManager)
    : m_installFolder(std::move(installFolder)), m_folderManager(folderManager) {}

void FirstTimeRun::CopyNewInstalledFiles(ControlFlags& flags, const DeviceSelector& selectDevices) {
  if (selectDevices) {
    ControlFlags::ApplyDefaultMidiDevices(flags, selectDevices());
  }
  CopyNewInstalledFiles();
}

void FirstTimeRun::CopyNewInstalledFiles() {
  CopyNewFiles(m_installFolder / os::NarrowToPath("music"), m_folderManager.GetExamplesFolder());
  CopyNewFiles(m_installFolder / os::NarrowToPath("templates"), m_folderManager.GetTemplateFolder());
}

}  // namespace qv
