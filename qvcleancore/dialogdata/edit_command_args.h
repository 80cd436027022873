#pragma once

// The records of the editing commands that ask for their arguments first:
// the frame window fills one, its dialog shows it and writes the user's
// values back on OK only, and the command applies it to the song.

#include <string>

#include "qvcleancore/dialogdata/combo_items.h"

namespace qv::dlg {

// "Delete" and "Insert": a length of time typed as bars, beats and ticks,
// taken out of or put into the current stave (scope 0) or every stave (1).
struct RegionArgs {
  std::string bars;  // "Bars", in the bar:beat:tick form
  int scope = 0;     // 0 "Current Stave", 1 "All Staves"
};
using DeleteArgs = RegionArgs;
using InsertArgs = RegionArgs;

// "Quantise": whether note starts snap, what happens to note lengths, and
// the note length to snap to.
struct QuantiseArgs {
  bool adjustNotePosition = false;  // "Adjust note position"
  int noteLengths = 0;              // 0 "Leave alone", 1 "Round to nearest note", 2 "Use quantise value"
  ComboItems quantiseValue;         // the note-length names, the chosen one selected
};

// "Replicate": the length of one copy and how many copies follow.
struct ReplicateArgs {
  int bars = 1;
  int beats = 0;
  int count = 1;
};

// "Shift": how far the selection moves; each may be negative.
struct ShiftArgs {
  int bars = 0;
  int beats = 0;
  int ticks = 0;
};

}  // namespace qv::dlg
