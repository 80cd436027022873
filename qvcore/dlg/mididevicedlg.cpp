/*
 * Lets the user choose a device for each MIDI role and checks the choice on OK. The device lists
 * given to the constructor run parallel to the boxes, so a box's index is also an index into them;
 * from there the device numbers decide, not the names. The "send all to player" switch acts twice:
 * it greys the other outputs through UpdateCommand and lets Validate pass at once. The default
 * button changes the boxes alone, and ExchangeArgs carries their selections to the record.
 */
#include "qvcore/dlg/mididevicedlg.h"

#include <cstddef>
#include <string>
#include <utility>

#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/panes/mididevicehelpers.h"

namespace qv::dlg {

namespace midi_device_dlg {

constexpr std::int32_t kMidiMapperId = -1;
constexpr const char* kNoDevices = "No MIDI devices were found. You may need to reconfigure your system";
constexpr const char* kNoInputDevices = "No MIDI input devices were found. You may need to reconfigure your system";
constexpr const char* kNoOutputDevices = "No MIDI output devices were found. You may need to reconfigure your system";

// The position of the device with that number in the list; -1 when absent.
int IndexOfDevice(const std::vector<MidiDeviceEntry>& devices, std::int32_t id) {
  // The result doubles as a box index: with devices numbered -1, 0 and 1, number 1 is found at
  // position 2.
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (devices[i].id == id) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace midi_device_dlg

MidiDeviceDlg::MidiDeviceDlg(MidiDeviceArgs* args, IQVCoreContext& context, std::vector<MidiDeviceEntry> outputs,
                             std::vector<MidiDeviceEntry> inputs)
    : Dialog(args),
      m_context(&context),
      m_outputs(std::move(outputs)),
      m_inputs(std::move(inputs)),
      m_sendAllToPlayer(*this, kSendAllToPlayer),
      m_echoWhileRecording(*this, kEchoWhileRecording),
      m_metronomeOnRecord(*this, kMetronomeOnRecord),
      m_metronomeOnPlay(*this, kMetronomeOnPlay),
      m_player(*this, kPlayer),
      m_passThrough(*this, kPassThrough),
      m_metronome(*this, kMetronome),
      m_notePlayer(*this, kNotePlayer),
      m_recorder(*this, kRecorder) {}

void MidiDeviceDlg::ExchangeArgs(bool save, MidiDeviceArgs& args) {
  ExchangeCheck(kSendAllToPlayer, args.sendAllToPlayer, save);
  ExchangeCheck(kEchoWhileRecording, args.echoWhileRecording, save);
  ExchangeCheck(kMetronomeOnRecord, args.metronomeOnRecord, save);
  ExchangeCheck(kMetronomeOnPlay, args.metronomeOnPlay, save);
  ExchangeCombo(kPlayer, args.playerDevices, save);
  ExchangeCombo(kPassThrough, args.passThroughDevices, save);
  ExchangeCombo(kMetronome, args.metronomeDevices, save);
  ExchangeCombo(kNotePlayer, args.notePlayerDevices, save);
  ExchangeCombo(kRecorder, args.recorderDevices, save);
}

void MidiDeviceDlg::UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned /*position*/) {
  // With all output going to the player, the other outputs are not used.
  const int id = static_cast<int>(commandId);
  if (id == kPassThrough || id == kMetronome || id == kNotePlayer) {
    enabler.Enable(!m_sendAllToPlayer.IsChecked());
  }
}

void MidiDeviceDlg::OnButtonClicked(int id) {
  if (id == kSendAllToPlayer) {
    // This switch is the one button that changes which boxes are enabled.
    UpdateControls();
  } else if (id == kDefault) {
    SelectDefaultDevices();
  }
}

void MidiDeviceDlg::Tell(const char* text) {
  IDialogPeer* peer = GetPeer();
  // Without a peer there is nothing to show the message on, so it is dropped.
  if (peer == nullptr) {
    return;
  }
  ResourceInterface fallback;
  const ResourceInterface* resources = m_context->GetResourceInterface();
  peer->ShowMessage(text, (resources != nullptr ? resources : &fallback)->GetString(kProgramTitleStringId));
}

void MidiDeviceDlg::SelectDefaultDevices() {
  const MidiDeviceChoice output = DefaultMidiOutSelection();
  const MidiDeviceChoice input = DefaultMidiInSelection();
  if (!output.valid && !input.valid) {
    Tell(midi_device_dlg::kNoDevices);
    return;
  }
  // With one side missing the user is told, and the other side's default can still be selected
  // below.
  if (!input.valid) {
    Tell(midi_device_dlg::kNoInputDevices);
  } else if (!output.valid) {
    Tell(midi_device_dlg::kNoOutputDevices);
  }
  // A default device missing from the lists leaves the boxes as they are.
  if (const int index = midi_device_dlg::IndexOfDevice(m_outputs, output.entry.id); output.valid && index >= 0) {
    // All four boxes list the same outputs, so one index fits each of them.
    for (const ComboBoxControl* box : {&m_player, &m_passThrough, &m_metronome, &m_notePlayer}) {
      box->SetSelectedIndex(index);
    }
  }
  if (const int index = midi_device_dlg::IndexOfDevice(m_inputs, input.entry.id); input.valid && index >= 0) {
    m_recorder.SetSelectedIndex(index);
  }
}

const MidiDeviceEntry* MidiDeviceDlg::SelectedOutput(const ComboBoxControl& box) const {
  const int selected = box.GetComboItems().selected;
  // An index outside the list counts as no selection. The pointer returned otherwise refers into
  // m_outputs, so it must not outlive the dialog.
  if (selected < 0 || static_cast<std::size_t>(selected) >= m_outputs.size()) {
    return nullptr;
  }
  return &m_outputs[static_cast<std::size_t>(selected)];
}

bool MidiDeviceDlg::Validate() {
  // With a single output in use there can be no mixture to ask about.
  if (m_sendAllToPlayer.IsChecked()) {
    return true;
  }
  // The outputs in use: the player's always, the others when their switches
  // use them. The mapper is known by its number: its name is the system's
  // and may be in any language.
  std::vector<const ComboBoxControl*> inUse{&m_player};
  if (m_echoWhileRecording.IsChecked()) {
    inUse.push_back(&m_passThrough);
  }
  // Either switch is enough to bring the metronome's device into use.
  if (m_metronomeOnRecord.IsChecked() || m_metronomeOnPlay.IsChecked()) {
    inUse.push_back(&m_metronome);
  }
  // Each output in use sets one of the two flags. A player on -1 and a metronome on 2 set both,
  // and the user is asked; a player on its own sets just one.
  bool mapper = false;
  bool device = false;
  for (const ComboBoxControl* box : inUse) {
    const MidiDeviceEntry* output = SelectedOutput(*box);
    (output != nullptr && output->id == midi_device_dlg::kMidiMapperId ? mapper : device) = true;
  }
  if (inUse.size() >= 2 && mapper && device) {
    // The answer becomes the result of the validation.
    return MidiManager::ConfirmMixedMapperDevices(*m_context);
  }
  return true;
}

}  // namespace qv::dlg
