#pragma once

// The layout's conversions of computed page distances to whole page units:
// rounding halves away from zero, or truncating toward zero. A value that is
// not finite (a division by a zero line gap) gives 0, and one beyond the int
// range is held at its ends, so no document or setting makes a conversion
// undefined.

#include <algorithm>
#include <cmath>

namespace qv::layout_math {

inline int RoundToInt(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  return static_cast<int>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

inline int TruncToInt(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

}  // namespace qv::layout_math
