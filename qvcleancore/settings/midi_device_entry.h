#pragma once

// One MIDI device of a device list: its winmm device number (-1, the MIDI
// mapper, among the outputs) and the product name the device reports.

#include <cstdint>
#include <string>

namespace qv {

struct MidiDeviceEntry {
  std::int32_t id = 0;
  // The bytes of the device's product name as the system gives them (its
  // ANSI code page), at most 31.
  std::string name;
  friend bool operator==(const MidiDeviceEntry&, const MidiDeviceEntry&) = default;
};

}  // namespace qv
