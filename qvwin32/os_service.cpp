#include "qvwin32/os_service.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "common/os.h"

namespace qv::pal::windows {

namespace {

using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);

// Whether the running system is at least that version (service pack major
// included), asked the documented way rather than through GetVersionEx,
// which lies to programs without a manifest.
bool IsAtLeastWindowsVersion(DWORD major, DWORD minor, WORD servicePackMajor) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = major;
  info.dwMinorVersion = minor;
  info.wServicePackMajor = servicePackMajor;
  DWORDLONG mask = 0;
  mask = ::VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = ::VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = ::VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return ::VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

std::filesystem::path KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR text = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(id, 0, nullptr, &text);
  std::filesystem::path folder;
  if (SUCCEEDED(result) && text != nullptr) {
    folder = std::filesystem::path(std::wstring(text));
  }
  // The shell may hand out a buffer even when it fails.
  ::CoTaskMemFree(text);
  return folder;
}

}  // namespace

MachineArchitecture GetNativeArchitecture() {
  // Only look in the already loaded kernel32: the function is missing before
  // Windows 10 1709, and loading a module for it is not worth it.
  if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll"); kernel != nullptr) {
    const auto isWow64Process2 =
        reinterpret_cast<IsWow64Process2Function>(reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process2")));
    USHORT processMachine = 0;
    USHORT nativeMachine = 0;
    if (isWow64Process2 != nullptr && isWow64Process2(::GetCurrentProcess(), &processMachine, &nativeMachine)) {
      return ArchitectureFromMachineType(nativeMachine);
    }
  }
  SYSTEM_INFO info{};
  ::GetNativeSystemInfo(&info);
  return ArchitectureFromProcessorArchitecture(info.wProcessorArchitecture);
}

std::string OSService::GetOSName() const {
  const bool atLeast10 = IsAtLeastWindowsVersion(10, 0, 0);
  return OSNameText(atLeast10, atLeast10 || IsAtLeastWindowsVersion(6, 2, 0));
}

std::string OSService::GetArchitecture() const { return ArchitectureText(GetNativeArchitecture()); }

std::string OSService::GetProcessDescription() const { return ProcessDescriptionText(GetNativeArchitecture()); }

int OSService::OpenWithShell(const std::filesystem::path& path) const {
  // The narrow name in the code page the file functions use, as ShellExecuteA
  // reads it.
  const std::string narrow = os::PathToNarrow(path);
  const HINSTANCE result = ::ShellExecuteA(nullptr, "open", narrow.c_str(), nullptr, nullptr, SW_SHOW);
  return ShellOpenResult(reinterpret_cast<std::intptr_t>(result));
}

std::filesystem::path PathProvider::GetLocalAppDataFolder() const { return KnownFolder(FOLDERID_LocalAppData); }

std::filesystem::path PathProvider::GetDocumentsFolder() const { return KnownFolder(FOLDERID_Documents); }

std::filesystem::path PathProvider::GetExecutablePath() const {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return {};
    }
    // A full buffer may hold a cut name: ask again with twice the room.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace qv::pal::windows
