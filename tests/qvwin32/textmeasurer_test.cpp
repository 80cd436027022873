#include "qvwin32/d2dtextmeasurer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/symbols/glyph_table.h"
#include "qvwin32/fontfacelookup.h"
#include "qvwin32/textconv.h"
#include "tests/qvwin32/drawing_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using qv::graphics::FontSpec;
using qv::win::ComPtr;

class TextMeasurerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qv::test::SetUpDrawingEnvironment()); }
};

FontSpec Text(float size, int sizeUnit) {
  FontSpec font;
  font.face = qv::test::kTextFont;
  font.size = size;
  font.sizeUnit = sizeUnit;
  return font;
}

TEST_F(TextMeasurerTest, ThePrivateMusicFontIsFoundThroughGdiAndThenServedFromTheCache) {
  qv::test::LogCapture log;
  FontSpec music;
  music.face = qv::test::kMusicFont;
  music.size = 40.0f;
  const ComPtr<IDWriteFontFace> face = qv::win::GetGlyphFontFace(music);
  ASSERT_TRUE(face);
  // DirectWrite's system collection does not hold fonts added privately;
  // GDI does, and DirectWrite takes the face from it.
  const bool throughGdi = log.Contains(spdlog::level::info, "font family 'Quillotone Symbols' found through GDI (");
  const bool direct = log.Contains(spdlog::level::info, "font family 'Quillotone Symbols' found (");
  EXPECT_TRUE(throughGdi || direct);
  log.Clear();
  EXPECT_EQ(qv::win::GetGlyphFontFace(music).Get(), face.Get());
  EXPECT_EQ(log.Count(), 0u);
}

TEST_F(TextMeasurerTest, AnUnknownFamilyIsLookedUpAndLoggedEachTime) {
  FontSpec unknown;
  unknown.face = "No Such Family Anywhere";
  unknown.size = 12.0f;
  for (int i = 0; i < 2; ++i) {
    qv::test::LogCapture log;
    const ComPtr<IDWriteFontFace> face = qv::win::GetDWriteFontFace(unknown);
    // GDI either has no substitute or offers one (then used and cached).
    if (!face) {
      EXPECT_TRUE(log.Contains(spdlog::level::warn, "font family 'No Such Family Anywhere' not found"));
    } else {
      EXPECT_TRUE(i == 0 ? log.Contains(spdlog::level::warn, "GDI substitutes") : log.Count() == 0);
    }
  }
  const qv::win::D2DTextMeasurer measurer;
  FontSpec none;
  none.face = "";
  none.size = 12.0f;
  EXPECT_EQ(measurer.GetDescent(none), 0);
  EXPECT_EQ(measurer.MeasureText("abc", none), (geom::Size<int>{0, 0}));
}

TEST_F(TextMeasurerTest, EveryCodePointOfTheSymbolMapIsInTheMusicFont) {
  FontSpec music;
  music.face = qv::test::kMusicFont;
  music.size = 40.0f;
  const ComPtr<IDWriteFontFace> face = qv::win::GetGlyphFontFace(music);
  ASSERT_TRUE(face);
  std::set<int> ids;
  for (int id = 0; id <= qv::GlyphTable::kLastId; ++id) {
    if (qv::FontSymbolMap::GetCodePoint(id) != 0) {
      ids.insert(id);
    }
  }
  EXPECT_GE(ids.size(), 159u + 93u);
  for (int id : ids) {
    EXPECT_NE(qv::GlyphIndexOfSymbol(face.Get(), id), 0) << "symbol " << id << " U+" << std::hex
                                                         << qv::FontSymbolMap::GetCodePoint(id);
  }
}

