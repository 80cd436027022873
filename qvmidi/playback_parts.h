#pragma once

// Start-up step of the program: the play windows are made with the
// play-window model on the system's MIDI devices.

namespace qv {

void RegisterProgramPlaybackParts();

}  // namespace qv
