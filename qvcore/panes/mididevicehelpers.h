#pragma once

// The system's MIDI devices as the program sees them, and what the program
// does with its defaults: the choices the MIDI device dialog preselects and
// the start-up configuration of the default devices. The device lists, and
// the players that sound single notes and clicks on them, come from the
// platform, which installs them at start-up; without an installation there
// are no devices and no players.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qvcleancore/midi/click_players.h"
#include "qvcleancore/settings/midi_device_entry.h"
#include "qvcleancore/settings/midi_device_selection.h"

namespace qv {

class IQVCoreContext;

// The platform's device lists and default choice. An empty function stands
// for a system without devices.
struct MidiDeviceLists {
  // In device order, ending with the MIDI mapper (id -1).
  std::function<std::vector<MidiDeviceEntry>()> outputs;
  std::function<std::vector<MidiDeviceEntry>()> inputs;
  std::function<MidiDeviceSelection()> defaultSelection;
};

// Makes these the lists every helper reads; returns the lists before.
MidiDeviceLists InstallMidiDeviceLists(MidiDeviceLists lists);
const MidiDeviceLists& GetMidiDeviceLists();

// The installed lists' devices; empty without an installation.
std::vector<MidiDeviceEntry> ListMidiOutputDevices();
std::vector<MidiDeviceEntry> ListMidiInputDevices();

// The platform's makers of the single-note player on an output device and
// of the metronome player. An empty function makes nothing.
struct MidiPlayers {
  std::function<std::unique_ptr<play::INotePlayer>(std::int32_t deviceId)> notePlayer;
  std::function<std::unique_ptr<play::IMetronomePlayer>()> metronomePlayer;
};

// Makes these the players' makers; returns the makers before.
MidiPlayers InstallMidiPlayers(MidiPlayers players);
// Null when none is installed.
std::unique_ptr<play::INotePlayer> MakeNotePlayer(std::int32_t deviceId);
std::unique_ptr<play::IMetronomePlayer> MakeMetronomePlayer();

// Logs every output device (the MIDI mapper last) and every input device of
// the installed lists at info level, one line each: "MIDI output device {}:
// {}" and "MIDI input device {}: {}" with the number and the escaped name.
void LogMidiDevices();

// A device the dialog can preselect; not valid when the system has none of
// that side.
struct MidiDeviceChoice {
  MidiDeviceEntry entry;
  bool valid = false;
  friend bool operator==(const MidiDeviceChoice&, const MidiDeviceChoice&) = default;
};

// The default input, or output, device with its listed name: a default
// device missing from the list keeps its number and has no name; no device
// of the side gives {0, "", not valid}.
MidiDeviceChoice DefaultMidiInSelection();
MidiDeviceChoice DefaultMidiOutSelection();

// Sets the default input device (the record device), or the default output
// device (play, pass-through, metronome and note player), in the context's
// control flags and tells the user which one, or that the system has none,
// in which case nothing changes.
void ConfigureMidiInDevice(IQVCoreContext& context);
void ConfigureMidiOutDevice(IQVCoreContext& context);

namespace MidiManager {
// Asks, with a warning and Yes and No, whether to go on with some outputs on
// the MIDI mapper and some on devices of their own (string 435, captioned
// with the program's title); true for Yes.
bool ConfirmMixedMapperDevices(IQVCoreContext& context);
}  // namespace MidiManager

}  // namespace qv
