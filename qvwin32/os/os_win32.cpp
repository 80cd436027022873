// The Windows build's answers to the portable operating-system questions of
// common/os.h.

#include "common/os.h"

#include <windows.h>

#include <cstdlib>
#include <utility>

#include "common/utf8.h"

namespace qv::os {

namespace {
// AreFileApisANSI reports a setting of the whole process that can change, so the code page is
// asked for at each conversion and not kept.
UINT FileApiCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }
}  // namespace

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(::GetCurrentThreadId()); }

// A character the code page lacks is replaced by a substitute, so the result may not lead back to
// the same file. PathToUtf8 does not depend on the code page.
std::string PathToNarrow(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) {
    return {};
  }
  const UINT cp = FileApiCodePage();
  // The first call only measures. The length is passed explicitly, so the size counts no end mark
  // and fits the string exactly.
  const int size = ::WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    return {};
  }
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::filesystem::path NarrowToPath(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const UINT cp = FileApiCodePage();
  const int size = ::MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return std::filesystem::path(wide);
}

std::string PathToUtf8(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) {
    return {};
  }
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    return {};
  }
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

namespace {
// An empty text returns early because the system call takes a length of 0 as an error.
std::wstring WideFrom(UINT codePage, std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}
}  // namespace

std::filesystem::path Utf8ToPath(std::string_view text) {
  // Bytes that are not UTF-8 become U+FFFD rather than cutting the path.
  return std::filesystem::path(WideFrom(CP_UTF8, utf8::Repair(text)));
}

std::string LegacyTextToUtf8(std::string_view text) {
  if (utf8::IsValid(text)) {
    return std::string(text);
  }
  // A lone byte 0xE9, for example, is not valid UTF-8; under code page 1252 it becomes U+00E9 and
  // leaves as the two bytes C3 A9. The path serves only as a carrier for the wide text.
  return PathToUtf8(std::filesystem::path(WideFrom(CP_ACP, text)));
}

std::error_code CreateNewFile(const std::filesystem::path& path) {
  // CREATE_NEW checks and creates in one step, so of two callers racing for a name only one
  // succeeds. The new file is left empty.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      // The generic code lets portable callers test for a taken name without knowing Win32
      // numbers.
      return std::make_error_code(std::errc::file_exists);
    }
    return {static_cast<int>(error), std::system_category()};
  }
  ::CloseHandle(file);
  return {};
}

// Data still in a stream's own buffer is not reached, so the stream must be flushed first.
std::error_code FlushFileToDisk(const std::filesystem::path& path) {
  // The cache holds a file's data per file, not per handle: a handle of its
  // own flushes what the stream wrote.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {static_cast<int>(::GetLastError()), std::system_category()};
  }
  std::error_code result;
  if (::FlushFileBuffers(file) == 0) {
    // Read before CloseHandle, which may change the last error.
    result = {static_cast<int>(::GetLastError()), std::system_category()};
  }
  ::CloseHandle(file);
  return result;
}

std::error_code MoveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Between volumes the move is a copy followed by a delete, so it is not one atomic step there.
  // The write-through flag holds the return until the move has reached the disk.
  if (::MoveFileExW(from.c_str(), to.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0) {
    return {};
  }
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

std::string SystemErrorMessage(const std::error_code& error) {
  // Only codes of the system category are Win32 numbers that FormatMessage can look up.
  if (error.category() != std::system_category()) {
    return error.message();
  }
  char* buffer = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error.value()), 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : "error " + std::to_string(error.value());
  if (buffer != nullptr) {
    ::LocalFree(buffer);
  }
  // System messages usually end in a line break, which would split the text they are put into.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

bool ReadEnvironment(const char* name, std::string& value) {
  // The Win32 environment tells an empty variable from a missing one; the C
  // runtime's copy does not.
  ::SetLastError(ERROR_SUCCESS);
  DWORD size = ::GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
      return false;
    }
    value.clear();
    return true;
  }
  std::string text(size, '\0');
  // The first call counts the end mark, the second does not: for the value abc they return 4 and
  // 3, and the resize drops the extra character.
  size = ::GetEnvironmentVariableA(name, text.data(), size);
  text.resize(size);
  value = std::move(text);
  return true;
}

bool SetEnvironment(const char* name, const std::string& value) {
  // ReadEnvironment asks the Win32 environment; code that uses getenv reads
  // the C runtime's copy, so both are kept in step.
  const bool set = ::SetEnvironmentVariableA(name, value.c_str()) != 0;
  // _putenv_s with an empty value removes the variable, from the Win32 environment too, which
  // would undo the call above.
  if (!value.empty()) {
    _putenv_s(name, value.c_str());
  }
  return set;
}

}  // namespace qv::os
