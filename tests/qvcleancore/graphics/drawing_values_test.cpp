/*
 * Checks the values that drawing is built on: the scales of a world mapping, colours and shared
 * images. It also covers the default bodies of the renderer interface and the coordinate
 * conversions of the recording renderer, which apply a mapping's scale and offsets. Renderer state
 * matters in the last test, where each conversion uses the mapping set just before it.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/image.h"
#include "qvcleancore/graphics/world_mapping.h"
#include "tests/support/recording_renderer.h"

namespace {

using qv::Colour;
using qv::WorldMapping;
using qv::graphics::Image;
using qv::test::RecordingRenderer;
using qv::test::RenderOp;

struct ScaleCase {
  WorldMapping mapping;
  float scaleX;
  float scaleY;
};

TEST(WorldMappingTest, ScaleIsViewportOverWindowExtentAndOneForIdentityOrAZeroWindowExtent) {
  // A mapping starts with the window extents x and y, then the viewport extents, so the first row
  // gives 300 / 100 = 3 and 100 / 200 = 0.5. A zero window extent sets only its own axis to 1,
  // which avoids dividing by zero. A zero viewport extent does give 0, and a negative window
  // extent turns the sign: 2 / -4 = -0.5.
  const ScaleCase cases[] = {
      {WorldMapping{100, 200, 300, 100, 0, 0, 0, 0, false}, 3.0f, 0.5f},
      {WorldMapping{100, 200, 300, 100, 7, 8, 9, 10, true}, 1.0f, 1.0f},
      {WorldMapping{0, 200, 300, 100, 0, 0, 0, 0, false}, 1.0f, 0.5f},
      {WorldMapping{100, 0, 300, 100, 0, 0, 0, 0, false}, 3.0f, 1.0f},
      {WorldMapping{-4, 8, 2, 0, 0, 0, 0, 0, false}, -0.5f, 0.0f},
      {WorldMapping{}, 1.0f, 1.0f},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mapping.windowExtX << "/" << c.mapping.windowExtY << " identity "
                                      << c.mapping.identity);
    EXPECT_FLOAT_EQ(c.mapping.ScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(c.mapping.ScaleY(), c.scaleY);
    EXPECT_TRUE(std::isfinite(c.mapping.ScaleX()));
    EXPECT_TRUE(std::isfinite(c.mapping.ScaleY()));
  }
}

TEST(ColourTest, IsStoredAsBlueGreenRedAlphaAndConvertsToAndFromColorRef) {
  const Colour colour(0x80112233u);
  EXPECT_EQ(colour.GetAlpha(), 0x80);
  EXPECT_EQ(colour.GetRed(), 0x11);
  EXPECT_EQ(colour.GetGreen(), 0x22);
  EXPECT_EQ(colour.GetBlue(), 0x33);
  // The copies below take four bytes, so the type must have exactly that size. Matching bytes show
  // that a colour lies in memory just as its ARGB integer does.
  static_assert(sizeof(Colour) == 4);
  unsigned char bytes[4];
  std::memcpy(bytes, &colour, sizeof bytes);
  const std::uint32_t asInt = colour.GetArgb();
  unsigned char expected[4];
  std::memcpy(expected, &asInt, sizeof expected);
  EXPECT_EQ(std::memcmp(bytes, expected, 4), 0);

  // COLORREF is 0x00BBGGRR; its high byte is not alpha.
  EXPECT_EQ(Colour::FromColorRef(0x00332211u), Colour(0xFF112233u));
  EXPECT_EQ(Colour::FromColorRef(0x7F332211u), Colour(0xFF112233u));
  // The alpha 0x80 is dropped, so a colour that goes through COLORREF and back comes out opaque.
  EXPECT_EQ(colour.ToColorRef(), 0x00332211u);
  EXPECT_EQ(Colour(), Colour(0xFF000000u));
}

TEST(ImageTest, TheLastCopyFreesTheBitmapAndUnknownModesDrawKeyed) {
  int freed = 0;
  int bitmap = 0;
  {
    // The deleter only counts. Both images share ownership of the bitmap, so it has to run once,
    // when the second of them goes at the end of the block.
    const Image image(std::shared_ptr<void>(&bitmap, [&freed](void*) { ++freed; }), 2);
    Image copy = image;
    EXPECT_FALSE(copy.IsEmpty());
    EXPECT_EQ(copy.GetHandle(), &bitmap);
    EXPECT_EQ(copy.GetMode(), 2);
    EXPECT_EQ(copy.GetEffectiveMode(), Image::kModeTinted);
  }
  EXPECT_EQ(freed, 1);

  const Image empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetHandle(), nullptr);
  EXPECT_EQ(empty.GetMode(), 0);

  EXPECT_EQ(Image::EffectiveMode(0), Image::kModeOpaque);
  EXPECT_EQ(Image::EffectiveMode(1), Image::kModeKeyed);
  EXPECT_EQ(Image::EffectiveMode(2), Image::kModeTinted);
  EXPECT_EQ(Image::EffectiveMode(3), Image::kModeKeyed);
  EXPECT_EQ(Image::EffectiveMode(-1), Image::kModeKeyed);
}

TEST(RendererDefaultsTest, TintedImagesFallBackToPlainImagesAndNoStateIsKept) {
  RecordingRenderer renderer;
  int bitmap = 0;
  const Image image(std::shared_ptr<void>(&bitmap, [](void*) {}), 2);
  renderer.SetImageSize(image, {15, 9});

  // The interface's own bodies, reached past the fake's overrides.
  qv::graphics::IRenderer& base = renderer;
  // The qualified name turns off virtual dispatch for this one call. The default body still
  // reaches the fake's DrawImage, which records the call with the 3 passed on, and the size
  // returned is the one set above.
  EXPECT_EQ(base.IRenderer::DrawImageTinted(image, {0, 0, 10, 10}, 3, Colour(0xFFFF0000u)), (geom::Size<int>{15, 9}));
  ASSERT_EQ(renderer.Calls().size(), 1u);
  EXPECT_EQ(renderer.Calls()[0].op, RenderOp::DrawImage);
  EXPECT_EQ(renderer.Calls()[0].rect, (geom::Rect<int>{0, 0, 10, 10}));
  EXPECT_EQ(renderer.Calls()[0].value, 3);

  base.IRenderer::SetInkColour(Colour(0xFF00FF00u));
  // The default setters store nothing, so the getters give fixed answers: opaque black, (0, 0) and
  // no override. A renderer that needs this state has to override both setter and getter.
  EXPECT_EQ(base.IRenderer::GetInkColour(), Colour(0xFF000000u));
  base.IRenderer::SetOrigin({5, 6});
  EXPECT_EQ(base.IRenderer::GetOrigin(), (geom::Point<int>{0, 0}));
  base.IRenderer::SetColourOverride(Colour(0xFF0000FFu));
  EXPECT_EQ(base.IRenderer::GetColourOverride(), std::nullopt);
}

TEST(RecordingRendererTest, ConvertsByTheMappingRoundingHalvesAwayFromZeroAndLeavesTheOriginOut) {
  RecordingRenderer renderer;
  EXPECT_EQ(renderer.LogicalToDevice({7, -7}), (geom::Point<int>{7, -7}));

  // Two logical units per device pixel on x, one to one on y, shifted.
  renderer.SetWorldMapping(WorldMapping{2, 1, 1, 1, 10, 0, 0, 5, false});
  renderer.SetOrigin({100, 100});
  EXPECT_EQ(renderer.LogicalToDevice({13, 1}), (geom::Point<int>{2, 6}));   // 1.5 rounds up
  EXPECT_EQ(renderer.LogicalToDevice({7, 1}), (geom::Point<int>{-2, 6}));   // -1.5 rounds down
  // The way back is 2 * 2 + 10 = 14, not 13, because rounding is not undone. A length takes the
  // scale alone, 3 * 2 = 6, without the offsets.
  EXPECT_EQ(renderer.DeviceToLogical({2, 6}), (geom::Point<int>{14, 1}));
  EXPECT_EQ(renderer.DeviceToLogicalLength(3), 6);
  EXPECT_EQ(renderer.LogicalToDeviceRect({10, 0, 14, 2}), (geom::Rect<int>{0, 5, 2, 7}));

  // The identity flag, or a zero window extent, draws one to one.
  renderer.SetWorldMapping(WorldMapping{2, 1, 1, 1, 10, 0, 0, 5, true});
  EXPECT_EQ(renderer.LogicalToDevice({13, 1}), (geom::Point<int>{13, 1}));
  renderer.SetWorldMapping(WorldMapping{0, 1, 1, 1, 10, 0, 0, 5, false});
  // Lengths follow the x axis, whose scale falls back to 1 here.
  EXPECT_EQ(renderer.DeviceToLogicalLength(3), 3);

  EXPECT_EQ(renderer.GetOrigin(), (geom::Point<int>{100, 100}));
  // Restoring with nothing saved leaves the depth at 0 instead of taking it below.
  renderer.RestoreState();
  EXPECT_EQ(renderer.StateDepth(), 0);
  renderer.SaveState();
  EXPECT_EQ(renderer.StateDepth(), 1);
}

}  // namespace
