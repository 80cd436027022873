#pragma once

// The Windows answers to the program's operating-system questions and its
// known folders. Neither class holds any data; both may be called from any
// thread.

#include "qvcleancore/platform/os_service.h"

namespace qv::pal::windows {

class OSService final : public iface::core::IOService {
 public:
  std::string GetOSName() const override;
  std::string GetArchitecture() const override;
  std::string GetProcessDescription() const override;
  int OpenWithShell(const std::filesystem::path& path) const override;
};

class PathProvider final : public iface::core::IPathProvider {
 public:
  std::filesystem::path GetLocalAppDataFolder() const override;
  std::filesystem::path GetDocumentsFolder() const override;
  std::filesystem::path GetExecutablePath() const override;
};

// The machine's own architecture: IsWow64Process2 when kernel32 has it,
// else GetNativeSystemInfo.
MachineArchitecture GetNativeArchitecture();

}  // namespace qv::pal::windows
