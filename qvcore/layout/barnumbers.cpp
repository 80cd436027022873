/*
 * Decides whether a bar shows its number, testing the first numbered bar before the numbering
 * type.
 */
#include "qvcore/layout/barnumbers.h"

#include <cstdint>

#include "qvcleancore/song/rangelist.h"

namespace qv {

bool BarNumberShown(const SongProperties& properties, int barIndex, bool atRulerStart) {
  // Widened so that adding 1 cannot overflow.
  if (static_cast<std::int64_t>(barIndex) + 1 < static_cast<std::int64_t>(properties.numberFromBar)) {
    return false;
  }
  switch (properties.barNumberType) {
    case 1:
      return true;
    case 2:
      return atRulerStart;
    case 3: {
      // Documents store the interval as a signed 16-bit number.
      const auto interval = static_cast<std::int32_t>(properties.barNumberInterval);
      // Testing for 0 or less first keeps the modulo from dividing by zero; interval 4 passes
      // indexes 0, 4 and 8.
      return interval <= 0 || barIndex % interval == 0;
    }
    case 4:
      return RangeList(properties.customBarNumbers).Contains(barIndex + 1);
    default:
      return false;
  }
}

}  // namespace qv
