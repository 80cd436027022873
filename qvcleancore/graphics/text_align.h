#pragma once

// Where a line of text sits relative to the point it is drawn at. Centre and
// right are measured on the laid-out text's width; the top variants put the
// top of the text's line box at the point.

#include <cstdint>

namespace qv::graphics {

enum class TextAlign : std::int32_t {
  BaselineLeft = 0,
  BaselineCentre = 1,
  BaselineRight = 2,
  TopLeft = 3,
  TopCentre = 4,
  TopRight = 5,
};

}  // namespace qv::graphics
