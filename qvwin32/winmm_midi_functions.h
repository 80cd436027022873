#pragma once

// The winmm calls behind the MIDI device lists, as a table that tests can
// replace with devices of their own: this machine may have no MIDI device
// at all. The program always runs the real functions.

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <functional>

namespace qv::win {

struct WinmmMidiDeviceFunctions {
  std::function<UINT()> outGetNumDevs;
  std::function<MMRESULT(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size)> outGetDevCapsA;
  std::function<UINT()> inGetNumDevs;
  std::function<MMRESULT(UINT_PTR id, MIDIINCAPSA* caps, UINT size)> inGetDevCapsA;
};

// midiOutGetNumDevs, midiOutGetDevCapsA, midiInGetNumDevs, midiInGetDevCapsA.
WinmmMidiDeviceFunctions RealWinmmMidiDeviceFunctions();
// Makes the device lists use these functions; returns those used before.
// User-interface thread, before anything asks for devices.
WinmmMidiDeviceFunctions SetWinmmMidiDeviceFunctions(WinmmMidiDeviceFunctions functions);

}  // namespace qv::win
