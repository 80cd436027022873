/*
 * Checks the arithmetic that carries lengths, points and rectangles between logical units and
 * device pixels, and the guards that refuse or limit unusable sizes. No window or render target is
 * needed, as the functions take plain values. The mapping tests work from a WorldMapping whose
 * scale is the viewport extent divided by the window extent, and the expected numbers follow from
 * rounding in device pixels and converting back.
 */
#include "qvwin32/drawing_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using qv::WorldMapping;
using qv::win::D2DMappingMath;

// Uses the same extents on both axes and leaves the origins at their defaults: Scaled(4, 1) has
// scale 0.25 and Scaled(1, 2) has scale 2.
WorldMapping Scaled(int windowExt, int viewportExt) {
  WorldMapping m;
  m.windowExtX = m.windowExtY = windowExt;
  m.viewportExtX = m.viewportExtY = viewportExt;
  return m;
}

TEST(D2DMappingMathTest, StrokeWidthsAreWholeDevicePixelsAndAtLeastOne) {
  struct Case {
    WorldMapping mapping;
    float penWidth;
    int deviceWidth;
    float d2dWidth;
  };
  // The extents alone would give scale 0.25 and a width of 4.0 for a pen of 1; the flag must
  // override them and give 1.0.
  WorldMapping identityFlag = Scaled(4, 1);
  identityFlag.identity = true;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The device width is the scaled pen rounded to at least one pixel, and the Direct2D width is
  // that result divided by the scale. At scale 2 a pen of 1.5 gives 3 pixels, and 3 / 2 gives 1.5
  // back.
  const Case cases[] = {
      {WorldMapping{}, 1.0f, 1, 1.0f},
      {WorldMapping{}, 0.0f, 1, 1.0f},          // a zero pen is one pixel wide
      {WorldMapping{}, 2.6f, 3, 3.0f},
      {Scaled(4, 1), 1.0f, 1, 4.0f},            // scale 0.25: four logical units
      {Scaled(4, 1), 12.0f, 3, 12.0f},
      {Scaled(1, 2), 1.5f, 3, 1.5f},
      {identityFlag, 1.0f, 1, 1.0f},
      {WorldMapping{}, nan, 1, 1.0f},           // a width from a document: never NaN
      {WorldMapping{}, -5.0f, 1, 1.0f},
      {WorldMapping{}, 1e30f, 65536, 65536.0f}, // held at the largest size
  };
  for (const Case& c : cases) {
    const D2DMappingMath math = D2DMappingMath::From(c.mapping);
    EXPECT_EQ(math.DeviceStrokeWidth(c.penWidth), c.deviceWidth) << c.penWidth;
    EXPECT_FLOAT_EQ(math.D2DStrokeWidth(c.penWidth), c.d2dWidth) << c.penWidth;
  }
}

TEST(D2DMappingMathTest, SnappingPutsStrokesOnPixelCentresAndFillsOnWholePixels) {
  const D2DMappingMath one = D2DMappingMath::From(WorldMapping{});
  // Odd widths run along pixel centres, even ones along pixel edges.
  EXPECT_FLOAT_EQ(one.SnapStrokePoint({10, 10}, 1).x, 10.5f);
  EXPECT_FLOAT_EQ(one.SnapStrokePoint({10, 10}, 1).y, 10.5f);
  EXPECT_FLOAT_EQ(one.SnapStrokePoint({20, 10}, 2).x, 20.0f);

  // One device pixel spans four logical units here, so snapped edges are multiples of 4. The edge
  // at 5 lies at 1.25 pixels, rounds to 1 and comes back as 4.
  const D2DMappingMath quarter = D2DMappingMath::From(Scaled(4, 1));
  struct FillCase {
    geom::Rect<int> rect;
    geom::Rect<float> expected;
  };
  const FillCase fills[] = {
      // One logical unit at a quarter scale still covers one device pixel.
      {{0, 0, 1, 1}, {0.0f, 0.0f, 4.0f, 4.0f}},
      {{0, 0, 8, 4}, {0.0f, 0.0f, 8.0f, 4.0f}},
      // An empty rectangle stays empty.
      {{5, 5, 5, 5}, {4.0f, 4.0f, 4.0f, 4.0f}},
  };
  for (const FillCase& c : fills) {
    const geom::Rect<float> r = quarter.SnapFillRect(c.rect);
    EXPECT_FLOAT_EQ(r.left, c.expected.left);
    EXPECT_FLOAT_EQ(r.top, c.expected.top);
    EXPECT_FLOAT_EQ(r.right, c.expected.right);
    EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
  }
  // A stroked rectangle lies inside its edge pixels.
  const geom::Rect<float> stroked = one.SnapStrokeRect({10, 10, 20, 30}, 1);
  // The right edge 20 is exclusive, so the last pixel covered is 19 and its centre is 19.5; the
  // bottom edge 30 gives 29.5 in the same way.
  EXPECT_FLOAT_EQ(stroked.left, 10.5f);
  EXPECT_FLOAT_EQ(stroked.right, 19.5f);
  EXPECT_FLOAT_EQ(stroked.bottom, 29.5f);
}

