/*
 * Answers measuring requests from settable numbers. Requests are logged before a result is chosen,
 * so empty texts count too; the font is logged but never affects the size.
 */
#include "tests/support/fake_text_measurer.h"

namespace qv::test {

int FakeTextMeasurer::CountCodePoints(std::string_view utf8) {
  int count = 0;
  for (const char c : utf8) {
    // Continuation bytes look like 10xxxxxx. The two bytes 0xC3 0xA9 mask to 0xC0 and 0x80, so
    // they count as one.
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) {
      ++count;
    }
  }
  return count;
}

FakeTextMeasurer::Size FakeTextMeasurer::MeasureText(std::string_view utf8, const graphics::FontSpec& font) const {
  m_requests.push_back(Request{RequestKind::Text, std::string(utf8), 0, font, {}});
  if (utf8.empty()) {
    return Size{0, 0};
  }
  // The map's transparent comparison allows a lookup by string_view without building a string.
  if (const auto it = m_textSizes.find(utf8); it != m_textSizes.end()) {
    return it->second;
  }
  return Size{CountCodePoints(utf8) * m_charWidth, m_lineHeight};
}

FakeTextMeasurer::Size FakeTextMeasurer::MeasureGlyph(int glyph, const graphics::FontSpec& font,
                                                      const graphics::FontSpec& fallback) const {
  m_requests.push_back(Request{RequestKind::Glyph, {}, glyph, font, fallback});
  if (const auto it = m_glyphSizes.find(glyph); it != m_glyphSizes.end()) {
    return it->second;
  }
  return m_defaultGlyphSize;
}

int FakeTextMeasurer::GetDescent(const graphics::FontSpec& font) const {
  m_requests.push_back(Request{RequestKind::Descent, {}, 0, font, {}});
  return m_descent;
}

}  // namespace qv::test
