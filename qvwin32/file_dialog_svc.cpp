/*
 * Shows the system's open and save dialogs and returns the chosen path, or no value when the user
 * cancels or the dialog fails. Each request splits the initial path, fits folder and name to the
 * length the dialogs take, tells the user about any change, and only then opens the dialog. The
 * COM file dialog is tried first; when it cannot be created, the classic common dialog is shown
 * with the same title, filters, folder and name. For saving, the default extension is settled
 * after the dialog has closed, not by the dialog. The free functions hold the path and filter
 * rules, and the service class supplies the owner window and the order of the steps.
 */
#include "qvwin32/file_dialog_svc.h"

#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <objbase.h>
#include <shobjidl.h>

#include <cstdint>
#include <system_error>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvwin32/dialog/message_dialog.h"
#include "qvwin32/file_dialog_start.h"
#include "qvwin32/system_dialogs.h"
#include "qvwin32/textconv.h"

namespace qv::win {

namespace file_dialog {

// Counted in characters, not bytes, and includes the terminating zero, as nMaxFile expects.
constexpr DWORD kFileBufferLength = 4096;

// An existing directory becomes the folder with no name; anything else is cut before its last
// component. So a path to a directory that does not exist yields its parent as the folder and its
// last part as the proposed name.
SplitPath SplitInitialPath(const std::filesystem::path& initialPath) {
  if (initialPath.empty()) {
    return {};
  }
  // The overload taking an error code does not throw: a path that cannot be examined simply counts
  // as not being a directory.
  std::error_code error;
  if (std::filesystem::is_directory(initialPath, error)) {
    return {initialPath, {}};
  }
  return {initialPath.parent_path(), initialPath.filename()};
}

// Expands short 8.3 components, so that FitDialogStart measures the folder at its full length. The
// folder is returned as given when it cannot be expanded, for example because it does not exist.
std::filesystem::path LongFolderName(const std::filesystem::path& folder) {
  if (folder.empty()) {
    return folder;
  }
  const std::wstring given = folder.wstring();
  // With no buffer the call returns the size needed including the terminating zero; the second
  // call returns the length without it.
  const DWORD size = ::GetLongPathNameW(given.c_str(), nullptr, 0);
  if (size == 0) {
    return folder;
  }
  std::wstring name(size, L'\0');
  const DWORD written = ::GetLongPathNameW(given.c_str(), name.data(), size);
  // A result as large as the buffer means the name grew between the two calls, and the buffer then
  // holds no usable name.
  if (written == 0 || written >= size) {
    return folder;
  }
  name.resize(written);
  return name;
}

namespace {

// Looks at the first filter only and takes everything after its first dot: "*.mid" gives "mid",
// "*.*" gives "*", and "*.mid;*.midi" gives "mid;*.midi". Callers that need one plain extension
// must reject the wildcards themselves.
std::string ExtensionText(const std::vector<FileFilter>& filters) {
  if (filters.empty()) {
    return {};
  }
  const std::string& pattern = filters.front().pattern;
  const auto dot = pattern.find('.');
  return dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
}

// A COM object released when the scope ends.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (m_object != nullptr) {
      m_object->Release();
    }
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  // For calls that store a new reference here. The pointer is overwritten without a release, so
  // use it only while the object is still empty.
  T** Out() { return &m_object; }
  T* operator->() const { return m_object; }
  T* Get() const { return m_object; }

