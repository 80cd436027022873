#pragma once

// Where the program's files live: the settings file, the per-user data
// folder, the installation's folders (support files, fonts, documentation,
// themes, templates, music), the user's document folders (examples,
// templates, songs) and the prototype document new songs start from.
//
// Made empty by the application, handed to the context, and filled during
// the context's initialisation: LocateConfigFile first, CreateFolders once
// the settings are loaded. Until then the folder getters give empty paths.
// Folders named in the settings are UTF-8 texts (settings_path_text.h).
// User-interface thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/platform/os_service.h"
#include "qvcleancore/window/ifile_dialog_svc.h"

namespace qv {
class IConfig;
}

namespace qv::io {

class FolderManager {
 public:
  using Path = std::filesystem::path;

  // Keeps the services (not owned; the dialog service may be null) and the
  // executable's path; touches no file.
  FolderManager(const ::qv::iface::core::IPathProvider& pathProvider, ::qv::iface::ui::IFileDialogSvc* fileDialogSvc,
                Path executablePath);

  Path GetDataRootFolder() const { return m_dataRootFolder; }
  Path GetSupportFolder() const { return m_supportFolder; }
  Path GetFontsFolder() const { return m_fontsFolder; }
  Path GetUserSupportFolder() const { return m_userSupportFolder; }
  Path GetExamplesFolder() const { return m_examplesFolder; }
  Path GetMusicFolder() const { return m_musicFolder; }
  Path GetTemplateFolder() const { return m_templateFolder; }
  Path GetInstalledTemplateFolder() const { return m_installedTemplateFolder; }
  Path GetHelpFolder() const { return m_helpFolder; }
  Path GetThemesFolder() const { return m_themesFolder; }
  Path GetDefaultTemplateFile() const { return m_defaultTemplateFile; }
  Path GetSongFolder() const { return m_songFolder; }
  Path GetApplicationFileName() const { return m_applicationFileName; }
  // The path provider's documents folder and executable path.
  Path GetDocumentsFolder() const;
  Path GetApplicationFolder() const;

  // Forward to the file-dialog service; no value without one.
  std::optional<Path> ChooseFileToOpen(const std::string& title, const Path& initialPath,
                                       const std::vector<FileFilter>& filters) const;
  std::optional<Path> ChooseFileToSave(const std::string& title, const Path& initialPath,
                                       const std::vector<FileFilter>& filters) const;

  // The settings file to use. A given path of 5 or more characters is used
  // when it is writable (a missing file counts as writable), else empty.
  // Otherwise "Quillotone.toml" in the per-user data folder, created empty
  // when missing, when it is writable; else the user is told and asked for a
  // file, and a cancelled choice gives a new empty file in the temporary
  // folder, so the program runs on throw-away settings.
  Path LocateConfigFile(const Path& configFile) const;

  // The per-user data folder (local application data, "Pellucidora",
  // "QuillotoneSolivane5.0"), created with its parents; empty when the
  // system gives no local application data folder. Throws the file system's
  // "exists" and "create_directories" errors.
  Path MakeUserDataRoot() const;
  // That folder + name, created; empty when there is no data folder.
  Path MakeUserSubfolder(const std::string& name) const;

  // The installation folder: the settings' Directories.ConfigFiles, or the
  // parent of Directories.SupportFiles, when it names a folder with at least
  // one entry; else the executable's folder when it holds "support"; else,
  // for a run from a build tree, three levels above the executable's folder
  // (skipping a Debug, Release, RelWithDebInfo or MinSizeRel folder), or one
  // level higher when that has no "support". A setting that names a file
  // instead of a folder is logged and ignored.
  Path FindInstallFolder(const IConfig* config) const;
  // Whether something is at the path; errors other than "not there" (access
  // denied on a parent) are thrown as the file system's "exists" error.
  static bool PathExists(const Path& path);
  // The folder without its last component when that is a build-type folder.
  static Path StripBuildTypeFolder(const Path& folder);

  // Fills every folder (the store may be null) and remembers the store so
  // that SetSongFolder writes to it.
  void CreateFolders(IConfig* config);

  // The path when something exists there; otherwise the user is told and
  // offered a chooser: the chosen path, or none.
  std::optional<Path> LocateSupportFile(const Path& path) const;
  // The path unchanged.
  Path LocateUserFile(const Path& path) const { return path; }
  // Files.Prototype (default "qv.duz"): an absolute name as it is; else the
  // first that exists of folder, the installed templates and the
  // executable's "templates"; empty (and the user told) when none does.
  Path LocatePrototypeFile(const IConfig* config, const Path& folder) const;
  void UpdateDefaultTemplateFile(const IConfig* config);
  // Remembers the folder, and writes Directories.LastSongFolder once the
  // folders have been created.
  void SetSongFolder(const Path& folder);
  // Moves the support folder (the support lists do, to the folder of an
  // installed file they found).
  void SetSupportFolder(const Path& folder) { m_supportFolder = folder; }

 private:
  Path ExecutableFolder() const;
  void Tell(const std::string& message) const;

  const ::qv::iface::core::IPathProvider& m_pathProvider;
  ::qv::iface::ui::IFileDialogSvc* m_fileDialogSvc;
  Path m_applicationFileName;
  Path m_dataRootFolder;
  Path m_supportFolder;
  Path m_fontsFolder;
  Path m_userSupportFolder;
  Path m_examplesFolder;
  Path m_musicFolder;
  Path m_templateFolder;
  Path m_installedTemplateFolder;
  Path m_helpFolder;
  Path m_themesFolder;
  Path m_defaultTemplateFile;
  Path m_songFolder;
  IConfig* m_config = nullptr;
};

}  // namespace qv::io
