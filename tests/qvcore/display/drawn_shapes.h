#pragma once

// What a recording renderer was asked to put on the surface, one short line
// per call, so drawing tests can compare a whole drawing with a table:
//   "line (1040,500)-(2960,450) w10", "rect (1037,480,1043,520) w20",
//   "fill (10,20,30,40)", "glyph 212 at (1060,540)",
//   "text '12' at (2000,487)", "device text 'PW' at (60,90)",
//   "device glyph 59 at (60,107) align 1".
// Colours and fonts are left out: tests that care look at the calls.

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/support/recording_renderer.h"

namespace qv::test {

inline std::string DrawnShape(const RenderCall& call) {
  const auto point = [](const geom::Point<int>& p) { return fmt::format("({},{})", p.x, p.y); };
  const auto rect = [](const geom::Rect<int>& r) {
    return fmt::format("({},{},{},{})", r.left, r.top, r.right, r.bottom);
  };
  const auto width = [](float w) { return fmt::format("w{}", static_cast<int>(std::lround(w))); };
  switch (call.op) {
    case RenderOp::Line:
      return fmt::format("line {}-{} {}", point(call.points[0]), point(call.points[1]), width(call.pen.width));
    case RenderOp::Rectangle:
      return fmt::format("rect {} {}", rect(call.rect), width(call.pen.width));
    case RenderOp::FillRect:
      return fmt::format("fill {}", rect(call.rect));
    case RenderOp::DrawGlyph:
      return fmt::format("glyph {} at {}", call.glyph, point(call.points[0]));
    case RenderOp::DrawText:
      return fmt::format("text '{}' at {}", call.text, point(call.points[0]));
    case RenderOp::DrawTextUnscaled:
      return fmt::format("device text '{}' at {}", call.text, point(call.points[0]));
    case RenderOp::DrawGlyphUnscaled:
      return fmt::format("device glyph {} at {} align {}", call.glyph, point(call.points[0]), call.value);
    default:
      return std::string(RenderOpName(call.op));
  }
}

inline std::vector<std::string> DrawnShapes(const RecordingRenderer& renderer) {
  std::vector<std::string> shapes;
  for (const RenderCall& call : renderer.Drawn()) shapes.push_back(DrawnShape(call));
  return shapes;
}

}  // namespace qv::test