 private:
  T* m_object = nullptr;
};

// The filter specifications: the wide texts live as long as this object.
struct FilterSpecs {
  // The texts are all in place before any pointer is taken. Growing the vector moves the strings,
  // and a short string keeps its characters inside itself, so a pointer taken in the first loop
  // could dangle.
  explicit FilterSpecs(const std::vector<FileFilter>& filters) {
    for (const FileFilter& filter : filters) {
      texts.emplace_back(Utf8ToWide(filter.name), Utf8ToWide(filter.pattern));
    }
    for (const auto& [name, pattern] : texts) {
      specs.push_back(COMDLG_FILTERSPEC{name.c_str(), pattern.c_str()});
    }
  }
  std::vector<std::pair<std::wstring, std::wstring>> texts;
  std::vector<COMDLG_FILTERSPEC> specs;
};

// Logs the thread's COM apartment beside the error code, since creation depends on how COM was
// initialised on the calling thread. The qualifier is fetched only because the call requires it.
void ReportDialogUnavailable(const char* className, HRESULT result) {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  const bool queried = SUCCEEDED(::CoGetApartmentType(&type, &qualifier));
  const std::string text =
      fmt::format("CoCreateInstance({}) failed: hr=0x{:08X}, the thread is {}; falling back to the classic dialog",
                  className, static_cast<std::uint32_t>(result), ApartmentName(queried, static_cast<int>(type)));
  QV_LOG_WARN("{}", text);
  ::OutputDebugStringA((text + "\n").c_str());
}

// A zero code means that the user cancelled, which is not logged. Call this directly after the
// failed dialog, as another common dialog call would replace the code.
void ReportClassicDialogFailure(const char* function) {
  const DWORD code = system_dialogs::CommDlgExtendedError();
  if (code != 0) {
    QV_LOG_WARN("{} failed: CommDlgExtendedError=0x{:08X}", function, static_cast<std::uint32_t>(code));
  }
}

void SetDialogFolder(IFileDialog& dialog, const std::filesystem::path& folder) {
  if (folder.empty()) {
    return;
  }
  ComRef<IShellItem> item;
  // A folder the shell cannot parse leaves the dialog's own starting folder.
  if (SUCCEEDED(::SHCreateItemFromParsingName(folder.wstring().c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(item.Out())))) {
    // The dialog takes its own reference to the folder item, so releasing ours at the end of the
    // scope does no harm.
    dialog.SetFolder(item.Get());
  }
}

// Shows the dialog and reads the chosen item's path: the open dialog's as
// the desktop's absolute parsing name, the save dialog's as a file-system
// path (its failure is not logged). No value on cancel or failure.
std::optional<std::filesystem::path> RunDialog(IFileDialog& dialog, HWND owner, const char* className) {
  // The class name selects the kind of path read below as well as the log text, so callers must
  // pass exactly "FileOpenDialog" for the open dialog.
  const bool open = std::string(className) == "FileOpenDialog";
  // Cancelling also arrives as a failed result, so it takes this path and leaves a warning in the
  // log.
  if (const HRESULT shown = dialog.Show(owner); FAILED(shown)) {
    QV_LOG_WARN("IFileDialog::Show({}) failed: hr=0x{:08X}", className, static_cast<std::uint32_t>(shown));
    return std::nullopt;
  }
  ComRef<IShellItem> item;
  if (const HRESULT got = dialog.GetResult(item.Out()); FAILED(got)) {
    QV_LOG_WARN("IFileDialog::GetResult({}) failed: hr=0x{:08X}", className, static_cast<std::uint32_t>(got));
    return std::nullopt;
  }
  PWSTR name = nullptr;
  const HRESULT named = item->GetDisplayName(open ? SIGDN_DESKTOPABSOLUTEPARSING : SIGDN_FILESYSPATH, &name);
  if (FAILED(named)) {
    if (open) {
      QV_LOG_ERROR("GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING) failed: hr=0x{:08X}",
                   static_cast<std::uint32_t>(named));
    }
    return std::nullopt;
  }
  // The name is copied into the path before the shell's memory is freed.
  std::filesystem::path chosen(name);
  ::CoTaskMemFree(name);
  return chosen;
}

// The fallback for both dialogs. OPENFILENAMEW holds bare pointers, so the filter text, buffer,
// folder and caption are locals that live until the call has returned.
std::optional<std::filesystem::path> ShowClassic(bool save, HWND owner, const std::string& title,
                                                 const std::vector<FileFilter>& filters,
                                                 const std::filesystem::path& folder,
                                                 const std::filesystem::path& fileName) {
  const std::wstring filterText = ClassicFilterText(filters);
  // Used in both directions: the proposed name goes in and the full chosen path comes out.
  std::wstring buffer(kFileBufferLength, L'\0');
  if (!fileName.empty()) {
    const std::wstring name = fileName.wstring();
    // Both counts stop at 4095, so as many zeros are removed as characters are put in. The buffer
    // keeps its length of 4096 and at least one zero at the end.
    buffer.replace(0, std::min<std::size_t>(name.size(), kFileBufferLength - 1), name, 0, kFileBufferLength - 1);
  }
  const std::wstring initialFolder = folder.wstring();
  const std::wstring caption = Utf8ToWide(title);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  // Empty texts are passed as null, which makes the dialog use its own default for the filter,
  // folder or title.
  dialog.lpstrFilter = filterText.empty() ? nullptr : filterText.c_str();
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = kFileBufferLength;
  dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  // OFN_NOCHANGEDIR keeps browsing from changing the process's current directory, on which
  // relative paths elsewhere depend. Only saving asks before overwriting, and only opening demands
  // an existing file.
  dialog.Flags = save ? OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT
                      : OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!(save ? system_dialogs::GetSaveFileNameW(&dialog) : system_dialogs::GetOpenFileNameW(&dialog))) {
    ReportClassicDialogFailure(save ? "GetSaveFileNameW" : "GetOpenFileNameW");
    return std::nullopt;
  }
  // Built from c_str so that the path ends at the first zero; the whole string would bring the
  // unused rest of the buffer along.
  return std::filesystem::path(buffer.c_str());
}

}  // namespace

