#pragma once

// The system's MIDI devices as winmm reports them: the device lists of the
// settings commands and dialogs, and the default devices proposed on the
// first start and by the start-up device configuration. No device is opened
// here (midi/mididevicemanager.h opens them).

#include <cstdint>
#include <thread>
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

// Has winmm load the system's MIDI drivers on a thread of its own while the
// program starts. winmm loads them on the first question about devices, and
// under Wine that loading (the sound system's driver found and probed) took
// 50 to 70 ms of the start, before the first window showed. Nothing is
// opened or kept: the device lists ask winmm as before, and one that comes
// while the loading runs waits for it inside winmm. The end of the object
// waits for the thread's.
class MidiDriverWarmUp {
 public:
  MidiDriverWarmUp();
  ~MidiDriverWarmUp();
  MidiDriverWarmUp(const MidiDriverWarmUp&) = delete;
  MidiDriverWarmUp& operator=(const MidiDriverWarmUp&) = delete;

 private:
  std::thread m_thread;
};

}  // namespace qv::win
