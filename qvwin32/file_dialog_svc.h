#pragma once

// The system's file dialogs: the Common Item Dialog over COM, and the
// classic open and save dialogs when its object cannot be made. The caller
// gives the title, the initial path and the file-type filters; the service
// adds none of its own. User-interface thread only, in the single-threaded
// apartment the application sets up.

#include <functional>
#include <memory>
#include <string>

#include "qvcleancore/window/ifile_dialog_svc.h"
#include "qvwin32/file_dialog_start.h"

namespace qv {
class IWindow;
}

namespace qv::win {

class Win32FileDialogSvc final : public iface::ui::IFileDialogSvc {
 public:
  // The owner's native window is asked for at each question (the service is
  // made before the main window exists); null means no owner. `tell` shows
  // the user why a dialog starts in another folder or with a shorter name
  // than asked for; empty: the program's message box over the owner.
  explicit Win32FileDialogSvc(std::function<void*()> ownerHandle = {},
                              std::function<void(const std::string&)> tell = {});

  // Shows nothing: the file commands report to the user themselves.
  void ShowMessage(const std::string& message) override;
  // Names a file; it does not create it, so a save that is then cancelled
  // or fails leaves no empty file behind. Both questions start in a folder
  // and with a name whose whole path the dialogs can take (see
  // file_dialog_start.h), telling the user when that is not the one asked
  // for.
  std::optional<std::filesystem::path> ChooseSaveFile(const std::string& title,
                                                      const std::filesystem::path& initialPath,
                                                      const std::vector<FileFilter>& filters) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const std::string& title,
                                                      const std::filesystem::path& initialPath,
                                                      const std::vector<FileFilter>& filters) override;

 private:
  std::optional<std::filesystem::path> ShowOpenDialog(const std::string& title, const std::vector<FileFilter>& filters,
                                                      const std::filesystem::path& folder,
                                                      const std::filesystem::path& fileName);
  std::optional<std::filesystem::path> ShowSaveDialog(const std::string& title, const std::vector<FileFilter>& filters,
                                                      const std::filesystem::path& folder,
                                                      const std::filesystem::path& fileName);
  void* Owner() const;
  // The initial path split and fitted to the dialogs, the user told of what
  // had to change.
  file_dialog::DialogStart Start(const std::filesystem::path& initialPath, std::size_t extensionRoom);

  std::function<void*()> m_ownerHandle;
  std::function<void(const std::string&)> m_tell;
};

// A service over the window's native handle (taken at each question, so a
// window made later still owns the dialogs).
std::unique_ptr<iface::ui::IFileDialogSvc> CreateFileDialogSvc(IWindow& owner);

// The arithmetic of the dialogs, for tests.
namespace file_dialog {

struct SplitPath {
  std::filesystem::path folder;
  std::filesystem::path fileName;
};
// Empty: both empty; an existing folder: that folder and no name; else the
// parent and the last component.
SplitPath SplitInitialPath(const std::filesystem::path& initialPath);
// The first filter's pattern after its first '.' ("*.duz" gives "duz",
// "*.*" gives "*"); empty without filters or a '.'.
std::wstring ComDefaultExtension(const std::vector<FileFilter>& filters);
// As the COM one, but none when the rest holds '*' or '?'.
std::wstring ClassicDefaultExtension(const std::vector<FileFilter>& filters);
// The chosen name with the first filter's extension added when it has none
// (and that extension holds no wildcard), and taken off again when the
// dialog put it after another offered type's extension; any other name as
// it is.
std::filesystem::path WithDefaultExtension(const std::filesystem::path& chosen,
                                           const std::vector<FileFilter>& filters);
// The folder as the dialog shows it, its short (8.3) components written
// out in full, so its length is measured as the dialog will see it; as
// given when it does not exist.
std::filesystem::path LongFolderName(const std::filesystem::path& folder);
// name NUL pattern NUL ... NUL; empty for no filters.
std::wstring ClassicFilterText(const std::vector<FileFilter>& filters);
// "an STA", "the MTA", "no apartment" or "an unknown apartment".
std::string ApartmentName(bool queried, int apartmentType);

}  // namespace file_dialog

}  // namespace qv::win