// Passes wildcards through: a first pattern of "*.*" gives "*".
std::wstring ComDefaultExtension(const std::vector<FileFilter>& filters) {
  return Utf8ToWide(ExtensionText(filters));
}

// Empty when the first filter's text after the dot holds a wildcard. That covers "*.*" and also a
// list such as "*.mid;*.midi", so neither leads to an added extension.
std::wstring ClassicDefaultExtension(const std::vector<FileFilter>& filters) {
  const std::string extension = ExtensionText(filters);
  return extension.find_first_of("*?") != std::string::npos ? std::wstring() : Utf8ToWide(extension);
}

// With "*.duz" as first filter and "*.mid" as another, "song" becomes "song.duz" and
// "song.mid.duz" becomes "song.mid". "song.v2.duz" stays whole because no filter offers ".v2". The
// first filter supplies the default whichever type the user picked in the dialog.
std::filesystem::path WithDefaultExtension(const std::filesystem::path& chosen,
                                           const std::vector<FileFilter>& filters) {
  const std::wstring extension = ClassicDefaultExtension(filters);
  if (chosen.empty() || extension.empty()) {
    return chosen;
  }
  // Any extension counts here, offered or not, so "song.v2" is returned as typed.
  if (!chosen.has_extension()) {
    std::filesystem::path named = chosen;
    named += L"." + extension;
    return named;
  }
  // The dialog adds the chosen type's extension even to a name that ends in
  // another offered type's ("song.mid.duz"): the name typed is the one meant.
  const std::filesystem::path typed = chosen.parent_path() / chosen.stem();
  // Only a name ending in the default extension, in any letter case, with another extension before
  // it is a candidate for shortening.
  if (_wcsicmp(chosen.extension().wstring().c_str(), (L"." + extension).c_str()) == 0 && typed.has_extension()) {
    for (const FileFilter& filter : filters) {
      const std::wstring pattern = Utf8ToWide(filter.pattern);
      const std::size_t dot = pattern.find(L'.');
      // Patterns with a wildcard after their first dot are passed over, so "*.*" and lists of
      // several patterns never cause the ending to be dropped.
      if (dot != std::wstring::npos && pattern.find_first_of(L"*?", dot) == std::wstring::npos &&
          _wcsicmp(pattern.substr(dot).c_str(), typed.extension().wstring().c_str()) == 0) {
        return typed;
      }
    }
  }
  return chosen;
}

