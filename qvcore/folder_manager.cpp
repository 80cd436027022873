/*
 * Finds the program's paths in two stages. LocateConfigFile works from the path provider alone,
 * since no setting can be read yet; CreateFolders then takes the loaded settings and fills the
 * members that the getters return. Later steps lean on earlier ones: the prototype search reads
 * the template folders set before it. An unusable folder setting falls through to the next
 * candidate, while a per-user data folder that cannot be created throws. Messages and choices go
 * through the dialog service; without one, messages are dropped and choices come back as no value.
 */
#include "qvcore/folder_manager.h"

#include <array>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcore/settings_path_text.h"
#include "qvcore/util/file_utils.h"

namespace qv::io {

namespace folder_files {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) { return FolderManager::PathExists(path); }

// A folder named by a setting that can serve as the installation: it exists
// and holds at least one entry. One that is a file, or cannot be read, is
// reported and skipped, so a bad setting never stops the start.
bool IsUsableFolderSetting(const std::string& key, const fs::path& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  // Tested before error because status() also sets the error code for a missing path: the other
  // order would log a warning for a folder that is simply absent.
  if (status.type() == fs::file_type::not_found) {
    return false;
  }
  if (error || !fs::is_directory(status)) {
    QV_LOG_WARN("setting {} names {}, which is not a folder; it is ignored", key, PathToSettingText(folder));
    return false;
  }
  const fs::directory_iterator entries(folder, error);
  if (error) {
    QV_LOG_WARN("setting {} names {}, which cannot be listed ({}); it is ignored", key, PathToSettingText(folder),
                os::SystemErrorMessage(error));
    return false;
  }
  // A fresh iterator equals the end iterator when the folder has no entries, so an empty folder is
  // turned down here without a warning.
  return entries != fs::directory_iterator();
}

}  // namespace folder_files

namespace {
constexpr const char* kSettingsFileName = "Quillotone.toml";
constexpr const char* kVendorFolder = "Pellucidora";
}  // namespace

FolderManager::FolderManager(const iface::core::IPathProvider& pathProvider,
                             iface::ui::IFileDialogSvc* fileDialogSvc, Path executablePath)
    : m_pathProvider(pathProvider), m_fileDialogSvc(fileDialogSvc), m_applicationFileName(std::move(executablePath)) {}

bool FolderManager::PathExists(const Path& path) { return qv::PathExists(path); }

FolderManager::Path FolderManager::GetDocumentsFolder() const { return m_pathProvider.GetDocumentsFolder(); }

FolderManager::Path FolderManager::GetApplicationFolder() const { return m_pathProvider.GetExecutablePath(); }

std::optional<FolderManager::Path> FolderManager::ChooseFileToOpen(const std::string& title, const Path& initialPath,
                                                                   const std::vector<FileFilter>& filters) const {
  if (m_fileDialogSvc == nullptr) {
    return std::nullopt;
  }
  return m_fileDialogSvc->ChooseOpenFile(title, initialPath, filters);
}

std::optional<FolderManager::Path> FolderManager::ChooseFileToSave(const std::string& title, const Path& initialPath,
                                                                   const std::vector<FileFilter>& filters) const {
  if (m_fileDialogSvc == nullptr) {
    return std::nullopt;
  }
  return m_fileDialogSvc->ChooseSaveFile(title, initialPath, filters);
}

void FolderManager::Tell(const std::string& message) const {
  if (m_fileDialogSvc != nullptr) {
    m_fileDialogSvc->ShowMessage(message);
  }
}

