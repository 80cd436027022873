#pragma once

// The record of the Metronome Configuration dialog: when the metronome
// sounds, its down-beat and up-beat click notes, the count-in and its
// output device. Channels and patches are in the user's numbering (one more
// than stored when the settings count them from one). The metronome command
// fills it from the settings and stores it back on OK.

#include <string>
#include <vector>

namespace qv::dlg {

struct MetronomeArgs {
  bool onRecord = false;  // sounds while recording
  bool onPlay = false;    // sounds while playing
  int downPitch = 0;
  int downVelocity = 0;
  int downDuration = 0;  // ticks
  int downChannel = 0;
  int downPatch = 0;
  int upPitch = 0;
  int upVelocity = 0;
  int upDuration = 0;  // ticks
  int upChannel = 0;
  int upPatch = 0;
  int countIn = 0;  // bars
  // The names of the MIDI output devices and the chosen one (-1 none).
  std::vector<std::string> devices;
  int deviceIndex = -1;
};

}  // namespace qv::dlg