// Builds the double-zero-terminated list that lpstrFilter takes: a filter named Songs for "*.duz"
// gives "Songs", zero, "*.duz", zero, zero. The zeros are part of the string's length, so they
// must be appended one by one. No filters gives an empty text, which ShowClassic turns into null.
std::wstring ClassicFilterText(const std::vector<FileFilter>& filters) {
  std::wstring text;
  if (filters.empty()) {
    return text;
  }
  for (const FileFilter& filter : filters) {
    text += Utf8ToWide(filter.name);
    text.push_back(L'\0');
    text += Utf8ToWide(filter.pattern);
    text.push_back(L'\0');
  }
  text.push_back(L'\0');
  return text;
}

// The numbers are the values of APTTYPE, which the caller casts to int; 0 is an ordinary STA and 3
// the main one. When the query failed the type was not filled in, so it is ignored.
std::string ApartmentName(bool queried, int apartmentType) {
  if (!queried) {
    return "an unknown apartment";
  }
  switch (apartmentType) {
    case 0:
    case 3:
      return "an STA";
    case 1:
      return "the MTA";
    case 2:
      return "no apartment";
    default:
      return "an unknown apartment";
  }
}

}  // namespace file_dialog

// The owner function is kept and called for each dialog rather than once here, so it must stay
// callable as long as the service lives.
Win32FileDialogSvc::Win32FileDialogSvc(std::function<void*()> ownerHandle, std::function<void(const std::string&)> tell)
    : m_ownerHandle(std::move(ownerHandle)), m_tell(std::move(tell)) {}

// Null when there is no owner function or it has no window to give; the dialogs are then shown
// without an owner.
void* Win32FileDialogSvc::Owner() const { return m_ownerHandle ? m_ownerHandle() : nullptr; }

// Runs before every dialog. The folder is expanded first, because fitting counts its characters,
// and only then is the name cut to the room that is left.
file_dialog::DialogStart Win32FileDialogSvc::Start(const std::filesystem::path& initialPath,
                                                   std::size_t extensionRoom) {
  const file_dialog::SplitPath split = file_dialog::SplitInitialPath(initialPath);
  file_dialog::DialogStart start =
      file_dialog::FitDialogStart(file_dialog::LongFolderName(split.folder), split.fileName, extensionRoom,
                                  [](const std::filesystem::path& folder) {
                                    std::error_code error;
                                    // A folder that is missing or cannot be examined counts as one
                                    // the dialog will not open, so the name is fitted to a folder
                                    // of the dialog's own choosing.
                                    return std::filesystem::is_directory(folder, error);
                                  });
  // The user hears of the change before the dialog appears, through the tell function when there
  // is one and otherwise in a message box.
  if (!start.notice.empty()) {
    QV_LOG_INFO("{}", start.notice);
    if (m_tell) {
      m_tell(start.notice);
    } else {
      ShowMessageDialog(static_cast<HWND>(Owner()), start.notice, kProgramTitle, message_box::kButtonsOk,
                        message_box::kIconInformation);
    }
  }
  return start;
}

void Win32FileDialogSvc::ShowMessage(const std::string& /*message*/) {}

std::optional<std::filesystem::path> Win32FileDialogSvc::ChooseOpenFile(const std::string& title,
                                                                        const std::filesystem::path& initialPath,
                                                                        const std::vector<FileFilter>& filters) {
  // The open dialog adds no extension to a name.
  const file_dialog::DialogStart start = Start(initialPath, 0);
  return ShowOpenDialog(title, filters, start.folder, start.fileName);
}

std::optional<std::filesystem::path> Win32FileDialogSvc::ChooseSaveFile(const std::string& title,
                                                                        const std::filesystem::path& initialPath,
                                                                        const std::vector<FileFilter>& filters) {
  // Room is kept for the longest extension any filter could add: with "*.qvjson" that is 7, which
  // leaves 252 of the 259 characters for folder and name.
  const file_dialog::DialogStart start = Start(initialPath, file_dialog::LongestAddedExtension(filters));
  // The dialogs are given no default extension: with one they add it to a
  // name that already ends in another type's extension ("song.mid.duz").
  const std::optional<std::filesystem::path> chosen = ShowSaveDialog(title, filters, start.folder, start.fileName);
  if (!chosen) {
    return std::nullopt;
  }
  return file_dialog::WithDefaultExtension(*chosen, filters);
}

