#include "qvwin32/file_dialog_start.h"

#include <algorithm>

#include <fmt/format.h>

#include "common/os.h"

namespace qv::win::file_dialog {

namespace {

bool EndsWithSeparator(const std::wstring& text) {
  return !text.empty() && (text.back() == L'\\' || text.back() == L'/');
}

// The characters a name may have in this folder.
std::size_t RoomForName(const std::wstring& folder, std::size_t longest) {
  const std::size_t used =
      folder.empty() ? kUnknownFolderRoom + 1 : folder.size() + (EndsWithSeparator(folder) ? 0 : 1);
  return used >= longest ? 0 : longest - used;
}

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The name cut to `room` characters at the end of its stem.
std::wstring CutName(const std::wstring& name, const std::wstring& extension, std::size_t room) {
  if (name.size() <= room) {
    return name;
  }
  const bool keepExtension = extension.size() < room;
  std::wstring stem = name.substr(0, keepExtension ? room - extension.size() : room);
  if (!stem.empty() && IsHighSurrogate(stem.back())) {
    stem.pop_back();
  }
  // Windows drops trailing spaces and dots from a name; a cut that ends in
  // them would save under another name than the one shown.
  while (stem.size() > 1 && (stem.back() == L' ' || stem.back() == L'.')) {
    stem.pop_back();
  }
  return keepExtension ? stem + extension : stem;
}

std::string Text(const std::filesystem::path& path) { return os::PathToUtf8(path); }

}  // namespace

DialogStart FitDialogStart(const std::filesystem::path& folder, const std::filesystem::path& fileName,
                           std::size_t extensionRoom,
                           const std::function<bool(const std::filesystem::path&)>& folderOpens) {
  const std::size_t longest = kLongestDialogPath - std::min(extensionRoom, kLongestDialogPath);
  const std::wstring name = fileName.wstring();
  const std::wstring extension = fileName.has_stem() ? fileName.extension().wstring() : std::wstring();
  const std::size_t stem = name.size() - extension.size();
  // Without a name the folder still has to leave room for the one the user
  // will type.
  const std::size_t needed = name.empty() ? kShortestKeptStem : extension.size() + std::min(stem, kShortestKeptStem);

  DialogStart start{folder, fileName, {}};
  while (!start.folder.empty() && RoomForName(start.folder.wstring(), longest) < needed) {
    std::filesystem::path parent = start.folder.parent_path();
    if (parent == start.folder) {
      break;  // a root: the name is cut to what it leaves
    }
    start.folder = std::move(parent);
  }
  // A folder the dialog cannot open (it is not there) leaves the dialog in
  // one of its own: the name has to fit there.
  const bool opens = start.folder.empty() || !folderOpens || folderOpens(start.folder);
  start.fileName = CutName(name, extension, RoomForName(opens ? start.folder.wstring() : std::wstring(), longest));

  const bool folderChanged = start.folder != folder;
  const bool nameChanged = start.fileName != fileName;
  if (!folderChanged && !nameChanged) {
    return start;
  }
  start.notice = fmt::format("The file dialog takes at most {} characters for a folder and a file name together.",
                             kLongestDialogPath);
  if (folderChanged) {
    start.notice +=
        start.folder.empty()
            ? fmt::format(" The folder {} is too deep for it, so it starts in a folder of its own.", Text(folder))
            : fmt::format(" The folder {} is too deep for it, so it starts in {}.", Text(folder), Text(start.folder));
  }
  if (nameChanged) {
    start.notice += start.fileName.empty()
                        ? fmt::format(" The name {} is too long for it, so it proposes none.", Text(fileName))
                        : fmt::format(" The name {} is too long for it, so it proposes {} instead.", Text(fileName),
                                      Text(start.fileName));
  }
  return start;
}

std::size_t LongestAddedExtension(const std::vector<FileFilter>& filters) {
  std::size_t longest = 0;
  for (const FileFilter& filter : filters) {
    const std::string first = filter.pattern.substr(0, filter.pattern.find(';'));
    const std::size_t dot = first.rfind('.');
    if (dot == std::string::npos || first.find('*', dot) != std::string::npos) {
      continue;
    }
    longest = std::max(longest, os::Utf8ToPath(first.substr(dot)).wstring().size());
  }
  return longest;
}

}  // namespace qv::win::file_dialog
