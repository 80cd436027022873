/*
 * Lists the MIDI devices, makes their players and applies the default devices, all through
 * functions the platform installs. Two function-local statics hold those functions, and the
 * helpers call them anew on each request, so no device list is cached here. Input and output share
 * DefaultChoice and Configure, with a Side record telling them which fields and which list to use.
 * Installation has to come before the first query, since an empty function yields an empty result
 * and no error.
 */
#include "qvcore/panes/mididevicehelpers.h"

#include <string>
#include <utility>

#include "common/log.h"
#include "common/outside_text.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"

namespace qv {

namespace midi_device_helpers {


MidiDeviceLists& Installed() {
  // Built on first use, so an installation made while other statics are still being initialised
  // finds it ready. The reference lets the install function replace the contents in place.
  static MidiDeviceLists lists;
  return lists;
}

MidiPlayers& InstalledPlayers() {
  static MidiPlayers players;
  return players;
}

std::vector<MidiDeviceEntry> Outputs() {
  const auto& list = Installed().outputs;
  // The test is needed because calling an empty std::function throws.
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

// The first listed device with that number, or the number alone.
MidiDeviceChoice ChoiceOf(std::int32_t id, const std::vector<MidiDeviceEntry>& devices) {
  for (const MidiDeviceEntry& device : devices) {
    if (device.id == id) {
      return {device, true};
    }
  }
  // Still valid, because the system named this device as its default. With 0, 1 and -1 listed, id
  // 7 gives {7, no name}, and Configure takes the empty name as its sign to show the number.
  return {{id, {}}, true};
}

// Stateless: one of our own serves when the context hands out none.
template <typename... Args>
int ShowDeviceMessage(IQVCoreContext& context, Args... args) {
  ResourceInterface fallback;
  ResourceInterface* resources = context.GetResourceInterface();
  // The arguments pass straight through, so one template serves both the plain text from Tell and
  // the string id from ConfirmMixedMapperDevices. The fallback lives until the call returns.
  return (resources != nullptr ? resources : &fallback)->ShowMessage(nullptr, args...);
}

void Tell(IQVCoreContext& context, const std::string& text) {
  ShowDeviceMessage(context, std::string_view(text), kProgramTitleStringId, message_box::kButtonsOk,
                    message_box::kIconNone);
}

// What tells the input side from the output side.
struct Side {
  const char* word;  // "in" or "out"
  const char* noDevice;
  // Pointers to members, applied to a selection: selection.*side.found reads hasInputDevice for
  // kInput and hasOutputDevice for kOutput.
  bool MidiDeviceSelection::*found;
  bool MidiDeviceSelection::*otherFound;
  std::int32_t MidiDeviceSelection::*device;  // the one named to the user
  std::vector<MidiDeviceEntry> (*list)();
};

constexpr Side kInput{"in",
                      "No MIDI input devices were found. You may need to reconfigure your system",
                      &MidiDeviceSelection::hasInputDevice,
                      &MidiDeviceSelection::hasOutputDevice,
                      &MidiDeviceSelection::recordDevice,
                      &Inputs};
// Mirrors kInput: the found and otherFound members change places. Configure relies on this when it
// switches the opposite side off.
constexpr Side kOutput{"out",
                       "No MIDI output devices were found. You may need to reconfigure your system",
                       &MidiDeviceSelection::hasOutputDevice,
                       &MidiDeviceSelection::hasInputDevice,
                       &MidiDeviceSelection::playDevice,
                       &Outputs};

MidiDeviceChoice DefaultChoice(const Side& side) {
  const MidiDeviceSelection selection = DefaultSelection();
  // Checked before the device number is read, as the number means nothing when the side has no
  // device. The empty choice returned is the not valid one.
  if (!(selection.*side.found)) {
    return {};
  }
  return ChoiceOf(selection.*side.device, side.list());
}

void Configure(IQVCoreContext& context, const Side& side) {
  // A local copy, so clearing a flag below does not touch what the platform reports next time.
  MidiDeviceSelection selection = DefaultSelection();
  if (!(selection.*side.found)) {
    Tell(context, side.noDevice);
    return;
  }
  // This side only: each side is configured on its own.
  selection.*side.otherFound = false;
  // Has to follow the clearing above, or configuring the input would set the output devices as
  // well.
  ControlFlags::ApplyDefaultMidiDevices(context.GetControlFlags(), selection);
  const std::int32_t number = selection.*side.device;
  // A default device missing from the list is named by its number.
  const std::string name = ChoiceOf(number, side.list()).entry.name;
  const std::string prefix = std::string("MIDI ") + side.word + " device set to ";
  // Device 2 listed as "Synth" gives "MIDI in device set to Synth (device no 2).", and without a
  // name "MIDI in device set to device no 2." A listed device whose name is empty takes the second
  // form too.
  Tell(context, name.empty() ? prefix + "device no " + std::to_string(number) + "."
                             : prefix + name + " (device no " + std::to_string(number) + ").");
}

}  // namespace midi_device_helpers

void LogMidiDevices() {
  // Device names come from drivers: escaped like any outside text.
  for (const MidiDeviceEntry& device : midi_device_helpers::Outputs()) {
    QV_LOG_INFO("MIDI output device {}: {}", device.id, OutsideText(device.name));
  }
  for (const MidiDeviceEntry& device : midi_device_helpers::Inputs()) {
    QV_LOG_INFO("MIDI input device {}: {}", device.id, OutsideText(device.name));
  }
}

std::vector<MidiDeviceEntry> ListMidiOutputDevices() { return midi_device_helpers::Outputs(); }

std::vector<MidiDeviceEntry> ListMidiInputDevices() { return midi_device_helpers::Inputs(); }

MidiPlayers InstallMidiPlayers(MidiPlayers players) {
  // Replaces both makers at once and hands back the old pair, which a caller can install again to
  // restore them. A maker left empty in the new pair is not filled from the old one.
  return std::exchange(midi_device_helpers::InstalledPlayers(), std::move(players));
}

std::unique_ptr<play::INotePlayer> MakeNotePlayer(std::int32_t deviceId) {
  const auto& make = midi_device_helpers::InstalledPlayers().notePlayer;
  // Null can also come from the maker itself, so callers test the result even when one is
  // installed.
  return make ? make(deviceId) : nullptr;
}

std::unique_ptr<play::IMetronomePlayer> MakeMetronomePlayer() {
  const auto& make = midi_device_helpers::InstalledPlayers().metronomePlayer;
  return make ? make() : nullptr;
}

MidiDeviceLists InstallMidiDeviceLists(MidiDeviceLists lists) {
  return std::exchange(midi_device_helpers::Installed(), std::move(lists));
}

// Refers to the live record, not a copy: a later InstallMidiDeviceLists changes what the caller
// sees through it.
const MidiDeviceLists& GetMidiDeviceLists() { return midi_device_helpers::Installed(); }

MidiDeviceChoice DefaultMidiInSelection() { return midi_device_helpers::DefaultChoice(midi_device_helpers::kInput); }

MidiDeviceChoice DefaultMidiOutSelection() { return midi_device_helpers::DefaultChoice(midi_device_helpers::kOutput); }

void ConfigureMidiInDevice(IQVCoreContext& context) {
  midi_device_helpers::Configure(context, midi_device_helpers::kInput);
}

void ConfigureMidiOutDevice(IQVCoreContext& context) {
  midi_device_helpers::Configure(context, midi_device_helpers::kOutput);
}

namespace MidiManager {

bool ConfirmMixedMapperDevices(IQVCoreContext& context) {
  constexpr int kMixedMapperQuestion = 435;
  // Any answer other than Yes counts as a refusal.
  return midi_device_helpers::ShowDeviceMessage(context, kMixedMapperQuestion, kProgramTitleStringId,
                                                message_box::kButtonsYesNo,
                                                message_box::kIconWarning) == message_box::kAnswerYes;
}

}  // namespace MidiManager

}  // namespace qv
