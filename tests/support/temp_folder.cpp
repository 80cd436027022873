#include "tests/support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace qv::test {

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  const auto base = std::filesystem::temp_directory_path();
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("qvtest-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      m_path = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder under " + base.string());
}

namespace {

#ifdef _WIN32
// Removes a folder and everything in it through the wide Win32 calls on the
// path's extended form ("\\?\"), which has no 260-character limit: the
// library's removal goes through the C runtime, whose folder listing stops
// at that length, and has been seen to loop for ever there under Wine. Each
// entry is listed once and tried once; what cannot go stays.
void RemoveTree(const std::wstring& folder) {
  std::vector<std::pair<std::wstring, bool>> entries;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") {
        continue;
      }
      // A link to a folder is removed as a link, never followed.
      const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
      entries.emplace_back(folder + L"\\" + name, isFolder);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  for (const auto& [path, isFolder] : entries) {
    if (isFolder) {
      RemoveTree(path);
    } else {
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!::DeleteFileW(path.c_str())) {
        ::RemoveDirectoryW(path.c_str());
      }
    }
  }
  ::RemoveDirectoryW(folder.c_str());
}
#endif

}  // namespace

TempFolder::~TempFolder() {
#ifdef _WIN32
  // The path is absolute: the system's temporary folder is.
  std::wstring path = m_path.wstring();
  for (wchar_t& c : path) {
    c = c == L'/' ? L'\\' : c;
  }
  RemoveTree(L"\\\\?\\" + path);
#else
  std::error_code error;
  std::filesystem::remove_all(m_path, error);
#endif
}

std::filesystem::path TempFolder::WriteFile(std::string_view name, std::string_view contents) const {
  auto path = m_path / std::filesystem::path(name);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return path;
}

std::filesystem::path TempFolder::WriteOldFile(std::string_view name, std::string_view contents,
                                               std::chrono::seconds age) const {
  const auto path = WriteFile(name, contents);
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
  return path;
}

std::string TempFolder::ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qv::test
