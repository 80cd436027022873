#pragma once

// The record of the "Compress/Expand" command and its dialog: how far the
// selection is stretched in time and in pitch, and which of start, length
// and pitch change. The command fills the defaults below before the dialog
// runs; the dialog writes the user's values back on OK.

namespace qv::data {

struct CompressArgs {
  int beatPercent = 100;         // "Beat %"
  int pitchPercent = 100;        // "Pitch %"
  bool adjustStartBeat = true;   // "Adjust Start Beat"
  bool adjustNoteLength = true;  // "Adjust Length"
  bool adjustPitch = true;       // "Adjust Pitch"
};

}  // namespace qv::data
