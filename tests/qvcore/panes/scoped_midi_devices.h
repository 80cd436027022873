#pragma once

// The MIDI device lists and players a test stands in for the platform's:
// installed while the object lives, the ones before put back when it goes.

#include <utility>
#include <vector>

#include "qvcore/panes/mididevicehelpers.h"

namespace qv::test {

class ScopedMidiDevices {
 public:
  ScopedMidiDevices() : m_previousLists(InstallMidiDeviceLists({})), m_previousPlayers(InstallMidiPlayers({})) {}
  ~ScopedMidiDevices() {
    InstallMidiDeviceLists(std::move(m_previousLists));
    InstallMidiPlayers(std::move(m_previousPlayers));
  }
  ScopedMidiDevices(const ScopedMidiDevices&) = delete;
  ScopedMidiDevices& operator=(const ScopedMidiDevices&) = delete;

  // The system's outputs and inputs, and its default choice.
  void SetLists(std::vector<MidiDeviceEntry> outputs, std::vector<MidiDeviceEntry> inputs,
                MidiDeviceSelection defaults = {}) {
    MidiDeviceLists lists;
    lists.outputs = [outputs = std::move(outputs)] { return outputs; };
    lists.inputs = [inputs = std::move(inputs)] { return inputs; };
    lists.defaultSelection = [defaults] { return defaults; };
    InstallMidiDeviceLists(std::move(lists));
  }
  void SetPlayers(MidiPlayers players) { InstallMidiPlayers(std::move(players)); }

 private:
  MidiDeviceLists m_previousLists;
  MidiPlayers m_previousPlayers;
};

}  // namespace qv::test
