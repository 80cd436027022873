#pragma once

#include <cstdint>

namespace qv {

// The accidental of a written pitch. None lets the key signature decide.
// The value 0 is no valid accidental: the answer of a conversion that has none.
enum class Accidental : std::int32_t {
  None = 1,
  Flat = 2,
  Sharp = 3,
  Natural = 4,
  DoubleFlat = 5,
  DoubleSharp = 6,
};

}  // namespace qv
