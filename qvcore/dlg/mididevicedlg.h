#pragma once

// The MIDI Devices dialog: the output devices of the player, the
// pass-through, the metronome and the note player, the recorder's input
// device and four switches. "Send all output to Player Device" greys the
// three other output boxes; "Default" selects the system's default devices;
// OK asks first when some of the outputs in use are the MIDI mapper and
// others are not.

#include <vector>

#include "qvcleancore/dialogdata/midi_device_args.h"
#include "qvcleancore/settings/midi_device_entry.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv {

class IQVCoreContext;

namespace dlg {

class MidiDeviceDlg final : public Dialog<MidiDeviceArgs> {
 public:
  static constexpr int kTemplateId = 4030;
  static constexpr int kPlayer = 3730;
  static constexpr int kSendAllToPlayer = 3731;
  static constexpr int kPassThrough = 3734;
  static constexpr int kEchoWhileRecording = 3735;
  static constexpr int kMetronome = 3737;
  static constexpr int kMetronomeOnRecord = 3738;
  static constexpr int kMetronomeOnPlay = 3739;
  static constexpr int kNotePlayer = 3741;
  static constexpr int kRecorder = 3742;
  static constexpr int kDefault = 3743;

  // The four output boxes list `outputs` and the recorder box `inputs`, in
  // the same order: the devices' numbers tell the MIDI mapper (-1) apart,
  // whatever its name, and find the default devices. The context is not
  // owned.
  MidiDeviceDlg(MidiDeviceArgs* args, IQVCoreContext& context, std::vector<MidiDeviceEntry> outputs,
                std::vector<MidiDeviceEntry> inputs);

  void OnButtonClicked(int id) override;
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override;
  bool Validate() override;
  void ExchangeArgs(bool save, MidiDeviceArgs& args) override;

 private:
  void SelectDefaultDevices();
  void Tell(const char* text);
  // The device selected in an output box; null when none is.
  const MidiDeviceEntry* SelectedOutput(const ComboBoxControl& box) const;

  IQVCoreContext* m_context;
  std::vector<MidiDeviceEntry> m_outputs;
  std::vector<MidiDeviceEntry> m_inputs;
  DialogControl m_sendAllToPlayer;
  DialogControl m_echoWhileRecording;
  DialogControl m_metronomeOnRecord;
  DialogControl m_metronomeOnPlay;
  ComboBoxControl m_player;
  ComboBoxControl m_passThrough;
  ComboBoxControl m_metronome;
  ComboBoxControl m_notePlayer;
  ComboBoxControl m_recorder;
};

}  // namespace dlg
}  // namespace qv
