#pragma once

// Diagnostic only: one MIDI output device that lives inside the program and
// accepts every message without sounding it, for machines without MIDI
// devices (the test machines run the program under Wine, which has none).
// The program installs it at start-up when the debug flag "softmidiout" is
// set, so that playback can run end to end and be followed in the player's
// trace file. Everything else (inputs, timers, kernel calls, error texts)
// stays the system's.

#include "qvwin32/winmm_midi_functions.h"

namespace qv::win {

inline constexpr const char* kSoftwareMidiOutFlag = "softmidiout";
inline constexpr const char* kSoftwareMidiOutName = "Software MIDI output";

// The table with its output entries replaced by the software device:
// device 0 and the MIDI mapper open it; messages, headers, resets and patch
// caching all succeed.
WinmmMidiDeviceFunctions WithSoftwareMidiOutput(WinmmMidiDeviceFunctions functions);

}  // namespace qv::win
