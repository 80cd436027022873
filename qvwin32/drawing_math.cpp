/*
 * Turns sizes, coordinates and mappings taken from documents into numbers that drawing calls can
 * use. The free functions at the top either reject a bad value by returning no value or hold it to
 * a limit, and the mapping functions build on them: stroke widths pass through UsablePenWidth, and
 * converted points end in RoundToInt. The snapping methods scale to device pixels, round there and
 * divide by the same scale again, so their results are logical coordinates that land on the pixel
 * grid once the mapping is applied. Nothing here keeps state.
 */
#include "qvwin32/drawing_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qvcleancore/fonts/font_symbol_map.h"

namespace qv::win {

// NaN and the limits are dealt with before the cast, because casting a double outside the int
// range is undefined. Thus 2.5 gives 3, -2.5 gives -3 and 1e12 gives the largest int.
int RoundToInt(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  const double rounded = std::round(value);
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(rounded);
}

std::optional<int> TruncatedFontSize(float size) {
  if (!std::isfinite(size) || std::fabs(size) > kMaxDrawingSize) {
    return std::nullopt;
  }
  return static_cast<int>(size);
}

// The size is truncated before the sign is applied, so 12.7 gives 12 for unit 1 and -12 for other
// units. The magnitude limit in TruncatedFontSize also keeps the negation from overflowing.
std::optional<int> GdiLikeHeight(const graphics::FontSpec& font) {
  const std::optional<int> size = TruncatedFontSize(font.size);
  if (!size) {
    return std::nullopt;
  }
  return font.sizeUnit == 1 ? *size : -*size;
}

// Unlike TruncatedFontSize this keeps the fraction, so 12.7 stays 12.7.
std::optional<float> GlyphEmSize(float size) {
  if (!std::isfinite(size) || size <= 0.0f || size > kMaxDrawingSize) {
    return std::nullopt;
  }
  return size;
}

// Returns a reference to one of the two arguments, so both fonts must outlive the use of the
// result.
const graphics::FontSpec& ChooseGlyphFont(int glyph, const graphics::FontSpec& font,
                                          const graphics::FontSpec& fallback) {
  return FontSymbolMap::IsExtendedGlyph(glyph) && !fallback.face.empty() ? fallback : font;
}

float UsablePenWidth(float width) {
  // NaN needs its own test because std::min would hand it through. Positive infinity is left to
  // the minimum below.
  if (std::isnan(width) || width < 0.0f) {
    return 0.0f;
  }
  return std::min(width, kMaxDrawingSize);
}

// The pixel limit is stricter than the two side limits together: 16384 by 4096 is exactly 2^26
// pixels and passes, while 16384 by 16384 passes the side tests but fails here.
bool IsConvertibleImageSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         std::int64_t{width} * height <= kMaxImagePixels;
}

D2DMappingMath D2DMappingMath::From(const WorldMapping& mapping) {
  D2DMappingMath math;
  math.applies = !mapping.identity && mapping.windowExtX != 0 && mapping.windowExtY != 0;
  math.sx = mapping.ScaleX();
  math.sy = mapping.ScaleY();
  return math;
}

// The smaller scale decides, and the result lies between 1 and 65536. With scales 2 and 1.5 a pen
// of 3 gives 4.5, rounded to 5; a pen of 0 gives 1.
int D2DMappingMath::DeviceStrokeWidth(float penWidth) const {
  float m = std::min(sx, sy);
  if (!(m > 0.0f)) {
    m = 1.0f;
  }
  const float device = std::round(m * UsablePenWidth(penWidth));
  // Written as a negated comparison so that a NaN product, such as an infinite scale times a zero
  // width, also ends as 1.
  if (!(device >= 1.0f)) {
    return 1;
  }
  return RoundToInt(std::min(device, kMaxDrawingSize));
}

// Dividing by the scale cancels the mapping's later multiplication: 5 device pixels at a smaller
// scale of 1.5 become about 3.33, which is drawn 5 wide again.
float D2DMappingMath::D2DStrokeWidth(float penWidth) const {
  const float device = static_cast<float>(DeviceStrokeWidth(penWidth));
  const float m = std::min(sx, sy);
  return m > 0.0f ? device / m : device;
}

