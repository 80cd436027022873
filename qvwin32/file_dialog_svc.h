#pragma once

// The system's file dialogs for the file commands: the open and save
// questions with the program's file kinds, owned by the frame window.

#include <functional>

#include "qvcleancore/window/ifile_dialog_svc.h"

namespace qv::win {

class Win32FileDialogSvc final : public iface::ui::IFileDialogSvc {
 public:
  // The owner's native window is asked for at each question (it does not
  // exist yet when the service is made); null means no owner.
  explicit Win32FileDialogSvc(std::function<void*()> ownerHandle = {});

  void ShowMessage(const std::string& message) override;
  std::optional<std::filesystem::path> ChooseSaveFile(const std::string& title,
                                                      const std::filesystem::path& initialPath,
                                                      const std::vector<FileFilter>& filters) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const std::string& title,
                                                      const std::filesystem::path& initialPath,
                                                      const std::vector<FileFilter>& filters) override;

 private:
  std::optional<std::filesystem::path> Choose(bool save, const std::string& title,
                                              const std::filesystem::path& initialPath,
                                              const std::vector<FileFilter>& filters);
  std::function<void*()> m_ownerHandle;
};

}  // namespace qv::win