TEST_F(TextMeasurerTest, HeightsAndAdvancesFollowTheMeasuringRules) {
  const qv::win::D2DTextMeasurer measurer;
  EXPECT_EQ(measurer.MeasureText("", Text(20.0f, 1)), (geom::Size<int>{0, 0}));
  // A cell height is given back exactly, whatever the face.
  EXPECT_EQ(measurer.MeasureText("Hg", Text(20.0f, 1)).height, 20);
  EXPECT_EQ(measurer.MeasureText("Hg", Text(33.0f, 1)).height, 33);

  // An em height of 20: the face's GDI-compatible ascent plus descent.
  const ComPtr<IDWriteFontFace> face = qv::win::GetDWriteFontFace(Text(20.0f, 0));
  ASSERT_TRUE(face);
  DWRITE_FONT_METRICS design{};
  face->GetMetrics(&design);
  DWRITE_FONT_METRICS gdi{};
  ASSERT_TRUE(SUCCEEDED(face->GetGdiCompatibleMetrics(20.0f, 1.0f, nullptr, &gdi)));
  const double scale = 20.0 / design.designUnitsPerEm;
  EXPECT_EQ(measurer.MeasureText("Hg", Text(20.0f, 0)).height,
            static_cast<int>(std::lround((gdi.ascent + gdi.descent) * scale)));
  EXPECT_EQ(measurer.GetDescent(Text(20.0f, 0)), static_cast<int>(std::lround(gdi.descent * scale)));

  // Two characters: the sum of their rounded advances.
  const std::vector<std::uint32_t> points = qv::Utf8ToCodePoints("il");
  UINT16 indices[2] = {};
  ASSERT_TRUE(SUCCEEDED(face->GetGlyphIndices(points.data(), 2, indices)));
  DWRITE_GLYPH_METRICS metrics[2] = {};
  ASSERT_TRUE(SUCCEEDED(face->GetGdiCompatibleGlyphMetrics(20.0f, 1.0f, nullptr, FALSE, indices, 2, metrics, FALSE)));
  const int expected = static_cast<int>(std::lround(metrics[0].advanceWidth * scale)) +
                       static_cast<int>(std::lround(metrics[1].advanceWidth * scale));
  EXPECT_EQ(measurer.MeasureText("il", Text(20.0f, 0)).width, expected);

  // A height of 0 fits the smallest candidate em size, 1.
  EXPECT_EQ(qv::FitEmSizeToHeight(face.Get(), 0, 1.0f), 1.0f);
  EXPECT_EQ(qv::FitEmSizeToHeight(face.Get(), -25, 1.0f), 25.0f);

  // Sizes a document may hold that cannot be measured give nothing.
  for (float bad : {std::nanf(""), 1e12f}) {
    EXPECT_EQ(measurer.MeasureText("abc", Text(bad, 0)), (geom::Size<int>{0, 0}));
    EXPECT_EQ(measurer.GetDescent(Text(bad, 1)), 0);
  }
}

TEST_F(TextMeasurerTest, GlyphsMeasureTheirAdvanceAndTheFontsCell) {
  const qv::win::D2DTextMeasurer measurer;
  FontSpec music;
  music.face = qv::test::kMusicFont;
  music.size = 40.0f;
  FontSpec bravura = music;
  bravura.face = qv::test::kBravura;
  // The black notehead is 1.18 stave spaces wide (a quarter em each); the
  // cell is ascent + descent + line gap of the font.
  const geom::Size<int> notehead = measurer.MeasureGlyph(99, music, music);
  EXPECT_NEAR(notehead.width, 1.18 * 10, 1);
  EXPECT_GT(notehead.height, 40);
  EXPECT_EQ(measurer.MeasureGlyph(99, bravura, music), notehead);
  // A placeholder glyph comes from the fallback font; Bravura lacks it.
  EXPECT_GT(measurer.MeasureGlyph(34, bravura, music).width, 0);
  FontSpec noFallback;
  EXPECT_EQ(measurer.MeasureGlyph(99, bravura, noFallback), notehead);
  bravura.size = std::nanf("");
  EXPECT_EQ(measurer.MeasureGlyph(99, bravura, noFallback), (geom::Size<int>{0, 0}));
}

}  // namespace
