// The Settings menu's device and MIDI file commands: each fills its dialog's
// record from the settings, runs the dialog and, on OK only, stores the
// record back. Without devices to choose from the device commands say so and
// open no dialog.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/midisongbuilder.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/metronomedlg.h"
#include "qvcore/dlg/midifileprefsdlg.h"
#include "qvcore/dlg/mididevicedlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/panes/mididevicehelpers.h"

namespace qv {

namespace frame_settings {

constexpr int kNoMidiDevicesString = 24;
constexpr int kNoMidiOutputDevicesString = 432;
// Devices carry signed numbers but the settings keep them unsigned, so a stored 4294967295 is this
// device once cast back.
constexpr std::int32_t kMidiMapperId = -1;
constexpr std::int32_t kRecordBit = 1;
constexpr std::int32_t kPlayBit = 2;
constexpr std::uint8_t kDefaultBeatsPerBar = 4;

// The names of the devices, the one with that number selected (none when
// absent).
ComboItems DeviceItems(const std::vector<MidiDeviceEntry>& devices, std::uint32_t chosen) {
  // Relies on a new ComboItems having a negative selection. The first device with the number wins,
  // and its position is the list's size before its name is added: for the numbers -1, 0, 1 and a
  // chosen 0, the size is 1 at the match, so entry 1 is selected.
  ComboItems items;
  for (const MidiDeviceEntry& device : devices) {
    if (items.selected < 0 && device.id == static_cast<std::int32_t>(chosen)) {
      items.selected = static_cast<int>(items.items.size());
    }
    items.items.push_back(device.name);
  }
  return items;
}

// The number of the device selected in the box that lists these devices;
// the device before when none is selected.
std::uint32_t ChosenDevice(const std::vector<MidiDeviceEntry>& devices, int selected, std::uint32_t before) {
  // The negative test comes first because the cast would turn -1 into a huge index. Keeping the
  // number from before means that a device which is unplugged for now is not lost from the
  // settings by pressing OK.
  if (selected < 0 || static_cast<std::size_t>(selected) >= devices.size()) {
    return before;
  }
  return static_cast<std::uint32_t>(devices[static_cast<std::size_t>(selected)].id);
}

// Replaces the two metronome bits and leaves the others in the mode alone. For mode 5 with
// recording off and playing on, clearing both bits gives 4 and adding the play bit gives 6.
std::int32_t WithModeBits(std::int32_t mode, bool onRecord, bool onPlay) {
  return (mode & ~(kRecordBit | kPlayBit)) | (onRecord ? kRecordBit : 0) | (onPlay ? kPlayBit : 0);
}

// A setting of the metronome's click notes with its default; channels and
// patches are shown counted from one when the settings say so.
struct MetronomeNumber {
  const char* key;
  int defaultValue;
  // A pointer to member, so that one loop can fill all the dialog's numbers and another can store
  // them.
  int dlg::MetronomeArgs::*field;
  // Null for a number that is shown just as it is stored.
  bool ControlFlags::*oneBased;
};

// The load and the store both walk this table, so a new row is read and written without further
// code. The defaults are in stored form, before any offset for the user: a channel of 0 is shown
// as 1 when channels count from one.
const MetronomeNumber kMetronomeNumbers[] = {
    {"Metronome.CountIn", 0, &dlg::MetronomeArgs::countIn, nullptr},
    {"Metronome.DownPitch", 84, &dlg::MetronomeArgs::downPitch, nullptr},
    {"Metronome.DownVelocity", 110, &dlg::MetronomeArgs::downVelocity, nullptr},
    {"Metronome.DownDuration", 20, &dlg::MetronomeArgs::downDuration, nullptr},
    {"Metronome.DownChannel", 0, &dlg::MetronomeArgs::downChannel, &ControlFlags::oneBasedChannels},
    {"Metronome.DownPatch", 0, &dlg::MetronomeArgs::downPatch, &ControlFlags::oneBasedPatches},
    {"Metronome.UpPitch", 72, &dlg::MetronomeArgs::upPitch, nullptr},
    {"Metronome.UpVelocity", 75, &dlg::MetronomeArgs::upVelocity, nullptr},
    {"Metronome.UpDuration", 12, &dlg::MetronomeArgs::upDuration, nullptr},
    {"Metronome.UpChannel", 0, &dlg::MetronomeArgs::upChannel, &ControlFlags::oneBasedChannels},
    {"Metronome.UpPatch", 0, &dlg::MetronomeArgs::upPatch, &ControlFlags::oneBasedPatches},
};

// The null test must come first, as the flag is read through the member pointer. The offset is
// added on loading and subtracted on storing: a stored channel 9 is shown as 10 and goes back as
// 9.
int UserOffsetOf(const MetronomeNumber& number, const ControlFlags& flags) {
  return number.oneBased != nullptr && flags.*number.oneBased ? 1 : 0;
}

// The numerator of the time signature at the song's first tick; 4 when
// there is none.
std::uint8_t BeatsPerBarAtStart(const std::shared_ptr<ISong>& song) {
  if (song == nullptr) {
    return kDefaultBeatsPerBar;
  }
  // The signature found counts only if it stands at tick 0 itself; otherwise the default of 4
  // applies.
  const std::shared_ptr<TimeSig> timeSig = GetTimeSigAtTick(song->GetGlobalsList(), 0);
  return timeSig != nullptr && timeSig->GetTick() == 0 ? static_cast<std::uint8_t>(timeSig->GetNumerator())
                                                       : kDefaultBeatsPerBar;
}

}  // namespace frame_settings

void QVFrameWindow::RegisterSettingsCommands() {
  m_registry.Register(cmd::kMidiDevices, [this] { CMMidiDevices(); });
  m_registry.Register(cmd::kMetronome, [this] { CMMetronome(); });
  m_registry.Register(cmd::kMidiFilePreferences, [this] { CMMidiFilePreferences(); });
}

// The dialog works on a local record, and the settings change only after it returns 0. The same
// two device lists fill the boxes, go to the dialog and turn the selections back into device
// numbers; listing the devices again afterwards could shift the positions and store the wrong
// device.
void QVFrameWindow::CMMidiDevices() {
  const std::vector<MidiDeviceEntry> outputs = ListMidiOutputDevices();
  const std::vector<MidiDeviceEntry> inputs = ListMidiInputDevices();
  // The MIDI mapper is listed on every system: alone it is no device.
  bool hasOutput = false;
  for (const MidiDeviceEntry& device : outputs) {
    // With the mapper as the one output and no input the warning appears; with the mapper and one
    // input the dialog opens.
    hasOutput = hasOutput || device.id != frame_settings::kMidiMapperId;
  }
  // Declared outside the branch below because the reference may be bound to it and has to stay
  // valid until the message has been shown.
  ResourceInterface fallback;
  ResourceInterface& resources = m_resources != nullptr ? *m_resources : fallback;
  if (!hasOutput && inputs.empty()) {
    resources.ShowMessage(this, frame_settings::kNoMidiDevicesString, kProgramTitleStringId,
                          message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }
  // A reference to the context's own flags, so the assignments after the dialog change the live
  // settings directly.
  ControlFlags& flags = m_context->GetControlFlags();
  dlg::MidiDeviceArgs args;
  args.sendAllToPlayer = flags.allMidiOutput;
  args.echoWhileRecording = flags.passThrough;
  args.metronomeOnRecord = (flags.metronomeMode & frame_settings::kRecordBit) != 0;
  args.metronomeOnPlay = (flags.metronomeMode & frame_settings::kPlayBit) != 0;
  args.playerDevices = frame_settings::DeviceItems(outputs, flags.playerDevice);
  args.passThroughDevices = frame_settings::DeviceItems(outputs, flags.passThroughDevice);
  args.metronomeDevices = frame_settings::DeviceItems(outputs, flags.metronomeDevice);
  args.notePlayerDevices = frame_settings::DeviceItems(outputs, flags.notePlayerDevice);
  args.recorderDevices = frame_settings::DeviceItems(inputs, flags.recorderDevice);
  dlg::MidiDeviceDlg dialog(&args, *m_context, outputs, inputs);
  if (dlg::RunModal(m_factory, dialog, this, dlg::MidiDeviceDlg::kTemplateId) != 0) {
    return;
  }
  // Each box lists the devices in the order given, so its selection is the
  // device: two devices of one name stay apart.
  flags.playerDevice = frame_settings::ChosenDevice(outputs, args.playerDevices.selected, flags.playerDevice);
  flags.passThroughDevice =
      frame_settings::ChosenDevice(outputs, args.passThroughDevices.selected, flags.passThroughDevice);
  flags.metronomeDevice = frame_settings::ChosenDevice(outputs, args.metronomeDevices.selected, flags.metronomeDevice);
  flags.notePlayerDevice =
      frame_settings::ChosenDevice(outputs, args.notePlayerDevices.selected, flags.notePlayerDevice);
  flags.recorderDevice = frame_settings::ChosenDevice(inputs, args.recorderDevices.selected, flags.recorderDevice);
  flags.allMidiOutput = args.sendAllToPlayer;
  flags.passThrough = args.echoWhileRecording;
  // The metronome's device and these two mode bits are also edited by CMMetronome, so both
  // commands have to read and write them in the same way.
  flags.metronomeMode = frame_settings::WithModeBits(flags.metronomeMode, args.metronomeOnRecord, args.metronomeOnPlay);
}

// The record joins two stores: the stave choices are packed into one integer in the configuration,
// and the patch text switch is a flag of the default filter. Cancelling leaves both as they were.
void QVFrameWindow::CMMidiFilePreferences() {
  using namespace frame_settings;
  const std::shared_ptr<IConfig> config = m_context->GetConfig();
  const StaveShape shape = StaveShapeOf(config->GetInt(kFixStavesKey, kDefaultFixStaves));
  // Must stay a reference: the assignment after the dialog replaces the context's filter through
  // it, and a copy would lose the change.
  Filter& filter = m_context->GetFilters()[FilterKind::Default];
  dlg::MidiFilePreferencesArgs args;
  args.createMultipleStaves = shape.stavePerTrack;
  args.bassStaveMode = static_cast<int>(shape.bass);
  args.patchesFromText = filter.Has(kFilterPatchTexts);
  dlg::MidiFilePreferencesDlg dialog(&args);
  if (dlg::RunModal(m_factory, dialog, this, dlg::MidiFilePreferencesDlg::kTemplateId) != 0) {
    return;
  }
  // Starts from the filter's present flags, so only the patch text flag can change; the control
  // changes are carried over into the new filter for the same reason.
  Filter::Flags flags = filter.GetFlags();
  flags.set(kFilterPatchTexts, args.patchesFromText);
  filter = Filter(flags, filter.GetControlChanges());
  // A box without a selection may hand back -1, which becomes 0, and a number above LeaveAlone
  // becomes LeaveAlone. The cast below therefore gets a number within that range.
  const int mode = std::clamp(args.bassStaveMode, 0, static_cast<int>(StaveShape::Bass::LeaveAlone));
  config->SetInt(kFixStavesKey, FixStavesOf({args.createMultipleStaves, static_cast<StaveShape::Bass>(mode)}));
}

// Needs just one entry in the output list, so the mapper alone is enough here, unlike in
// CMMidiDevices. The click numbers live in the configuration, the device and the mode bits in the
// control flags.
void QVFrameWindow::CMMetronome() {
  const std::vector<MidiDeviceEntry> outputs = ListMidiOutputDevices();
  if (outputs.empty()) {
    ResourceInterface fallback;
    (m_resources != nullptr ? m_resources : &fallback)
        ->ShowMessage(this, frame_settings::kNoMidiOutputDevicesString, kProgramTitleStringId,
                      message_box::kButtonsOk, message_box::kIconWarning);
    return;
  }
  const std::shared_ptr<IConfig> config = m_context->GetConfig();
  ControlFlags& flags = m_context->GetControlFlags();
  dlg::MetronomeArgs args;
  for (const frame_settings::MetronomeNumber& number : frame_settings::kMetronomeNumbers) {
    args.*number.field = config->GetInt(number.key, number.defaultValue) + frame_settings::UserOffsetOf(number, flags);
  }
  args.onRecord = (flags.metronomeMode & frame_settings::kRecordBit) != 0;
  args.onPlay = (flags.metronomeMode & frame_settings::kPlayBit) != 0;
  // This dialog's record keeps names and selection in separate fields, so the helper's result is
  // taken apart. The index still counts in the order of the outputs, which ChosenDevice depends on
  // below.
  const ComboItems devices = frame_settings::DeviceItems(outputs, flags.metronomeDevice);
  args.devices = devices.items;
  args.deviceIndex = devices.selected;
  dlg::MetronomeDlg dialog(&args, *m_context, frame_settings::BeatsPerBarAtStart(m_context->GetSong()), outputs);
  if (dlg::RunModal(m_factory, dialog, this, dlg::MetronomeDlg::kTemplateId) != 0) {
    return;
  }
  flags.metronomeDevice = frame_settings::ChosenDevice(outputs, args.deviceIndex, flags.metronomeDevice);
  for (const frame_settings::MetronomeNumber& number : frame_settings::kMetronomeNumbers) {
    // The offset has to be the one added before the dialog: if the counting flags differed between
    // the two loops, channels and patches would move by one with each OK.
    config->SetInt(number.key, args.*number.field - frame_settings::UserOffsetOf(number, flags));
  }
  flags.metronomeMode = frame_settings::WithModeBits(flags.metronomeMode, args.onRecord, args.onPlay);
}

}  // namespace qv