// The dialog is configured completely before RunDialog shows it. Results of the setters are
// ignored, so a refused title, filter or name costs only that setting and the dialog still opens.
std::optional<std::filesystem::path> Win32FileDialogSvc::ShowOpenDialog(const std::string& title,
                                                                        const std::vector<FileFilter>& filters,
                                                                        const std::filesystem::path& folder,
                                                                        const std::filesystem::path& fileName) {
  const HWND owner = static_cast<HWND>(Owner());
  file_dialog::ComRef<IFileDialog> dialog;
  const HRESULT made = ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                          reinterpret_cast<void**>(dialog.Out()));
  // Only a failed creation leads to the classic dialog. Once the COM dialog exists, a cancel or
  // later failure ends the request and no second dialog appears.
  if (FAILED(made)) {
    file_dialog::ReportDialogUnavailable("FileOpenDialog", made);
    return file_dialog::ShowClassic(false, owner, title, filters, folder, fileName);
  }
  if (!title.empty()) {
    dialog->SetTitle(Utf8ToWide(title).c_str());
  }
  // Kept in a local of this function so that the texts stay valid while the dialog is showing.
  const file_dialog::FilterSpecs specs(filters);
  if (!specs.specs.empty()) {
    dialog->SetFileTypes(static_cast<UINT>(specs.specs.size()), specs.specs.data());
  }
  file_dialog::SetDialogFolder(*dialog.Get(), folder);
  if (!fileName.empty()) {
    dialog->SetFileName(fileName.wstring().c_str());
  }
  return file_dialog::RunDialog(*dialog.Get(), owner, "FileOpenDialog");
}

// Set up like the open dialog, with a file type selected as well. The returned path is what the
// dialog gave; ChooseSaveFile still has to apply the default extension.
std::optional<std::filesystem::path> Win32FileDialogSvc::ShowSaveDialog(const std::string& title,
                                                                        const std::vector<FileFilter>& filters,
                                                                        const std::filesystem::path& folder,
                                                                        const std::filesystem::path& fileName) {
  const HWND owner = static_cast<HWND>(Owner());
  file_dialog::ComRef<IFileDialog> dialog;
  const HRESULT made = ::CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                          reinterpret_cast<void**>(dialog.Out()));
  if (FAILED(made)) {
    file_dialog::ReportDialogUnavailable("FileSaveDialog", made);
    return file_dialog::ShowClassic(true, owner, title, filters, folder, fileName);
  }
  if (!title.empty()) {
    dialog->SetTitle(Utf8ToWide(title).c_str());
  }
  const file_dialog::FilterSpecs specs(filters);
  if (!specs.specs.empty()) {
    dialog->SetFileTypes(static_cast<UINT>(specs.specs.size()), specs.specs.data());
    // File type indexes start at 1, so this selects the first filter, the same one from which
    // WithDefaultExtension takes its extension.
    dialog->SetFileTypeIndex(1);
  }
  file_dialog::SetDialogFolder(*dialog.Get(), folder);
  if (!fileName.empty()) {
    dialog->SetFileName(fileName.wstring().c_str());
  }
  return file_dialog::RunDialog(*dialog.Get(), owner, "FileSaveDialog");
}

// The service keeps a reference to the window, so the window must outlive it. The peer is looked
// up at each call, because a window may have none at the time; the dialog then gets no owner.
std::unique_ptr<iface::ui::IFileDialogSvc> CreateFileDialogSvc(IWindow& owner) {
  return std::make_unique<Win32FileDialogSvc>([&owner]() -> void* {
    IWindowPeer* peer = owner.GetPeer();
    return peer != nullptr ? peer->GetNativeHandle() : nullptr;
  });
}

}  // namespace qv::win
