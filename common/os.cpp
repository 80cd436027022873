#include "common/os.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cstdio>
#endif

namespace qv::os {

#ifdef _WIN32

namespace {
UINT FileApiCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }
}  // namespace

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(::GetCurrentThreadId()); }

std::string PathToNarrow(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) {
    return {};
  }
  const UINT cp = FileApiCodePage();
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

std::error_code MoveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0) {
    return {};
  }
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

std::string SystemErrorMessage(const std::error_code& error) {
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
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

#else

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(::gettid()); }

std::string PathToNarrow(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path NarrowToPath(const std::string& text) { return std::filesystem::path(text); }

std::error_code MoveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error == std::errc::cross_device_link) {
    error.clear();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) {
      std::filesystem::remove(from, error);
    }
  }
  return error;
}

std::string SystemErrorMessage(const std::error_code& error) { return error.message(); }

#endif

bool ReadEnvironment(const char* name, std::string& value) {
#ifdef _WIN32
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
  size = ::GetEnvironmentVariableA(name, text.data(), size);
  text.resize(size);
  value = std::move(text);
  return true;
#else
  const char* raw = std::getenv(name);
  if (raw == nullptr) {
    return false;
  }
  value = raw;
  return true;
#endif
}

bool SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  // ReadEnvironment asks the Win32 environment; code that uses getenv reads
  // the C runtime's copy, so both are kept in step.
  const bool set = ::SetEnvironmentVariableA(name, value.c_str()) != 0;
  if (!value.empty()) {
    _putenv_s(name, value.c_str());
  }
  return set;
#else
  return ::setenv(name, value.c_str(), 1) == 0;
#endif
}

}  // namespace qv::os
