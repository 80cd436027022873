/*
 * Works out the geometry of each notation shape from plain numbers and hands it to an IRenderer as
 * polygons, lines and rectangles; no state is kept between calls. Coordinates pass through double
 * or 64-bit steps, and the helpers at the top bring such results back into the int range or report
 * that there is no usable number. Ties and curved tuplet brackets share one path: ArcPoints
 * samples the outline, DrawClippedArc drops the samples outside a clip, and DrawTupletBracket
 * calls that twice to leave a gap. DrawBeamBars is the one function that changes its caller's
 * data, as it shifts the beam line it is given.
 */
#include "qvcleancore/graphics/notationdrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "common/saturate.h"
#include "qvcleancore/values/display_object_type_names.h"

namespace qv {

namespace {

using Point = geom::Point<int>;
using Rect = geom::Rect<int>;

constexpr double kIntMin = static_cast<double>(std::numeric_limits<int>::min());
constexpr double kIntMax = static_cast<double>(std::numeric_limits<int>::max());

// Truncated toward zero and held to the int range; nothing for NaN or
// infinity, which no int can stand for.
std::optional<int> TruncToInt(double value) {
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  // The clamp has to come before the cast, because converting a double outside the int range to
  // int is undefined behaviour. Both limits are exact in a double.
  return static_cast<int>(std::clamp(std::trunc(value), kIntMin, kIntMax));
}

// Nearest, halves away from zero, held to the int range; nothing for NaN or
// infinity.
std::optional<int> RoundedOrNothing(double value) {
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  return static_cast<int>(std::clamp(std::round(value), kIntMin, kIntMax));
}

// Fields not set here keep Pen's defaults, so the stroke is solid and the shape unfilled; FillPen
// builds on this.
graphics::Pen StrokePen(const Colour& colour, float width) {
  graphics::Pen pen;
  pen.colour = colour;
  pen.width = width;
  return pen;
}

graphics::Pen FillPen(const Colour& colour) {
  graphics::Pen pen = StrokePen(colour, 0.0f);
  pen.fill = true;
  pen.fillColour = colour;
  return pen;
}

// The line's y at x; the caller makes sure x0 differs from x1. Finite for
// int inputs, so only the range needs holding.
int LineYAt(int x0, int y0, int x1, int y1, int x) {
  // The differences are taken in 64 bits, since two ints of opposite sign can lie further apart
  // than an int can hold. An x outside x0..x1 is extrapolated. From (0, 10) to (100, 0), x = 25
  // gives 7.5 and so 7.
  const double y = static_cast<double>(y0) + static_cast<double>(static_cast<std::int64_t>(y1) - y0) *
                                                 static_cast<double>(static_cast<std::int64_t>(x) - x0) /
                                                 static_cast<double>(static_cast<std::int64_t>(x1) - x0);
  return TruncToInt(y).value_or(y0);
}

// trunc(thickness * 50 / 10), the pen width of stems and straight brackets.
std::optional<int> StrokeWidthOf(double thickness) { return TruncToInt(thickness * 50.0 / 10.0); }

// The outer edge left to right, then the inner edge back; empty when the
// arguments make no arc.
std::vector<Point> ArcPoints(const Rect& line, double height, double thickness, int segments, double chord) {
  std::vector<Point> points;
  if (segments < 1 || !std::isfinite(chord) || chord == 0.0 || std::fabs(chord) > 2.0 || !std::isfinite(height) ||
      !std::isfinite(thickness)) {
    return points;
  }
  // The samples lie on a unit circle cut by a chord of the given length: h0 is the chord's
  // distance from the centre and k scales the cap above it to height 1. Chord 1 gives h0 = 0.866
  // and a flat cap; chord 2 gives h0 = 0 and a half circle. A chord so small that h0 rounds to 1
  // makes k infinite and the samples NaN, which ends in an empty result through the finite flag.
  const double h0 = std::sqrt(1.0 - (chord / 2.0) * (chord / 2.0));
  const double k = 1.0 / (1.0 - h0);
  const double n = segments;
  auto profile = [&](int i) {
    const double s = chord / 2.0 - static_cast<double>(i) * chord / n;
    // Rounding can put s a hair beyond 1 at the ends of a chord of 2.
    return (std::sqrt(std::max(0.0, 1.0 - s * s)) - h0) * k;
  };
  double outer = height + thickness / 2.0;
  double inner = height - thickness / 2.0;
  // Keeps outer as the edge further from the line when the arc bends toward smaller y. Height -10
  // with thickness 4 first gives outer -8 and inner -12, and the swap makes them -12 and -8.
  if (height < 1.0) {
    std::swap(outer, inner);
  }
  const double x0 = line.left;
  const double y0 = line.top;
  const double dx = static_cast<double>(line.right) - x0;
  const double dy = static_cast<double>(line.bottom) - y0;
  points.reserve(2 * static_cast<std::size_t>(segments) + 2);
  bool finite = true;
  auto add = [&points, &finite](double x, double y) {
    const std::optional<int> ix = RoundedOrNothing(x);
    const std::optional<int> iy = RoundedOrNothing(y);
    if (ix && iy) {
      points.push_back(Point{*ix, *iy});
    } else {
      finite = false;
    }
  };
  for (int i = 0; i <= segments; ++i) {
    add(x0 + dx * i / n, y0 + dy * i / n + outer * profile(i));
  }
  // Walking back from the right end closes the outline without crossing itself; profile(j) still
  // fits because the profile is symmetric. A line from (0, 0) to (100, 0) with height 10,
  // thickness 4, chord 1 and 2 segments gives (0, 0), (50, 12), (100, 0), (100, 0), (50, 8), (0,
  // 0).
  for (int j = 0; j <= segments; ++j) {
    add(static_cast<double>(line.right) - dx * j / n, static_cast<double>(line.bottom) - dy * j / n + inner * profile(j));
  }
  // A height near the limits of double can overflow to infinity: a shape
  // with a point missing would be a different shape, so there is none.
  if (!finite) {
    points.clear();
  }
  return points;
}

// For whole numbers this is low <= value <= high, so a point exactly on the high edge is kept. The
// sum is done in 64 bits so that a high of INT_MAX does not overflow.
bool InHalfOpen(int value, int low, int high) {
  return static_cast<std::int64_t>(value) >= low && static_cast<std::int64_t>(value) < static_cast<std::int64_t>(high) + 1;
}

}  // namespace

void DrawBeamBars(graphics::IRenderer& renderer, geom::Rect<int>& beamLine, int count, int xFrom, int xTo,
                  int direction, const Colour& colour, int thickness, int stemWidth) {
  if (xFrom == xTo || beamLine.left == beamLine.right) {
    return;
  }
  // Thickness, count and coordinates come from settings and documents: the
  // arithmetic is done in 64 bits and held at the ends of the int range.
  const std::int64_t half = stemWidth / 2;
  const std::int64_t shift = direction == 1 ? half : -half;
  // The bar's thickness carries the same sign as the step, so each bar grows in the direction of
  // stacking. With thickness 10 and direction 1, bar is 5 and step is 7: the first bar covers
  // offsets 0 to 5, the second 7 to 12, leaving a gap of 2.
  const std::int64_t bar = direction == 1 ? thickness / 2 : -(static_cast<std::int64_t>(thickness) / 2);
  const std::int64_t quarterSteps = static_cast<std::int64_t>(thickness) * 3 / 4;
  const std::int64_t step = direction == 1 ? quarterSteps : -quarterSteps;
  beamLine.left = SaturateToInt(beamLine.left + shift);
  beamLine.right = SaturateToInt(beamLine.right + shift);
  xFrom = SaturateToInt(xFrom + shift);
  xTo = SaturateToInt(xTo + shift);

  const int x0 = beamLine.left;
  const int y0 = beamLine.top;
  const int x1 = beamLine.right;
  const int y1 = beamLine.bottom;
  const std::int64_t yA = xFrom == x0 ? y0 : LineYAt(x0, y0, x1, y1, xFrom);
  const std::int64_t yB = xTo == x0 ? y0 : LineYAt(x0, y0, x1, y1, xTo);

  const graphics::Pen pen = FillPen(colour);
  constexpr std::int64_t kIntSpan = std::int64_t{1} << 33;  // beyond it every bar lies off any page
  for (int k = 0; k < count; ++k) {
    const std::int64_t offset = k * step;
    // Also ends the loop early for a huge count, as long as the step is not 0.
    if (offset > kIntSpan || offset < -kIntSpan) {
      break;
    }
    renderer.Polygon({Point{xFrom, SaturateToInt(yA + offset)}, Point{xTo, SaturateToInt(yB + offset)},
                      Point{xTo, SaturateToInt(yB + bar + offset)}, Point{xFrom, SaturateToInt(yA + bar + offset)}},
                     pen);
  }
}

void DrawBeamStem(graphics::IRenderer& renderer, const geom::Rect<int>& beamLine, const geom::Point<int>& note,
                  int direction, const Colour& colour, int verticalAdjustment, int headWidth, double thickness) {
  if (beamLine.left == beamLine.right) {
    return;
  }
  const std::optional<int> penWidth = StrokeWidthOf(thickness);
  if (!penWidth) {
    return;
  }
  const int pw = *penWidth;
  int dx = 0;
  int dy = 0;
  int e = 0;
  if (direction == 1) {
    dx = (headWidth - pw) / 2;
    dy = verticalAdjustment / -10;
    e = pw / 2;
  } else {
    dx = -((headWidth - pw) / 2);
    dy = verticalAdjustment / 10;
    e = -(pw / 2);
  }
  const int x = note.x + dx;
  // The line is moved by the same dx as the stem, so this reads the beam line's y at note.x - e
  // and then goes e further in the direction the bars stack. Thickness 1 gives pen width 5 and e =
  // 2; with headWidth 45 and direction 1 the stem stands at note.x + 20 and ends at the line's y
  // at note.x - 2, plus 2.
  const int beamY = LineYAt(beamLine.left + dx, beamLine.top, beamLine.right + dx, beamLine.bottom, x - e) + e;
  renderer.Line(Point{x, note.y + dy}, Point{x, beamY}, StrokePen(colour, static_cast<float>(pw)));
}

void DrawTieCurve(graphics::IRenderer& renderer, const Colour& colour, const geom::Rect<int>& line, double height,
                  double thickness, int segments, double chord) {
  const std::vector<Point> points = ArcPoints(line, height, thickness, segments, chord);
  if (points.empty()) {
    return;
  }
  renderer.Polygon(points, FillPen(colour));
}

void DrawClippedArc(graphics::IRenderer& renderer, const Colour& colour, const geom::Rect<int>& line,
                    const geom::Rect<int>& clip, double height, double thickness, int segments, double chord) {
  std::vector<Point> points = ArcPoints(line, height, thickness, segments, chord);
  // Samples are only dropped and none is added at the clip edge, so the shape ends at the last
  // sample inside. With samples every 10 units and a clip ending at 45, it stops at 40. The order
  // of the remaining points must stay as it is, since it forms the outline.
  std::erase_if(points, [&clip](const Point& p) {
    return !InHalfOpen(p.x, clip.left, clip.right) || !InHalfOpen(p.y, clip.top, clip.bottom);
  });
  if (points.empty()) {
    return;
  }
  renderer.Polygon(points, FillPen(colour));
}

void DrawTupletBracket(graphics::IRenderer& renderer, const Colour& colour, const geom::Rect<int>& line, int gapLeftX,
                       int gapRightX, double height, double thickness, int segments, int margin, double chord) {
  const std::int64_t reach = static_cast<std::int64_t>(margin) * 10;
  // The line may slope either way, hence min and max. With y from 100 to 120 and margin 5 the clip
  // runs from 50 to 170, and an arc reaching beyond that loses the samples there.
  const int top = SaturateToInt(std::min(line.top, line.bottom) - reach);
  const int bottom = SaturateToInt(std::max(line.top, line.bottom) + reach);
  DrawClippedArc(renderer, colour, line, Rect{line.left, top, gapLeftX, bottom}, height, thickness, segments, chord);
  DrawClippedArc(renderer, colour, line, Rect{gapRightX, top, line.right, bottom}, height, thickness, segments, chord);
}

void DrawTupletBracketLines(graphics::IRenderer& renderer, const Colour& colour, const geom::Rect<int>& line,
                            int gapX, int hookLength, double thickness) {
  const int x0 = line.left;
  const int y0 = line.top;
  const int x1 = line.right;
  const int y1 = line.bottom;
  if (x0 == x1) {
    return;
  }
  const std::optional<int> penWidth = StrokeWidthOf(thickness);
  if (!penWidth) {
    return;
  }
  // The change of the line's y between x0 and gapX, truncated. The right arm covers the same
  // distance backwards, so it subtracts r. For a line from (0, 0) to (100, 20) with gapX 40, r is
  // 8: the left arm ends at x = 40, 8 below its hook end, and the right arm at x = 60, 8 above its
  // own.
  const int r = static_cast<int>((static_cast<std::int64_t>(y1) - y0) * (static_cast<std::int64_t>(gapX) - x0) /
                                 (static_cast<std::int64_t>(x1) - x0));
  const graphics::Pen pen = StrokePen(colour, static_cast<float>(*penWidth));
  renderer.Line(Point{x0, y0}, Point{x0, y0 + hookLength}, pen);
  renderer.Line(Point{x0, y0 + hookLength}, Point{gapX, y0 + hookLength + r}, pen);
  renderer.Line(Point{x1, y1}, Point{x1, y1 + hookLength}, pen);
  renderer.Line(Point{x1, y1 + hookLength}, Point{x0 + x1 - gapX, y1 + hookLength - r}, pen);
}

void DrawOctaveLine(graphics::IRenderer& renderer, const geom::Point<int>& start, int length, float penWidth,
                    const Colour& colour, int period) {
  // A period of 0 would never leave the first dash.
  if (period <= 0) {
    return;
  }
  const std::int64_t dash = static_cast<std::int64_t>(period) * 2 / 3;
  const std::int64_t end = static_cast<std::int64_t>(start.x) + length;
  const graphics::Pen pen = StrokePen(colour, penWidth);
  // A dash that would pass the end is left out, not shortened. Length 100 and period 30 give
  // dashes of 20 at offsets 0, 30 and 60; the one at 90 would end at 110. A negative length draws
  // nothing.
  for (std::int64_t s = start.x; s + dash <= end; s += period) {
    renderer.Line(Point{static_cast<int>(s), start.y}, Point{static_cast<int>(s + dash), start.y}, pen);
  }
}

void DrawSelectionMark(graphics::IRenderer& renderer, const geom::Point<int>& point, const Colour& colour) {
  if (renderer.GetOutputDeviceType() == graphics::OutputDeviceType::Printer) {
    return;
  }
  const int r = renderer.DeviceToLogicalLength(2);
  graphics::Pen pen = FillPen(colour);
  // Replaces the outline colour alone; fillColour keeps the full colour.
  pen.colour = LightenColour(colour, 0.8);
  renderer.Rectangle(Rect{point.x - r, point.y - r, point.x + r, point.y + r}, pen);
}

void DrawBarLines(graphics::IRenderer& renderer, const geom::Point<int>& top, int height, int width,
                  const Colour& colour, bool centreLine) {
  // Each half is truncated, so an odd width loses one unit: width 5 spans x - 2 to x + 2, and
  // width 1 gives a rectangle of no width.
  renderer.FillRect(Rect{top.x - width / 2, top.y, top.x + width / 2, top.y + height}, colour);
  if (centreLine) {
    renderer.Line(top, Point{top.x, top.y + height}, StrokePen(colour, 1.0f));
  }
}

Colour LightenColour(const Colour& colour, double factor) {
  // NaN is tested apart because std::clamp would pass it through to the integer cast. With f
  // within 0..1 the result stays between c and 255 and fits the byte: c = 55 and f = 0.8 give 215.
  const double f = std::isnan(factor) ? 0.0 : std::clamp(factor, 0.0, 1.0);
  auto lighten = [f](std::uint8_t c) {
    return static_cast<std::uint8_t>(static_cast<int>((255.0 - c) * f + c));
  };
  return Colour(colour.GetAlpha(), lighten(colour.GetRed()), lighten(colour.GetGreen()), lighten(colour.GetBlue()));
}

// Both bounds are exclusive, so codes 1000 and 1999 are false here and in IsExtraDisplayType.
bool IsPrimaryDisplayType(DisplayObjectType type) { return DisplayKindCode(type) < 1000; }

bool IsExtraDisplayType(DisplayObjectType type) { return DisplayKindCode(type) > 1999; }

}  // namespace qv
