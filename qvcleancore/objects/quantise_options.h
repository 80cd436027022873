#pragma once

// The arguments of the score objects' quantising operations.

#include <cstdint>

#include "qvcleancore/objects/model_values.h"

namespace qv {

class BarLookup;
class WrittenOnsets;

// What Quantise snaps.
struct QuantiseArgs {
  Tick grid = 0;              // in ticks; 0 or less: no grid
  bool quantiseTick = false;  // the start is snapped to the grid
  // 1: the duration becomes the nearest plain or single-dotted length;
  // 2: the duration is rounded to the grid; other values keep it.
  int lengthMode = 0;
};

// The options of AutoQuantise and VisualQuantise, filled by the automatic
// layout from its settings.
struct SmartQuantiseOptions {
  bool autoResolution = true;        // the grid follows the note's own length
  std::int32_t resolution = 0;       // the grid in ticks otherwise; below 1 counts as 1
  std::int32_t dotsOrTiesIndex = 0;  // 0: the last piece of a chain may be dotted; else ties only
  // How much a short note is lengthened before rounding, in sixteenths of
  // a crotchet: AutoQuantise 0, 1, 2 for 0, 1, 2; VisualQuantise 1, 2, 0;
  // any other value 0.
  std::int32_t staccatoIndex = 0;
  // The bars of the song's globals list, for a visual quantise of many notes
  // (which changes no time signature): asked in log n instead of walking the
  // list for each piece. Used only when built for the same crotchet and
  // default meter as the note asks with.
  const BarLookup* bars = nullptr;
  // Where the notes of each part will be written, for a visual quantise of
  // a whole selection: a note then ends where the next one of its part is
  // written rather than standing beside it. None: each note on its own.
  const WrittenOnsets* onsets = nullptr;
};

}  // namespace qv
