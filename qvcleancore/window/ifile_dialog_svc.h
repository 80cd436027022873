#pragma once

// The questions for a file to open or a name to save to, and messages about
// files that cannot be written, read or found. The Windows service shows the
// system's file dialogs; tests answer with a fake.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// One file-type choice: the text shown ("MIDI Files (*.MID)") and one or
// more wildcard patterns separated by semicolons ("*.mid"), both UTF-8.
struct FileFilter {
  std::string name;
  std::string pattern;

  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

namespace iface::ui {

class IFileDialogSvc {
 public:
  // A message for the user about a file; the Windows service shows nothing.
  virtual void ShowMessage(const std::string& message) = 0;
  // The chosen path; no value when the user cancelled or the dialog failed.
  virtual std::optional<std::filesystem::path> ChooseSaveFile(const std::string& title,
                                                              const std::filesystem::path& initialPath,
                                                              const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::filesystem::path> ChooseOpenFile(const std::string& title,
                                                              const std::filesystem::path& initialPath,
                                                              const std::vector<FileFilter>& filters) = 0;
  // The owner destroys the service through this interface.
  virtual ~IFileDialogSvc() = default;
};

}  // namespace iface::ui
}  // namespace qv
