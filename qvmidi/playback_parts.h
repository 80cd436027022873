#pragma once

// Start-up step of the program: the play windows are made with the
// play-window model on the system's MIDI devices, and with the play bar,
// the record bar and the position readout.

namespace qv {

void RegisterProgramPlaybackParts();

}  // namespace qv
