#pragma once

// How a shape is stroked (and, for closed shapes and glyph cells, filled).

#include <cstdint>
#include <vector>

#include "qvcleancore/graphics/colour.h"

namespace qv::graphics {

// Dash styles the GDI canvas understands; the Direct2D renderer strokes
// every line solid. Any other value asks for the custom pattern.
enum DashStyle : std::int32_t {
  kDashSolid = 0,
  kDashDash = 1,
  kDashDot = 2,
  kDashDashDot = 3,
  kDashDashDotDot = 4,
  kDashNone = 5,
};

struct Pen {
  Colour colour;
  // In logical units.
  float width = 1.0f;
  // Carried for the callers that set them; neither renderer reads them.
  std::int32_t startCap = 0;
  std::int32_t endCap = 0;
  float dashScale = 1.0f;
  float miterLimit = 10.0f;
  std::int32_t dashStyle = kDashSolid;
  // Custom dash lengths; carried, read by neither renderer.
  std::vector<float> dashPattern;
  // Carried, read by neither renderer.
  std::int32_t dashCap = 0;
  // Fill the closed shape (or the glyph cell) in fillColour before stroking.
  bool fill = false;
  Colour fillColour;

  friend bool operator==(const Pen&, const Pen&) = default;
};

}  // namespace qv::graphics
