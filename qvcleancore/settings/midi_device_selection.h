#pragma once

// The default MIDI devices proposed for the program's first run: one output
// device for playing, pass-through, the metronome and the note player, and
// one input device for recording. A side whose flag is clear found no device
// and its numbers mean nothing. Device numbers are winmm's; -1 is the MIDI
// mapper.

#include <cstdint>

namespace qv {

struct MidiDeviceSelection {
  std::int32_t playDevice = 0;
  std::int32_t passThroughDevice = 0;
  std::int32_t metronomeDevice = 0;
  std::int32_t notePlayerDevice = 0;
  std::int32_t recordDevice = 0;
  bool hasOutputDevice = false;
  bool hasInputDevice = false;
};

}  // namespace qv
