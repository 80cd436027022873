/*
 * Turns raw system answers into the program's own codes and texts, without calling the system
 * itself. The two ArchitectureFrom functions map native numbers to the enum, and the text
 * functions then word that value for a program that is taken to be x64. Each function depends on
 * its arguments alone.
 */
#include "qvcleancore/platform/os_service.h"

#include <fmt/format.h>

namespace qv {

std::string ArchitectureName(MachineArchitecture architecture) {
  switch (architecture) {
    case MachineArchitecture::X86:
      return "x86";
    case MachineArchitecture::X64:
      return "x64";
    case MachineArchitecture::Arm64:
      return "arm64";
    case MachineArchitecture::Arm:
      return "arm";
    default:
      return "unknown";
  }
}

std::string ArchitectureLabel(MachineArchitecture architecture) {
  switch (architecture) {
    case MachineArchitecture::X86:
      return "32-bit";
    case MachineArchitecture::X64:
      return "64-bit";
    case MachineArchitecture::Arm64:
      return "ARM64";
    case MachineArchitecture::Arm:
      return "ARM";
    default:
      return "unknown";
  }
}

MachineArchitecture ArchitectureFromMachineType(std::uint16_t machine) {
  switch (machine) {
    case 0x014C:
      return MachineArchitecture::X86;
    case 0x01C4:
      return MachineArchitecture::Arm;
    case 0xAA64:
      return MachineArchitecture::Arm64;
    // 0x8664 has no case of its own and arrives here together with unrecognised values, so this
    // path never yields Unknown, unlike the processor-architecture mapping below.
    default:
      return MachineArchitecture::X64;
  }
}

MachineArchitecture ArchitectureFromProcessorArchitecture(std::uint16_t processorArchitecture) {
  switch (processorArchitecture) {
    case 0:
      return MachineArchitecture::X86;
    case 5:
      return MachineArchitecture::Arm;
    case 9:
      return MachineArchitecture::X64;
    case 12:
      return MachineArchitecture::Arm64;
    default:
      return MachineArchitecture::Unknown;
  }
}

std::string ArchitectureText(MachineArchitecture native) {
  const std::string program = ArchitectureName(MachineArchitecture::X64);
  // An unknown machine is worded like a matching one, so no "x64 on unknown" can appear; Arm64
  // gives "x64 on arm64".
  if (native == MachineArchitecture::X64 || native == MachineArchitecture::Unknown) {
    return program;
  }
  return fmt::format("{} on {}", program, ArchitectureName(native));
}

std::string ProcessDescriptionText(MachineArchitecture native) {
  const std::string program = ArchitectureLabel(MachineArchitecture::X64);
  switch (native) {
    case MachineArchitecture::X64:
      return fmt::format("{} application on {} Windows", program, program);
    case MachineArchitecture::Arm64:
      return fmt::format("{} application under ARM64 emulation", program);
    case MachineArchitecture::X86:
    case MachineArchitecture::Arm:
      return fmt::format("{} application on {} Windows", program, ArchitectureLabel(native));
    // Unknown ends here as "64-bit application", with no statement about Windows, while X86 above
    // gives "64-bit application on 32-bit Windows".
    default:
      return fmt::format("{} application", program);
  }
}

std::string OSNameText(bool atLeastWindows10, bool atLeastWindows8) {
  // The newer version is tested first because such a system passes both tests; in the other order
  // it would be named "Win8".
  if (atLeastWindows10) {
    return "Win10 or newer";
  }
  return atLeastWindows8 ? "Win8" : "Win7";
}

int ShellOpenResult(std::intptr_t shellExecuteResult) {
  // The boundary itself is a failure: 33 gives 0, but 32 falls through to 4, as does a negative
  // value.
  if (shellExecuteResult > 32) {
    return 0;
  }
  switch (shellExecuteResult) {
    case 0:
      return 3;
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      return 4;
  }
}

}  // namespace qv