namespace {

// A scale usable as a divisor: a zero or non-finite scale (a mapping with a
// zero viewport extent) draws one to one rather than dividing by zero.
float Divisor(float scale) { return std::isfinite(scale) && scale != 0.0f ? scale : 1.0f; }

}  // namespace

geom::Point<float> D2DMappingMath::SnapStrokePoint(geom::Point<int> point, int deviceWidth) const {
  const float d = (deviceWidth % 2 != 0) ? 0.5f : 0.0f;
  const float x = Divisor(sx);
  const float y = Divisor(sy);
  return {(std::round(static_cast<float>(point.x) * x) + d) / x, (std::round(static_cast<float>(point.y) * y) + d) / y};
}

// Each edge is rounded by itself, so two rectangles sharing an edge coordinate meet there on the
// same device pixel.
geom::Rect<float> D2DMappingMath::SnapFillRect(const geom::Rect<int>& rect) const {
  const float x = Divisor(sx);
  const float y = Divisor(sy);
  float l = std::round(static_cast<float>(rect.left) * x);
  float r = std::round(static_cast<float>(rect.right) * x);
  // At scale 0.25 the edges 4 and 5 both round to 1, so the right one moves to 2. A rectangle that
  // was empty to begin with stays empty.
  if (l >= r && rect.left < rect.right) {
    r = l + 1.0f;
  }
  float t = std::round(static_cast<float>(rect.top) * y);
  float b = std::round(static_cast<float>(rect.bottom) * y);
  if (t >= b && rect.top < rect.bottom) {
    b = t + 1.0f;
  }
  return {l / x, t / y, r / x, b / y};
}

// Each edge moves inwards by half the stroke: at scale 1, edges 0 and 10 with width 1 give 0.5 and
// 9.5, so the stroke covers pixels 0 and 9.
geom::Rect<float> D2DMappingMath::SnapStrokeRect(const geom::Rect<int>& rect, int deviceWidth) const {
  const float x = Divisor(sx);
  const float y = Divisor(sy);
  const float h = static_cast<float>(deviceWidth) / 2.0f;
  return {(std::round(static_cast<float>(rect.left) * x) + h) / x, (std::round(static_cast<float>(rect.top) * y) + h) / y,
          (std::round(static_cast<float>(rect.right) * x) - h) / x,
          (std::round(static_cast<float>(rect.bottom) * y) - h) / y};
}

// With window origin 10 and extent 100, and viewport origin 5 and extent 200, x = 20 becomes 10 *
// 2 + 5 = 25. A zero window extent on either axis leaves both coordinates unchanged.
geom::Point<int> D2DLogicalToDevice(const WorldMapping& m, geom::Point<int> point) {
  if (m.identity || m.windowExtX == 0 || m.windowExtY == 0) {
    return point;
  }
  const double x = (static_cast<double>(point.x) - m.windowOrgX) * (static_cast<double>(m.viewportExtX) / m.windowExtX) +
                   m.viewportOrgX;
  const double y = (static_cast<double>(point.y) - m.windowOrgY) * (static_cast<double>(m.viewportExtY) / m.windowExtY) +
                   m.viewportOrgY;
  return {RoundToInt(x), RoundToInt(y)};
}

// Swaps the roles of window and viewport, so here the viewport extents are the divisors that must
// not be zero. Rounding can make a round trip inexact: at half scale, 1 goes to device 1 and comes
// back as 2.
geom::Point<int> D2DDeviceToLogical(const WorldMapping& m, geom::Point<int> point) {
  if (m.identity || m.viewportExtX == 0 || m.viewportExtY == 0) {
    return point;
  }
  const double x = (static_cast<double>(point.x) - m.viewportOrgX) * (static_cast<double>(m.windowExtX) / m.viewportExtX) +
                   m.windowOrgX;
  const double y = (static_cast<double>(point.y) - m.viewportOrgY) * (static_cast<double>(m.windowExtY) / m.viewportExtY) +
                   m.windowOrgY;
  return {RoundToInt(x), RoundToInt(y)};
}

// Uses the horizontal extents alone, and no origin, since a length has no position.
int D2DDeviceToLogicalLength(const WorldMapping& m, int length) {
  if (m.identity || m.viewportExtX == 0) {
    return length;
  }
  return RoundToInt(static_cast<double>(length) * m.windowExtX / m.viewportExtX);
}

}  // namespace qv::win
