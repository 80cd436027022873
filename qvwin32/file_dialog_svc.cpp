#include "qvwin32/file_dialog_svc.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include "common/log.h"
#include "qvwin32/textconv.h"

namespace qv::win {

namespace file_dialog {

// The filter list in the dialog's form: name NUL pattern NUL ... NUL NUL.
std::wstring FilterText(const std::vector<FileFilter>& filters) {
  std::wstring text;
  for (const FileFilter& filter : filters) {
    text += Utf8ToWide(filter.name);
    text.push_back(L'\0');
    text += Utf8ToWide(filter.pattern);
    text.push_back(L'\0');
  }
  text.push_back(L'\0');
  return text;
}

// The extension of the first pattern ("*.duz" gives "duz"), added to a name
// typed without one.
std::wstring DefaultExtension(const std::vector<FileFilter>& filters) {
  if (filters.empty()) {
    return {};
  }
  const std::string& pattern = filters.front().pattern;
  const auto dot = pattern.find("*.");
  if (dot == std::string::npos) {
    return {};
  }
  const auto end = pattern.find(';', dot);
  std::string extension = pattern.substr(dot + 2, end == std::string::npos ? std::string::npos : end - dot - 2);
  if (extension == "*") {
    return {};
  }
  return Utf8ToWide(extension);
}

}  // namespace file_dialog

Win32FileDialogSvc::Win32FileDialogSvc(std::function<void*()> ownerHandle) : m_ownerHandle(std::move(ownerHandle)) {}

void Win32FileDialogSvc::ShowMessage(const std::string& message) {
  // The file commands report to the user themselves; this only records it.
  QV_LOG_INFO("file dialog: {}", message);
}

std::optional<std::filesystem::path> Win32FileDialogSvc::ChooseSaveFile(const std::string& title,
                                                                        const std::filesystem::path& initialPath,
                                                                        const std::vector<FileFilter>& filters) {
  return Choose(true, title, initialPath, filters);
}

std::optional<std::filesystem::path> Win32FileDialogSvc::ChooseOpenFile(const std::string& title,
                                                                        const std::filesystem::path& initialPath,
                                                                        const std::vector<FileFilter>& filters) {
  return Choose(false, title, initialPath, filters);
}

std::optional<std::filesystem::path> Win32FileDialogSvc::Choose(bool save, const std::string& title,
                                                                const std::filesystem::path& initialPath,
                                                                const std::vector<FileFilter>& filters) {
  // Room for long paths; the dialog reports a name that does not fit as an error.
  std::wstring buffer(32768, L'\0');
  const std::wstring initialName = initialPath.filename().wstring();
  if (initialName.size() < buffer.size()) {
    buffer.replace(0, initialName.size(), initialName);
  }
  const std::wstring initialFolder = initialPath.parent_path().wstring();
  const std::wstring filterText = file_dialog::FilterText(filters);
  const std::wstring extension = file_dialog::DefaultExtension(filters);
  const std::wstring caption = Utf8ToWide(title);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = m_ownerHandle ? static_cast<HWND>(m_ownerHandle()) : nullptr;
  dialog.lpstrFilter = filters.empty() ? nullptr : filterText.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                 (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  const BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
  if (!chosen) {
    const DWORD error = ::CommDlgExtendedError();
    if (error != 0) {
      QV_LOG_ERROR("file dialog failed with error {}", error);
    }
    return std::nullopt;
  }
  return std::filesystem::path(buffer.c_str());
}

}  // namespace qv::win
