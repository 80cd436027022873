#include "qvcore/panes/mididevicehelpers.h"

#include <string>
#include <utility>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"

namespace qv {

namespace midi_device_helpers {

// The program's title, the caption of every message here.
constexpr int kCaptionString = 453;
constexpr int kButtonsOk = 0;
constexpr int kNoIcon = 0;

MidiDeviceLists& Installed() {
  static MidiDeviceLists lists;
  return lists;
}

std::vector<MidiDeviceEntry> Outputs() {
  const auto& list = Installed().outputs;
  return list ? list() : std::vector<MidiDeviceEntry>{};
}

std::vector<MidiDeviceEntry> Inputs() {
  const auto& list = Installed().inputs;
  return list ? list() : std::vector<MidiDeviceEntry>{};
}

MidiDeviceSelection DefaultSelection() {
  const auto& select = Installed().defaultSelection;
  return select ? select() : MidiDeviceSelection{};
}

// The name of the first listed device with that number; empty when none.
std::string NameOf(const std::vector<MidiDeviceEntry>& devices, std::int32_t id) {
  for (const MidiDeviceEntry& device : devices) {
    if (device.id == id) {
      return device.name;
    }
  }
  return {};
}

// The listed device with that number, or the number alone.
MidiDeviceChoice ChoiceOf(std::int32_t id, const std::vector<MidiDeviceEntry>& devices) {
  for (const MidiDeviceEntry& device : devices) {
    if (device.id == id) {
      return {device, true};
    }
  }
  return {{id, {}}, true};
}

void Tell(IQVCoreContext& context, const std::string& text) {
  // Stateless: one of our own serves when the context hands out none.
  ResourceInterface fallback;
  ResourceInterface* resources = context.GetResourceInterface();
  (resources != nullptr ? resources : &fallback)->ShowMessage(nullptr, text, kCaptionString, kButtonsOk, kNoIcon);
}

std::string DeviceSetText(const char* side, const std::string& name, std::int32_t number) {
  const std::string prefix = std::string("MIDI ") + side + " device set to ";
  if (name.empty()) {
    return prefix + "device no " + std::to_string(number) + ".";
  }
  return prefix + name + " (device no " + std::to_string(number) + ").";
}

}  // namespace midi_device_helpers

MidiDeviceLists InstallMidiDeviceLists(MidiDeviceLists lists) {
  return std::exchange(midi_device_helpers::Installed(), std::move(lists));
}

const MidiDeviceLists& GetMidiDeviceLists() { return midi_device_helpers::Installed(); }

MidiDeviceChoice DefaultMidiInSelection() {
  const MidiDeviceSelection selection = midi_device_helpers::DefaultSelection();
  if (!selection.hasInputDevice) {
    return {};
  }
  return midi_device_helpers::ChoiceOf(selection.recordDevice, midi_device_helpers::Inputs());
}

MidiDeviceChoice DefaultMidiOutSelection() {
  const MidiDeviceSelection selection = midi_device_helpers::DefaultSelection();
  if (!selection.hasOutputDevice) {
    return {};
  }
  return midi_device_helpers::ChoiceOf(selection.playDevice, midi_device_helpers::Outputs());
}

void ConfigureMidiInDevice(IQVCoreContext& context) {
  MidiDeviceSelection selection = midi_device_helpers::DefaultSelection();
  if (!selection.hasInputDevice) {
    midi_device_helpers::Tell(context, "No MIDI input devices were found. You may need to reconfigure your system");
    return;
  }
  // Only the record device: the outputs are configured on their own.
  selection.hasOutputDevice = false;
  ControlFlags::ApplyDefaultMidiDevices(context.GetControlFlags(), selection);
  const std::string name = midi_device_helpers::NameOf(midi_device_helpers::Inputs(), selection.recordDevice);
  midi_device_helpers::Tell(context, midi_device_helpers::DeviceSetText("in", name, selection.recordDevice));
}

void ConfigureMidiOutDevice(IQVCoreContext& context) {
  MidiDeviceSelection selection = midi_device_helpers::DefaultSelection();
  if (!selection.hasOutputDevice) {
    midi_device_helpers::Tell(context, "No MIDI output devices were found. You may need to reconfigure your system");
    return;
  }
  selection.hasInputDevice = false;
  ControlFlags::ApplyDefaultMidiDevices(context.GetControlFlags(), selection);
  const std::string name = midi_device_helpers::NameOf(midi_device_helpers::Outputs(), selection.playDevice);
  midi_device_helpers::Tell(context, midi_device_helpers::DeviceSetText("out", name, selection.playDevice));
}

}  // namespace qv
