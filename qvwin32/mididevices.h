#pragma once

// The system's MIDI devices as winmm reports them: the device lists of the
// settings commands and dialogs, and the default devices proposed on the
// first start and by the start-up device configuration. No device is opened
// here (midi/mididevicemanager.h opens them).

#include <cstdint>
#include <vector>

#include "qvcleancore/settings/midi_device_entry.h"
#include "qvcleancore/settings/midi_device_selection.h"

namespace qv::win {

// Every output device in number order, then the MIDI mapper (id -1), which
// is there even when the system has no output device.
std::vector<MidiDeviceEntry> GetMidiOutputDevices();
// Every input device in number order; empty without input devices.
std::vector<MidiDeviceEntry> GetMidiInputDevices();
// The output whose technology comes first among FM synthesizer, synthesizer,
// square-wave synthesizer, MIDI port and MIDI mapper (device 0 when none
// has one of them) for all four outputs, and input 0. A side without devices
// is logged as a warning and keeps its flag clear. Never throws.
MidiDeviceSelection GetDefaultMidiDeviceSelection();
// Whether the output can cache patches (MIDICAPS_CACHE); false when its
// capabilities cannot be read, as for a number that names no device.
bool DeviceSupportsPatchCaching(std::int32_t id);

}  // namespace qv::win
