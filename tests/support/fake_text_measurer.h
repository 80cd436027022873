#pragma once

// A text measurer with simple, settable metrics: a text is as wide as its
// code points times the character width and one line high; a glyph has the
// size set for it or the default glyph size. Every request is recorded.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/graphics/itextmeasurer.h"

namespace qv::test {

class FakeTextMeasurer : public graphics::ITextMeasurer {
 public:
  using Size = geom::Size<int>;

  enum class RequestKind { Text, Glyph, Descent };
  struct Request {
    RequestKind kind = RequestKind::Text;
    std::string text;
    int glyph = 0;
    graphics::FontSpec font;
    graphics::FontSpec fallback;
  };

  // (code points * char width, line height); (0, 0) for an empty text; the
  // size set with SetTextSize for that exact text wins.
  Size MeasureText(std::string_view utf8, const graphics::FontSpec& font) const override;
  // The size set with SetGlyphSize, else the default glyph size.
  Size MeasureGlyph(int glyph, const graphics::FontSpec& font, const graphics::FontSpec& fallback) const override;
  int GetDescent(const graphics::FontSpec& font) const override;

  void SetCharWidth(int width) { m_charWidth = width; }
  void SetLineHeight(int height) { m_lineHeight = height; }
  void SetTextSize(const std::string& text, const Size& size) { m_textSizes[text] = size; }
  void SetDefaultGlyphSize(const Size& size) { m_defaultGlyphSize = size; }
  void SetGlyphSize(int glyph, const Size& size) { m_glyphSizes[glyph] = size; }
  void SetDescent(int descent) { m_descent = descent; }

  const std::vector<Request>& Requests() const { return m_requests; }
  void ClearRequests() { m_requests.clear(); }

  // The number of code points of a UTF-8 text (bytes that are not
  // continuation bytes).
  static int CountCodePoints(std::string_view utf8);

 private:
  int m_charWidth = 10;
  int m_lineHeight = 20;
  int m_descent = 5;
  Size m_defaultGlyphSize{20, 40};
  std::map<std::string, Size, std::less<>> m_textSizes;
  std::map<int, Size> m_glyphSizes;
  mutable std::vector<Request> m_requests;
};

}  // namespace qv::test
