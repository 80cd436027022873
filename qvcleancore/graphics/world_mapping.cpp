/*
 * Divides viewport extent by window extent for each axis of a WorldMapping; extents of opposite
 * sign give a negative scale.
 */
#include "qvcleancore/graphics/world_mapping.h"

namespace qv {

namespace {

float Scale(bool identity, std::int32_t viewportExt, std::int32_t windowExt) {
  if (identity || windowExt == 0) {
    return 1.0f;
  }
  // Divided in double, which holds both extents exactly.
  return static_cast<float>(static_cast<double>(viewportExt) / static_cast<double>(windowExt));
}

}  // namespace

float WorldMapping::ScaleX() const { return Scale(identity, viewportExtX, windowExtX); }

float WorldMapping::ScaleY() const { return Scale(identity, viewportExtY, windowExtY); }

}  // namespace qv
