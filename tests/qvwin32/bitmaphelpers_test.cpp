/*
 * Checks how GDI bitmaps become premultiplied alpha images, how such images blend onto a surface,
 * and how font descriptions travel to LOGFONTA and back. The source pictures come from MakeBitmap,
 * and each is deleted as soon as MakeAlphaImage has returned, so the checks read only the pixels
 * the image holds itself. The first pixel of a source picture acts as the transparent key. Result
 * bytes run blue, green, red, alpha.
 */
#include "qvwin32/bitmaphelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/qvwin32/drawing_fixture.h"

namespace {

using qv::Colour;
using qv::win::AlphaImage;
using qv::win::MakeAlphaImage;

// A 32-bit bitmap of the given 0xRRGGBB pixels, rows from the top.
HBITMAP MakeBitmap(int width, int height, const std::vector<std::uint32_t>& pixels) {
  // Pixels are copied without a bounds check, so the list must hold no more than width * height
  // values. The caller owns the bitmap and deletes it.
  BITMAPINFO info = qv::win::TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
  return bitmap;
}

TEST(MakeAlphaImageTest, KeyColourSoftnessFollowsTheLargestChannelDifference) {
  struct Case {
    std::uint32_t pixel;  // on a background of 0x808080
    int alpha;
  };
  // Alpha is 255 * (d - 3) / 9, cut to a whole number, where d is the largest difference in a
  // single channel: 0x8B8080 differs by 11, and 2040 / 9 = 226.67 gives 226.
  const Case cases[] = {
      {0x808080, 0},    // the key itself
      {0x838080, 0},    // within 3: transparent
      {0x807D80, 0},
      {0x807C80, 28},   // 4: 255 * 1 / 9
      {0x868080, 85},   // 6: 255 * 3 / 9
      {0x80807A, 85},
      {0x8B8080, 226},  // 11: 255 * 8 / 9
      {0x8C8080, 255},  // 12 and above: opaque
      {0x000000, 255},
  };
  // The key takes the first place, so the result of case i starts at byte (i + 1) * 4.
  std::vector<std::uint32_t> pixels{0x808080};
  for (const Case& c : cases) {
    pixels.push_back(c.pixel);
  }
  HBITMAP bitmap = MakeBitmap(static_cast<int>(pixels.size()), 1, pixels);
  const AlphaImage image = MakeAlphaImage(bitmap, 0, Colour(0xFF000000u));
  ::DeleteObject(bitmap);
  ASSERT_TRUE(image.valid);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::uint8_t* p = &image.pixels[(i + 1) * 4];
    EXPECT_EQ(p[3], cases[i].alpha) << std::hex << cases[i].pixel;
    // Premultiplied: the red channel is the pixel's red scaled by alpha.
    const int red = static_cast<int>((cases[i].pixel >> 16) & 0xFF);
    // Adding 127 rounds to the nearest value: red 0x86 at alpha 85 is 134 * 85 = 11390, and 11517
    // / 255 gives 45 where plain division would give 44.
    EXPECT_EQ(p[2], (red * cases[i].alpha + 127) / 255) << std::hex << cases[i].pixel;
  }
}

TEST(MakeAlphaImageTest, RecolouringTakesTheTintAndItsAlpha) {
  HBITMAP bitmap = MakeBitmap(2, 1, {0xFFFFFF, 0x000000});
  // Mode 1 replaces the black pixel's colour by the tint, whose red 255 at alpha 128 premultiplies
  // to 128. Mode 0 below ignores the tint and keeps opaque black.
  const AlphaImage tinted = MakeAlphaImage(bitmap, 1, Colour(128, 255, 0, 0));
  const AlphaImage kept = MakeAlphaImage(bitmap, 0, Colour(128, 255, 0, 0));
  ::DeleteObject(bitmap);
  ASSERT_TRUE(tinted.valid);
  EXPECT_EQ((std::vector<std::uint8_t>(tinted.pixels.begin() + 4, tinted.pixels.end())),
            (std::vector<std::uint8_t>{0, 0, 128, 128}));
  EXPECT_EQ((std::vector<std::uint8_t>(kept.pixels.begin() + 4, kept.pixels.end())),
            (std::vector<std::uint8_t>{0, 0, 0, 255}));
  EXPECT_EQ(tinted.pixels[3], 0);  // the background

  // A lone pixel is its own key, so the image is valid but wholly transparent.
  HBITMAP single = MakeBitmap(1, 1, {0x123456});
  const AlphaImage one = MakeAlphaImage(single, 0, Colour());
  ::DeleteObject(single);
  ASSERT_TRUE(one.valid);
  EXPECT_EQ(one.pixels, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_FALSE(MakeAlphaImage(nullptr, 0, Colour()).valid);
}

TEST(DrawAlphaImageTest, BlendsOverTheTargetAndRefusesEmptyImages) {
  qv::test::TestSurface surface(8, 8);
  AlphaImage image;
  image.width = 2;
  image.height = 1;
  image.pixels = {0, 0, 0, 255, 0, 0, 0, 0};  // opaque black, then transparent
  image.valid = true;
  ASSERT_TRUE(qv::win::DrawAlphaImage(surface.Dc(), image, 3, 4));
  EXPECT_EQ(surface.Pixel(3, 4), 0x000000u);
  // The transparent pixel leaves the surface's white showing.
  EXPECT_EQ(surface.Pixel(4, 4), 0xFFFFFFu);
  EXPECT_FALSE(qv::win::DrawAlphaImage(surface.Dc(), AlphaImage{}, 0, 0));
}

TEST(FontConversionTest, LogFontRoundTripsAndLongFacesAreCut) {
  qv::FontDescription description;
  description.height = -17;
  description.width = 3;
  description.escapement = 900;
  description.orientation = 450;
  description.weight = 700;
  description.italic = 5;
  description.underline = 1;
  description.charSet = 2;
  description.quality = 4;
  description.pitchAndFamily = 0x22;
  // LOGFONTA has room for 32 characters with the closing zero, so 40 letters come back as 31. The
  // italic value 5 is likewise reduced to 1.
  description.faceName = std::string(40, 'a');
  const LOGFONTA logFont = qv::win::FontDescriptionToLogFont(description);
  EXPECT_EQ(std::string(logFont.lfFaceName), std::string(31, 'a'));
  EXPECT_EQ(logFont.lfItalic, 1);
  const qv::FontDescription back = qv::win::LogFontToFontDescription(logFont);
  qv::FontDescription expected = description;
  expected.italic = 1;
  expected.faceName = std::string(31, 'a');
  EXPECT_EQ(back, expected);
}

}  // namespace
