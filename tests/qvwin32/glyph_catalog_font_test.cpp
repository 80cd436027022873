// The glyph catalog against the music font the program ships: every glyph
// the glyph chooser offers must be in the font, or the symbol a user makes
// of it draws as a box (or from whatever font the system falls back on).

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "file/io/bravura_glyph_catalog.h"
#include "qvcleancore/graphics/text_font.h"
#include "qvwin32/fontfacelookup.h"
#include "tests/qvwin32/drawing_fixture.h"
#include "tests/support/run_paths.h"

namespace {

using qv::io::BravuraGlyph;

// The glyphs that fail a check: how many, and the first few by name.
class Faults {
 public:
  void Add(const BravuraGlyph& glyph) {
    if (++m_count <= 20) {
      char point[16];
      std::snprintf(point, sizeof(point), "U+%04X ", static_cast<unsigned>(glyph.codepoint));
      m_names += std::string(point) + glyph.name + " [" + glyph.category + "]\n";
    }
  }
  int Count() const { return m_count; }
  const std::string& Names() const { return m_names; }

 private:
  int m_count = 0;
  std::string m_names;
};

class GlyphCatalogFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qv::test::SetUpDrawingEnvironment());
    // The catalog the program installs beside itself.
    const std::filesystem::path path =
        std::filesystem::path(qv::test::WindowsPath(qv::test::SourceDir())) / "support" / "bravura_glyphs.json";
    qv::Expected<std::vector<BravuraGlyph>> glyphs = qv::io::BravuraGlyphCatalog::Load(path);
    ASSERT_TRUE(glyphs.has_value()) << path.string();
    m_glyphs = std::move(*glyphs);
    // The whole catalog, not a file cut short.
    ASSERT_GT(m_glyphs.size(), 3000u);
  }
  std::vector<BravuraGlyph> m_glyphs;
};

TEST_F(GlyphCatalogFontTest, EveryCatalogGlyphHasAnOutlineInTheFontThroughGdi) {
  // The symbol the chooser makes holds one UTF-16 unit: a glyph beyond
  // U+FFFF would be placed as some other code point.
  std::wstring units;
  for (const BravuraGlyph& glyph : m_glyphs) {
    ASSERT_LE(glyph.codepoint, 0xFFFFu) << glyph.name;
    units += static_cast<wchar_t>(glyph.codepoint);
  }
  const HDC dc = ::CreateCompatibleDC(nullptr);
  const HFONT font = ::CreateFontW(-40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Bravura");
  const HGDIOBJ previous = ::SelectObject(dc, font);
  // The music font itself, not a substitute GDI found for its name.
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, face);
  EXPECT_EQ(std::wstring(face), L"Bravura");
  std::vector<WORD> indices(units.size());
  EXPECT_EQ(::GetGlyphIndicesW(dc, units.c_str(), static_cast<int>(units.size()), indices.data(),
                               GGI_MARK_NONEXISTING_GLYPHS),
            units.size());
  Faults missing;
  Faults blank;
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] == 0xFFFF) {
      missing.Add(m_glyphs[i]);
      continue;
    }
    // A glyph the font maps but draws nothing for shows no more than a box.
    GLYPHMETRICS metrics{};
    const DWORD size =
        ::GetGlyphOutlineW(dc, indices[i], GGO_NATIVE | GGO_GLYPH_INDEX, &metrics, 0, nullptr, &identity);
    if (size == 0 || size == GDI_ERROR) {
      blank.Add(m_glyphs[i]);
    }
  }
  ::SelectObject(dc, previous);
  ::DeleteObject(font);
  ::DeleteDC(dc);
  EXPECT_EQ(missing.Count(), 0) << "of " << m_glyphs.size() << " not in the font:\n" << missing.Names();
  EXPECT_EQ(blank.Count(), 0) << "of " << m_glyphs.size() << " without an outline:\n" << blank.Names();
}

TEST_F(GlyphCatalogFontTest, EveryCatalogGlyphIsInTheFaceThePageDrawsWith) {
  // The page draws a symbol's text through DirectWrite, from the face the
  // program looks up for the symbol's font name.
  qv::graphics::FontSpec spec;
  spec.face = qv::test::kBravura;
  spec.size = 40.0f;
  const qv::win::ComPtr<IDWriteFontFace> face = qv::win::GetDWriteFontFace(spec);
  ASSERT_TRUE(face);
  std::vector<UINT32> points;
  for (const BravuraGlyph& glyph : m_glyphs) {
    points.push_back(glyph.codepoint);
  }
  std::vector<UINT16> indices(points.size());
  ASSERT_TRUE(SUCCEEDED(face->GetGlyphIndices(points.data(), static_cast<UINT32>(points.size()), indices.data())));
  Faults missing;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] == 0) {
      missing.Add(m_glyphs[i]);
    }
  }
  EXPECT_EQ(missing.Count(), 0) << "of " << m_glyphs.size() << " not in the face:\n" << missing.Names();
}

}  // namespace