TEST(D2DMappingMathTest, ConversionsRoundHalvesAwayFromZeroAndIgnoreUnusableMappings) {
  WorldMapping m = Scaled(2, 1);
  m.windowOrgX = 10;
  m.viewportOrgX = 100;
  // With scale 0.5 and both origins applied, x is (13 - 10) / 2 + 100 = 101.5.
  EXPECT_EQ(qv::win::D2DLogicalToDevice(m, {13, 5}), (geom::Point<int>{102, 3}));  // 101.5 -> 102, 2.5 -> 3
  EXPECT_EQ(qv::win::D2DLogicalToDevice(m, {-13, -5}), (geom::Point<int>{89, -3}));  // 88.5 -> 89, -2.5 -> -3
  // The way back gives (102 - 100) * 2 + 10 = 14 and not the 13 it started from, because the first
  // rounding cannot be undone.
  EXPECT_EQ(qv::win::D2DDeviceToLogical(m, {102, 3}), (geom::Point<int>{14, 6}));
  // A length is scaled but not shifted by the origins: 7 * 2 = 14.
  EXPECT_EQ(qv::win::D2DDeviceToLogicalLength(m, 7), 14);
  WorldMapping zero;  // all zero: one to one, no division by zero
  EXPECT_EQ(qv::win::D2DLogicalToDevice(zero, {7, 8}), (geom::Point<int>{7, 8}));
  EXPECT_EQ(qv::win::D2DDeviceToLogical(zero, {7, 8}), (geom::Point<int>{7, 8}));
  EXPECT_EQ(qv::win::D2DDeviceToLogicalLength(zero, 7), 7);
  WorldMapping identity = Scaled(2, 1);
  identity.identity = true;
  EXPECT_EQ(qv::win::D2DLogicalToDevice(identity, {7, 8}), (geom::Point<int>{7, 8}));
  EXPECT_EQ(identity.ScaleX(), 1.0f);
}

TEST(DrawingGuardsTest, SizesFromADocumentThatCannotBeDrawnAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The fraction is cut towards zero for both signs. Zero is a valid result here, while
  // GlyphEmSize below accepts neither zero nor a negative size.
  EXPECT_EQ(qv::win::TruncatedFontSize(12.9f), 12);
  EXPECT_EQ(qv::win::TruncatedFontSize(-12.9f), -12);
  EXPECT_EQ(qv::win::TruncatedFontSize(0.0f), 0);
  for (float bad : {nan, inf, -inf, 1e9f, -1e9f}) {
    EXPECT_FALSE(qv::win::TruncatedFontSize(bad).has_value()) << bad;
    EXPECT_FALSE(qv::win::GlyphEmSize(bad).has_value()) << bad;
  }
  EXPECT_FALSE(qv::win::GlyphEmSize(0.0f).has_value());
  EXPECT_FALSE(qv::win::GlyphEmSize(-3.0f).has_value());
  EXPECT_EQ(qv::win::GlyphEmSize(40.0f), 40.0f);
  EXPECT_EQ(qv::win::RoundToInt(2.5), 3);
  EXPECT_EQ(qv::win::RoundToInt(-2.5), -3);
  // Values beyond int are held at its limit and NaN becomes 0, since converting either directly to
  // int is undefined in C++.
  EXPECT_EQ(qv::win::RoundToInt(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(qv::win::RoundToInt(std::nan("")), 0);
  EXPECT_FALSE(qv::win::IsConvertibleImageSize(0, 10));
  EXPECT_FALSE(qv::win::IsConvertibleImageSize(-1, 10));
  // Each side fits an int with ease; it is the product, 268,435,456 pixels, that is too large.
  EXPECT_FALSE(qv::win::IsConvertibleImageSize(16384, 16384));
  EXPECT_TRUE(qv::win::IsConvertibleImageSize(16, 16));

  qv::graphics::FontSpec cell{"x", 20.0f};
  cell.sizeUnit = 1;
  // GDI reads a positive font height as the cell height and a negative one as the character
  // height, so the sign carries the unit.
  EXPECT_EQ(qv::win::GdiLikeHeight(cell), 20);
  cell.sizeUnit = 0;
  EXPECT_EQ(qv::win::GdiLikeHeight(cell), -20);
}

}  // namespace
