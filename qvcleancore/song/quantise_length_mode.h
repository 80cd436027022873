#pragma once

// How Song::Quantise treats note lengths (the "Note Lengths" choice of the
// quantise dialog).

namespace qv {

enum class QuantiseLengthMode : int {
  LeaveAlone = 0,          // lengths unchanged
  RoundToNearestNote = 1,  // each length becomes the nearest standard note length
  UseQuantiseValue = 2,    // lengths are rounded to the grid
};

}  // namespace qv
