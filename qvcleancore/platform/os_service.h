#pragma once

// The operating-system questions the program asks (which Windows, which
// processor, what kind of process, opening a file with its application) and
// the known folders it needs, behind two small interfaces whose Windows
// implementations live in the platform layer (qv::pal::windows). The texts
// the answers are made of are portable and computed here, so that every
// machine architecture can be tested on any host.

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv::iface::core {

class IOService {
 public:
  // The owner deletes the service through the interface.
  virtual ~IOService() = default;
  // "Win10 or newer", "Win8" or "Win7".
  virtual std::string GetOSName() const = 0;
  // "x64", or "x64 on {native}" when the system's own architecture differs.
  virtual std::string GetArchitecture() const = 0;
  // Such as "64-bit application on 64-bit Windows".
  virtual std::string GetProcessDescription() const = 0;
  // Opens the path (or address) with its associated application: 0 opened,
  // 1 file not found, 2 path not found, 3 out of memory or resources, 4 any
  // other failure.
  virtual int OpenWithShell(const std::filesystem::path& path) const = 0;
};

// Every answer is an empty path when the system cannot give it.
class IPathProvider {
 public:
  virtual std::filesystem::path GetLocalAppDataFolder() const = 0;
  virtual std::filesystem::path GetDocumentsFolder() const = 0;
  // The running executable file itself, not its folder.
  virtual std::filesystem::path GetExecutablePath() const = 0;

 protected:
  // The owner holds and deletes the concrete provider.
  ~IPathProvider() = default;
};

}  // namespace qv::iface::core

namespace qv {

// The processor architecture of the machine. The program itself is x64.
enum class MachineArchitecture : std::int32_t { Unknown = 0, X86 = 1, X64 = 2, Arm64 = 3, Arm = 4 };

// "x86", "x64", "arm64", "arm"; "unknown" for any other value.
std::string ArchitectureName(MachineArchitecture architecture);
// "32-bit", "64-bit", "ARM64", "ARM"; "unknown" for any other value.
std::string ArchitectureLabel(MachineArchitecture architecture);

// The native machine type that IsWow64Process2 reports: 0x014C x86, 0x01C4
// arm, 0x8664 x64, 0xAA64 arm64; anything else x64.
MachineArchitecture ArchitectureFromMachineType(std::uint16_t machine);
// The processor architecture of GetNativeSystemInfo: 0 x86, 5 arm, 9 x64,
// 12 arm64; anything else unknown.
MachineArchitecture ArchitectureFromProcessorArchitecture(std::uint16_t processorArchitecture);

// The x64 program's architecture text on a machine of that native
// architecture: "x64" on x64 and unknown machines, else "x64 on {name}".
std::string ArchitectureText(MachineArchitecture native);
// The x64 program's process description on a machine of that native
// architecture.
std::string ProcessDescriptionText(MachineArchitecture native);
// The Windows name for the answers of the two version tests (10.0 and 6.2).
std::string OSNameText(bool atLeastWindows10, bool atLeastWindows8);
// The result code of OpenWithShell for ShellExecute's return value: above
// 32 opened (0); 0 out of memory (3); 2 file not found (1); 3 path not found
// (2); anything else 4.
int ShellOpenResult(std::intptr_t shellExecuteResult);

}  // namespace qv
