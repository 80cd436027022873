#pragma once

// The record of the MIDI Devices dialog: the four switches of playing,
// echoing and the metronome, and the device lists of the player, the
// pass-through, the metronome, the note player (outputs, the MIDI mapper
// last) and the recorder (inputs), each with the chosen device selected.
// The device command fills it from the settings and stores it back on OK.

#include "qvcleancore/dialogdata/combo_items.h"

namespace qv::dlg {

struct MidiDeviceArgs {
  bool sendAllToPlayer = false;     // "Send all output to Player Device"
  bool echoWhileRecording = false;  // "Echo while recording"
  bool metronomeOnRecord = false;   // the metronome's "Record"
  bool metronomeOnPlay = false;     // the metronome's "Play"
  ComboItems playerDevices;
  ComboItems passThroughDevices;
  ComboItems metronomeDevices;
  ComboItems notePlayerDevices;
  ComboItems recorderDevices;
};

}  // namespace qv::dlg