FolderManager::Path FolderManager::LocateConfigFile(const Path& configFile) const {
  // "a.cfg" has 5 characters and is taken as named, "a.db" has 4 and goes on to the per-user file.
  // A named file that cannot be written gives an empty path at once, with no message and no
  // fallback, so the caller has to handle that result.
  if (os::PathToNarrow(configFile).size() >= 5) {
    return IsFileWritable(configFile) ? configFile : Path();
  }
  const Path folder = MakeUserDataRoot();
  // Starts as the given path so that the message below still has a name to show when there is no
  // per-user data folder.
  Path candidate = configFile;
  if (!folder.empty()) {
    candidate = folder / kSettingsFileName;
    CreateFileIfMissing(candidate);
    if (IsFileWritable(candidate)) {
      return candidate;
    }
  }
  Tell("Unable to write to configuration file " + PathToSettingText(candidate));
  static const std::vector<FileFilter> kFilters{{"Config Files (*.CONFIG)", "*.config"}};
  if (auto chosen = ChooseFileToSave("Select configuration file", folder / "Quillotone.config", kFilters)) {
    // The save dialog only names the file; the settings need it to exist.
    CreateFileIfMissing(*chosen);
    return *chosen;
  }
  // Throw-away settings rather than none: the program still runs.
  const Path temporary = MakeUniqueTempPath();
  CreateFileIfMissing(temporary);
  return temporary;
}

FolderManager::Path FolderManager::MakeUserDataRoot() const {
  const Path local = m_pathProvider.GetLocalAppDataFolder();
  if (local.empty()) {
    return {};
  }
  // The numbers are part of the folder name, "QuillotoneSolivane5.0" here. Changing them points
  // the program at another folder, and settings kept in the old one are no longer found.
  const Path root = local / kVendorFolder / fmt::format("{}{}.{}", "QuillotoneSolivane", 5, 0);
  if (!folder_files::Exists(root)) {
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error) {
      // Neither LocateConfigFile nor CreateFolders catches this, so it reaches their caller.
      throw std::filesystem::filesystem_error("create_directories", root, error);
    }
  }
  return root;
}

// The name has to be relative: joining an absolute path with operator/ drops the root and would
// create the folder elsewhere. A folder that is already there is no error for create_directories,
// so no check comes first.
FolderManager::Path FolderManager::MakeUserSubfolder(const std::string& name) const {
  const Path root = MakeUserDataRoot();
  if (root.empty()) {
    return {};
  }
  const Path folder = root / name;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw std::filesystem::filesystem_error("create_directories", folder, error);
  }
  return folder;
}

FolderManager::Path FolderManager::ExecutableFolder() const { return m_pathProvider.GetExecutablePath().parent_path(); }

FolderManager::Path FolderManager::StripBuildTypeFolder(const Path& folder) {
  static constexpr std::array<std::string_view, 4> kBuildTypes{"Debug", "Release", "RelWithDebInfo", "MinSizeRel"};
  // Compared with case, and one level at most: "build/bin/Release" gives "build/bin", while
  // "build/bin/release" comes back unchanged.
  const std::string last = PathToSettingText(folder.filename());
  for (const std::string_view type : kBuildTypes) {
    if (last == type) {
      return folder.parent_path();
    }
  }
  return folder;
}

// Settings win over the executable's place, and ConfigFiles over SupportFiles. Passing null skips
// both settings and finds the installation from the executable alone.
FolderManager::Path FolderManager::FindInstallFolder(const IConfig* config) const {
  if (config != nullptr) {
    const std::string configFiles = config->GetString("Directories.ConfigFiles", "");
    if (!configFiles.empty()) {
      const Path folder = SettingTextToPath(configFiles);
      if (folder_files::IsUsableFolderSetting("Directories.ConfigFiles", folder)) {
        return folder;
      }
    }
    const std::string supportFiles = config->GetString("Directories.SupportFiles", "");
    if (!supportFiles.empty()) {
      const Path folder = SettingTextToPath(supportFiles);
      if (folder_files::IsUsableFolderSetting("Directories.SupportFiles", folder)) {
        // This setting names the support folder itself, so "/opt/qv/support" means the
        // installation "/opt/qv".
        return folder.parent_path();
      }
    }
  }
  const Path exeFolder = ExecutableFolder();
  if (folder_files::Exists(exeFolder / "support")) {
    return exeFolder;
  }
  // A run from a build tree: the sources' support folder is three levels up.
  const Path base = StripBuildTypeFolder(exeFolder);
  // From "/src/build/a/b/Release" the base is "/src/build/a/b" and the result "/src". The ".."
  // parts must be resolved here: parent_path on the raw text would only cut off the last "..",
  // giving "/src/build" in place of the level above "/src".
  const Path up = std::filesystem::weakly_canonical(base / ".." / ".." / "..");
  if (folder_files::Exists(up / "support")) {
    return up;
  }
  // The last resort is returned without looking for "support", so a caller cannot take the result
  // as proof that the folder exists.
  return up.parent_path();
}

