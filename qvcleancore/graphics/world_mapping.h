#pragma once

// The mapping from logical to device units, per axis:
//   device = (logical - window origin) * viewport extent / window extent
//            + viewport origin.

#include <cstdint>

namespace qv {

struct WorldMapping {
  std::int32_t windowExtX = 0;
  std::int32_t windowExtY = 0;
  std::int32_t viewportExtX = 0;
  std::int32_t viewportExtY = 0;
  std::int32_t windowOrgX = 0;
  std::int32_t windowOrgY = 0;
  std::int32_t viewportOrgX = 0;
  std::int32_t viewportOrgY = 0;
  bool identity = false;

  // viewport extent / window extent on that axis; 1 when the identity flag is
  // set or the window extent on the axis is 0. Never infinite or NaN.
  float ScaleX() const;
  float ScaleY() const;

  friend bool operator==(const WorldMapping&, const WorldMapping&) = default;
};

}  // namespace qv
