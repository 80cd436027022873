#pragma once

// What a recording renderer was asked to put on the surface, one short line
// per call, so drawing tests can compare a whole drawing with a table:
//   "line (1040,500)-(2960,450) w10", "rect (1037,480,1043,520) w20",
//   "fill (10,20,30,40)", "glyph 212 at (1060,540)",
//   "text '12' at (2000,487)", "device text 'PW' at (60,90)",
//   "device glyph 59 at (60,107) align 1".
// Colours and fonts are left out: tests that care look at the calls. And
// where the calls put ink, near enough to tell what overlaps.

#include <algorithm>
#include <climits>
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

// A box of ink on the page (y grows downwards); boxes that only touch do
// not overlap.
struct InkBox {
  int left, top, right, bottom;
  bool Overlaps(const InkBox& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// Widens the box to hold the other.
inline void JoinInk(InkBox& box, const InkBox& other) {
  box = {std::min(box.left, other.left), std::min(box.top, other.top), std::max(box.right, other.right),
         std::max(box.bottom, other.bottom)};
}

constexpr InkBox kNoInk{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

// The ink of what was drawn, one box for each call: lines and shapes by
// their points; a glyph of the music font (a head, an accidental; a flag
// hangs from its stem's top, which the stem's line holds) drawn on a
// baseline half a gap below its centre, as a gap high and a little wider; the tempo mark's crotchet and digits
// from their baseline, rising some 0.7 of their size and reaching a seventh
// of it below, as wide as half their size for each character.
inline std::vector<InkBox> DrawnInk(const RecordingRenderer& renderer, int gap) {
  std::vector<InkBox> boxes;
  for (const RenderCall& call : renderer.Drawn()) {
    InkBox box = kNoInk;
    if (call.op == RenderOp::DrawGlyph || call.op == RenderOp::DrawText) {
      const int size = static_cast<int>(std::abs(call.font.size));
      const geom::Point<int> at = call.points.at(0);
      if (call.op == RenderOp::DrawGlyph && size >= 3 * gap) {
        box = {at.x, at.y - gap, at.x + gap * 6 / 5, at.y};
      } else {
        const int characters = call.op == RenderOp::DrawText ? static_cast<int>(call.text.size()) : 1;
        box = {at.x, at.y - size * 7 / 10, at.x + characters * size / 2, at.y + size / 7};
      }
    } else {
      // A line as thin as it is still meets what it crosses.
      for (const geom::Point<int>& p : call.points) JoinInk(box, {p.x - 1, p.y - 1, p.x + 1, p.y + 1});
      if (call.points.empty()) JoinInk(box, {call.rect.left, call.rect.top, call.rect.right, call.rect.bottom});
    }
    boxes.push_back(box);
  }
  return boxes;
}

inline std::vector<std::string> DrawnShapes(const RecordingRenderer& renderer) {
  std::vector<std::string> shapes;
  for (const RenderCall& call : renderer.Drawn()) shapes.push_back(DrawnShape(call));
  return shapes;
}

}  // namespace qv::test