void FolderManager::CreateFolders(IConfig* config) {
  // The pointer is kept, not owned, and SetSongFolder writes through it later, so the store has to
  // outlive this object or be replaced by another call.
  m_config = config;
  const Path install = FindInstallFolder(config);
  m_supportFolder = install / "support";
  m_fontsFolder = install / "fonts";
  m_helpFolder = install / "documentation";
  m_themesFolder = install / "themes";
  m_installedTemplateFolder = install / "templates";
  m_musicFolder = install / "music";
  const Path userDocs = m_pathProvider.GetDocumentsFolder() / "Quillotone";
  // These two folders are only named here; CopyNewFiles creates them when there is an installed
  // folder to copy from.
  m_examplesFolder = userDocs / "Examples";
  m_templateFolder = userDocs / "Templates";
  m_dataRootFolder = MakeUserDataRoot();
  m_userSupportFolder = MakeUserSubfolder("support");
  m_songFolder = userDocs / "Songs";
  bool remembered = false;
  if (config != nullptr) {
    const std::string last = config->GetString("Directories.LastSongFolder", "");
    std::error_code error;
    // With the error code, a folder that is gone or unreachable just fails the test and the
    // default "Songs" stays. The member is set directly because SetSongFolder would write the same
    // setting back.
    if (!last.empty() && std::filesystem::is_directory(SettingTextToPath(last), error)) {
      m_songFolder = SettingTextToPath(last);
      remembered = true;
    }
  }
  if (!remembered) {
    std::error_code ignored;
    std::filesystem::create_directories(m_songFolder, ignored);
  }
  // Has to follow the assignment of m_installedTemplateFolder, which the search reads as its
  // second place.
  m_defaultTemplateFile = LocatePrototypeFile(config, m_templateFolder);
}

std::optional<FolderManager::Path> FolderManager::LocateSupportFile(const Path& path) const {
  if (folder_files::Exists(path)) {
    return path;
  }
  Tell("Unable to read support file " + PathToSettingText(path) + " specified in config file.");
  static const std::vector<FileFilter> kFilters{{"Patch list Files (*.LST)", "*.lst"},
                                                {"Json Files (*.QVJSON)", "*.qvjson"}};
  // The chosen path is handed back without a further check and is not stored, so the caller has to
  // keep it.
  return ChooseFileToOpen("Select Support File", path, kFilters);
}

FolderManager::Path FolderManager::LocatePrototypeFile(const IConfig* config, const Path& folder) const {
  const std::string setting =
      config != nullptr ? config->GetString("Files.Prototype", std::string(kPrototypeFileName))
                        : std::string(kPrototypeFileName);
  const Path name = SettingTextToPath(setting);
  // Wider than a test for an absolute path: on Windows "C:song.duz" has a root name and passes
  // too. Such a name is returned without checking that the file exists.
  if (name.has_root_path()) {
    return name;
  }
  const std::array<Path, 3> folders{folder, m_installedTemplateFolder, ExecutableFolder() / "templates"};
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // The first folder is always tried; the others only when known.
    if (i > 0 && folders[i].empty()) {
      continue;
    }
    // When the first folder is empty, the joined path is the bare name, looked up in the current
    // directory.
    if (folder_files::Exists(folders[i] / name)) {
      return folders[i] / name;
    }
  }
  Tell("Unable to locate prototype file.");
  return {};
}

void FolderManager::UpdateDefaultTemplateFile(const IConfig* config) {
  if (config != nullptr) {
    // Searches again with the current settings; a search that finds nothing replaces the old file
    // with an empty path. Without a store the old file stays.
    m_defaultTemplateFile = LocatePrototypeFile(config, m_templateFolder);
  }
}

void FolderManager::SetSongFolder(const Path& folder) {
  m_songFolder = folder;
  // An empty folder clears the member but leaves the stored setting, so the next CreateFolders
  // returns to the last folder that was written.
  if (m_config != nullptr && !folder.empty()) {
    m_config->SetString("Directories.LastSongFolder", PathToSettingText(folder));
  }
}

}  // namespace qv::io
