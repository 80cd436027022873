#pragma once

// The arithmetic the renderers share: rounding, the guards that keep sizes
// from a document (font heights, pen widths, image sizes) that are zero,
// negative, NaN or huge away from divisions, allocations and platform calls,
// and the Direct2D renderer's mapping, stroke-width and pixel-snapping rules.
// Pure functions, no platform calls.

#include <cstdint>
#include <optional>

#include "common/geom.h"
#include "qvcleancore/graphics/text_font.h"
#include "qvcleancore/graphics/world_mapping.h"

namespace qv::win {

// The largest font size, pen width or coordinate magnitude the renderers pass
// on; anything beyond is not drawn (or, for pen widths, held at it).
constexpr float kMaxDrawingSize = 65536.0f;
// The largest side of an image the renderers convert, and the largest number
// of its pixels.
constexpr int kMaxImageSide = 16384;
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

// Rounded to the nearest integer, halves away from zero, held to the int
// range; 0 for NaN.
int RoundToInt(double value);

// The size truncated toward zero, as the platform calls take it; none when
// it is not finite or its magnitude is above kMaxDrawingSize.
std::optional<int> TruncatedFontSize(float size);

// The GDI-like height of a text font: the truncated size when the size unit
// is 1 (a cell height), minus it otherwise (an em height). None for a size
// TruncatedFontSize refuses.
std::optional<int> GdiLikeHeight(const graphics::FontSpec& font);

// A music font's size as an em size for DirectWrite: none when it is not
// finite, not above 0 or above kMaxDrawingSize.
std::optional<float> GlyphEmSize(float size);

// The font a music symbol is drawn with: the fallback when the symbol map
// puts the glyph above U+F7FF and the fallback names a face, else the font.
const graphics::FontSpec& ChooseGlyphFont(int glyph, const graphics::FontSpec& font,
                                          const graphics::FontSpec& fallback);

// A pen width as a usable number: NaN and negative widths count as 0, huge
// ones are held at kMaxDrawingSize.
float UsablePenWidth(float width);

// Whether an image of that size may be converted: both sides above 0 and at
// most kMaxImageSide, and at most kMaxImagePixels pixels.
bool IsConvertibleImageSize(int width, int height);

// The Direct2D renderer's arithmetic over one world mapping.
struct D2DMappingMath {
  // The mapping's scales when it applies (identity flag clear, both window
  // extents non-zero), else 1 and 1.
  float sx = 1.0f;
  float sy = 1.0f;
  bool applies = false;

  static D2DMappingMath From(const WorldMapping& mapping);

  // m = min(sx, sy), 1 when not positive; the device width
  // max(1, roundf(m * width)).
  int DeviceStrokeWidth(float penWidth) const;
  // The width handed to Direct2D: the device width over min(sx, sy), or the
  // device width itself when that minimum is not positive.
  float D2DStrokeWidth(float penWidth) const;

  // A stroke end point on the device pixel grid (through the pixel centre for
  // odd device widths).
  geom::Point<float> SnapStrokePoint(geom::Point<int> point, int deviceWidth) const;
  // A filled rectangle on whole device pixels; a non-empty one keeps at
  // least one pixel.
  geom::Rect<float> SnapFillRect(const geom::Rect<int>& rect) const;
  // A stroked rectangle whose outline lies inside the edge pixels.
  geom::Rect<float> SnapStrokeRect(const geom::Rect<int>& rect, int deviceWidth) const;
};

// The Direct2D renderer's conversions (double arithmetic, rounded halves
// away from zero); the origin is not part of them.
geom::Point<int> D2DLogicalToDevice(const WorldMapping& mapping, geom::Point<int> point);
geom::Point<int> D2DDeviceToLogical(const WorldMapping& mapping, geom::Point<int> point);
int D2DDeviceToLogicalLength(const WorldMapping& mapping, int length);

}  // namespace qv::win
