#pragma once

// Diagnostic only: one MIDI input device that lives inside the program, for
// machines without MIDI devices (the test machines run the program under
// Wine, which has none). Once its input is started it plays a fixed phrase
// to the program from a thread of its own, as a driver does: two bars of
// crotchets at 120 crotchets a minute, each message stamped with its time
// since the start. The program installs it at start-up when the debug flag
// "softmidiin" is set, so that recording can run end to end. Everything
// else stays as the table given has it.

#include <cstdint>
#include <vector>

#include "qvwin32/winmm_midi_functions.h"

namespace qv::win {

inline constexpr const char* kSoftwareMidiInFlag = "softmidiin";
inline constexpr const char* kSoftwareMidiInName = "Software MIDI input";

struct SoftwareMidiInMessage {
  std::uint32_t timeMs = 0;  // since the input was started
  std::uint32_t message = 0;  // packed short message
};

// The phrase the device plays after each start, in time order.
const std::vector<SoftwareMidiInMessage>& SoftwareMidiInPhrase();

// The table with its input entries replaced by the software device
// (device 0).
WinmmMidiDeviceFunctions WithSoftwareMidiInput(WinmmMidiDeviceFunctions functions);

}  // namespace qv::win
