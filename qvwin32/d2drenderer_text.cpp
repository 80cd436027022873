// The Direct2D renderer's text and music glyphs: text through DirectWrite
// text formats and layouts, glyphs as filled outlines of the font's glyphs,
// so that they scale with the world mapping exactly like the rest of the
// page.

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvwin32/d2drenderer.h"
#include "qvwin32/d2dtextmeasurer.h"
#include "qvwin32/drawing_math.h"
#include "qvwin32/fontfacelookup.h"
#include "qvwin32/textconv.h"

namespace qv::win {
namespace {

// The outlines are made with the process-wide factory and kept across
// paints, at most this many at a time.
constexpr std::size_t kMaxGlyphOutlines = 4096;
// Layouts are made this large, so one line is never wrapped or cut.
constexpr float kLayoutExtent = 10000.0f;

struct OutlineKey {
  IDWriteFontFace* face;
  UINT16 index;
  float emSize;
  friend bool operator==(const OutlineKey&, const OutlineKey&) = default;
};

struct OutlineKeyHash {
  std::size_t operator()(const OutlineKey& key) const {
    const std::uintptr_t face = reinterpret_cast<std::uintptr_t>(key.face);
    std::uint64_t hash = Fnv1a64(&face, sizeof(face));
    hash ^= Fnv1a64(&key.index, sizeof(key.index)) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    hash ^= Fnv1a64(&key.emSize, sizeof(key.emSize)) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return static_cast<std::size_t>(hash);
  }
};

struct Outline {
  // Holds the face, so its address (part of the key) stays its own.
  ComPtr<IDWriteFontFace> face;
  ComPtr<ID2D1PathGeometry> geometry;
};

std::unordered_map<OutlineKey, Outline, OutlineKeyHash>& Outlines() {
  static std::unordered_map<OutlineKey, Outline, OutlineKeyHash> outlines;
  return outlines;
}

ID2D1PathGeometry* GetGlyphOutline(IDWriteFontFace* face, UINT16 index, float emSize) {
  auto& outlines = Outlines();
  const OutlineKey key{face, index, emSize};
  if (const auto it = outlines.find(key); it != outlines.end()) {
    return it->second.geometry.Get();
  }
  const ComPtr<ID2D1Factory> factory = GetD2DFactory();
  ComPtr<ID2D1PathGeometry> geometry;
  ComPtr<ID2D1GeometrySink> sink;
  if (!factory || FAILED(factory->CreatePathGeometry(&geometry)) || FAILED(geometry->Open(&sink)) ||
      FAILED(face->GetGlyphRunOutline(emSize, &index, nullptr, nullptr, 1, FALSE, FALSE, sink.Get())) ||
      FAILED(sink->Close())) {
    return nullptr;
  }
  if (outlines.size() >= kMaxGlyphOutlines) {
    outlines.clear();
  }
  ID2D1PathGeometry* raw = geometry.Get();
  outlines.emplace(key, Outline{ComPtr<IDWriteFontFace>(face), std::move(geometry)});
  return raw;
}

std::string TextFormatKey(const graphics::FontSpec& font) {
  char size[64];
  std::snprintf(size, sizeof(size), "%f", static_cast<double>(font.size));
  std::string key = font.face + "|" + size;
  if (font.bold) {
    key += 'B';
  }
  if (font.italic) {
    key += 'I';
  }
  if (font.symbol) {
    key += 'S';
  }
  key += font.sizeUnit != 0 ? 'C' : 'P';
  return key;
}

}  // namespace

namespace detail {
void ClearGlyphOutlineCache() noexcept { Outlines().clear(); }
}  // namespace detail

std::size_t GlyphOutlineCacheSize() { return Outlines().size(); }

IDWriteTextFormat* D2DRenderer::GetTextFormat(const graphics::FontSpec& font) {
  const ComPtr<IDWriteFactory> factory = GetDWriteFactory();
  if (!factory) {
    return nullptr;
  }
  const std::string key = TextFormatKey(font);
  if (const auto it = m_textFormats.find(key); it != m_textFormats.end()) {
    return it->second.Get();
  }
  const ComPtr<IDWriteFontFace> face = GetDWriteFontFace(font);
  const std::optional<int> h = GdiLikeHeight(font);
  if (!face || !h) {
    return nullptr;
  }
  const float em = *h >= 0 ? FitEmSizeToHeight(face.Get(), *h, 1.0f) : -static_cast<float>(*h);
  // A zero font size (a height of 0 with unreadable metrics) has nothing to
  // draw and DirectWrite refuses it.
  if (!(em > 0.0f)) {
    return nullptr;
  }
  const TextFormatFamily family = FindTextFormatFamily(factory.Get(), face.Get(), font.face);
  ComPtr<IDWriteTextFormat> format;
  if (FAILED(factory->CreateTextFormat(family.family.c_str(), family.collection.Get(),
                                       font.bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
                                       font.italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
                                       DWRITE_FONT_STRETCH_NORMAL, em, L"en-us", &format)) ||
      !format) {
    return nullptr;
  }
  format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
  format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
  IDWriteTextFormat* raw = format.Get();
  m_textFormats.emplace(key, std::move(format));
  return raw;
}

void D2DRenderer::DrawTextCore(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                               const Colour& colour, graphics::TextAlign align, const Rect* clip) {
  if (!m_target) {
    return;
  }
  IDWriteTextFormat* format = GetTextFormat(font);
  const ComPtr<IDWriteFactory> factory = GetDWriteFactory();
  if (format == nullptr || !factory) {
    return;
  }
  const std::wstring wide = Utf8ToWide(utf8);
  if (wide.empty() || wide.size() > UINT32_MAX) {
    return;
  }
  ComPtr<IDWriteTextLayout> layout;
  if (FAILED(factory->CreateTextLayout(wide.data(), static_cast<UINT32>(wide.size()), format, kLayoutExtent,
                                       kLayoutExtent, &layout)) ||
      !layout) {
    return;
  }
  DWRITE_TEXT_METRICS metrics{};
  if (FAILED(layout->GetMetrics(&metrics))) {
    return;
  }
  const float width = metrics.width;
  float x = static_cast<float>(point.x);
  switch (align) {
    case graphics::TextAlign::BaselineCentre:
    case graphics::TextAlign::TopCentre:
      x -= width / 2.0f;
      break;
    case graphics::TextAlign::BaselineRight:
    case graphics::TextAlign::TopRight:
      x -= width;
      break;
    default:
      break;
  }
  float y = static_cast<float>(point.y);
  const bool top = align == graphics::TextAlign::TopLeft || align == graphics::TextAlign::TopCentre ||
                   align == graphics::TextAlign::TopRight;
  if (!top) {
    UINT32 lineCount = 0;
    layout->GetLineMetrics(nullptr, 0, &lineCount);
    if (lineCount > 0) {
      std::vector<DWRITE_LINE_METRICS> lines(lineCount);
      if (SUCCEEDED(layout->GetLineMetrics(lines.data(), lineCount, &lineCount))) {
        y -= lines[0].baseline;
      }
    }
  }
  ID2D1SolidColorBrush* brush = Brush(colour);
  if (brush == nullptr) {
    return;
  }
  SeedBeforeDrawing();
  // Drawn at once; what is gathered in the same opaque colour may wait (a
  // clip applies to this text only).
  GatherIn(UsedColour(colour));
  if (clip != nullptr) {
    m_target->PushAxisAlignedClip(
        D2D1_RECT_F{static_cast<float>(clip->left), static_cast<float>(clip->top), static_cast<float>(clip->right),
                    static_cast<float>(clip->bottom)},
        D2D1_ANTIALIAS_MODE_ALIASED);
  }
  m_target->DrawTextLayout(D2D1_POINT_2F{x, y}, layout.Get(), brush, D2D1_DRAW_TEXT_OPTIONS_NONE);
  if (clip != nullptr) {
    m_target->PopAxisAlignedClip();
  }
}

void D2DRenderer::DrawText(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                           const Colour& colour, graphics::TextAlign align) {
  DrawTextCore(utf8, point, font, colour, align, nullptr);
}

void D2DRenderer::DrawTextClipped(const std::string& utf8, const Point& point, const Rect& clip,
                                  const graphics::FontSpec& font, const Colour& colour, graphics::TextAlign align) {
  DrawTextCore(utf8, point, font, colour, align, &clip);
}

void D2DRenderer::DrawTextUnscaled(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                                   const Colour& colour, graphics::TextAlign align) {
  SetTransform(D2D1_MATRIX_3X2_F{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
  DrawTextCore(utf8, point, font, colour, align, nullptr);
  ApplyMappingTransform();
}

graphics::IRenderer::Size D2DRenderer::MeasureText(const std::string& utf8, const graphics::FontSpec& font) {
  IDWriteTextFormat* format = GetTextFormat(font);
  const ComPtr<IDWriteFactory> factory = GetDWriteFactory();
  const std::wstring wide = Utf8ToWide(utf8);
  if (format == nullptr || !factory || wide.size() > UINT32_MAX) {
    return {0, 0};
  }
  ComPtr<IDWriteTextLayout> layout;
  DWRITE_TEXT_METRICS metrics{};
  if (FAILED(factory->CreateTextLayout(wide.data(), static_cast<UINT32>(wide.size()), format, kLayoutExtent,
                                       kLayoutExtent, &layout)) ||
      !layout || FAILED(layout->GetMetrics(&metrics))) {
    return {0, 0};
  }
  return {RoundToInt(std::ceil(metrics.width)), RoundToInt(std::ceil(metrics.height))};
}

void D2DRenderer::DrawGlyphCore(int glyph, const Point& point, const graphics::FontSpec& font,
                                const graphics::FontSpec& fallback, const graphics::Pen& pen, int align) {
  const graphics::FontSpec& chosen = ChooseGlyphFont(glyph, font, fallback);
  if (!m_target) {
    return;
  }
  const ComPtr<IDWriteFontFace> face = GetGlyphFontFace(chosen);
  const std::optional<float> em = GlyphEmSize(chosen.size);
  if (!face || !em) {
    return;
  }
  SeedBeforeDrawing();
  const UINT16 index = GlyphIndexOfSymbol(face.Get(), glyph);
  const GlyphMetrics metrics = MeasureGlyphMetrics(face.Get(), index, chosen);
  const auto [dx, dy] = FontSymbolMap::GetScaledLayoutOffset(glyph, *em);
  const float y = static_cast<float>(point.y) + static_cast<float>(dy);
  float x = static_cast<float>(point.x) - static_cast<float>(dx);
  if (align == 1 || align == 4) {
    x = static_cast<float>(point.x) - static_cast<float>(metrics.advance) * 0.5f - static_cast<float>(dx) * 0.5f;
  } else if (align == 2 || align == 5) {
    x = static_cast<float>(point.x) - static_cast<float>(metrics.advance);
  }
  if (pen.fill) {
    FlushPending();
    if (ID2D1SolidColorBrush* fill = Brush(pen.fillColour)) {
      const float top = y - static_cast<float>(metrics.ascent);
      m_target->FillRectangle(
          D2D1_RECT_F{x, top, x + static_cast<float>(metrics.advance), top + static_cast<float>(metrics.height)}, fill);
    }
  }
  // A glyph far off the surface is drawn from its outline too, so a
  // gathered run never reaches much beyond the surface (a run's coverage is
  // rendered whole, over the box that holds all of its glyphs).
  const Colour used = UsedColour(pen.colour);
  if (DrawsAsOutline(face.Get(), *em) || !IsNearTarget(x, y, *em * 4.0f)) {
    // Drawn at once; what is gathered in the same opaque colour may wait.
    GatherIn(used);
    ID2D1PathGeometry* outline = GetGlyphOutline(face.Get(), index, *em);
    ID2D1SolidColorBrush* brush = Brush(pen.colour);
    if (outline == nullptr || brush == nullptr) {
      return;
    }
    D2D1_MATRIX_3X2_F m{};
    m_target->GetTransform(&m);
    const D2D1_MATRIX_3X2_F placed{m._11, m._12, m._21, m._22, x * m._11 + y * m._21 + m._31,
                                   x * m._12 + y * m._22 + m._32};
    m_target->SetTransform(&placed);
    m_target->FillGeometry(outline, brush, nullptr);
    m_target->SetTransform(&m);
    return;
  }
  const bool gathered = GatherIn(used);
  m_pendingColour = used.GetArgb();
  AddPendingGlyph(face.Get(), *em, index, x, y);
  if (!gathered || m_pendingCount >= kMaxPending) {
    FlushPending();
  }
}

bool D2DRenderer::DrawsAsOutline(IDWriteFontFace* face, float emSize) {
  // Glyph runs are drawn aliased only in the aliased mode; in the other
  // modes the filled outlines keep the glyphs' edges smooth like the rest of
  // the page (and Wine's grayscale glyph runs lose parts of glyphs).
  if (m_renderMode != 0) {
    return true;
  }
  // DirectWrite renders glyphs this large from their outlines, made anew
  // for every run; the outline cache keeps them across paints instead.
  if (!m_renderingParams) {
    if (const ComPtr<IDWriteFactory> factory = GetDWriteFactory()) {
      factory->CreateRenderingParams(&m_renderingParams);
    }
  }
  DWRITE_RENDERING_MODE mode = DWRITE_RENDERING_MODE_DEFAULT;
  if (!m_renderingParams || FAILED(face->GetRecommendedRenderingMode(emSize, 1.0f, DWRITE_MEASURING_MODE_NATURAL,
                                                                     m_renderingParams.Get(), &mode))) {
    return true;
  }
  return mode == DWRITE_RENDERING_MODE_OUTLINE;
}

void D2DRenderer::DrawGlyph(int glyph, const Point& point, const graphics::FontSpec& font,
                            const graphics::FontSpec& fallback, const graphics::Pen& pen) {
  DrawGlyphCore(glyph, point, font, fallback, pen, 0);
}

void D2DRenderer::DrawGlyphUnscaled(int glyph, const Point& point, const graphics::FontSpec& font,
                                    const graphics::FontSpec& fallback, const graphics::Pen& pen, int align) {
  SetTransform(D2D1_MATRIX_3X2_F{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
  DrawGlyphCore(glyph, point, font, fallback, pen, align);
  ApplyMappingTransform();
}

graphics::IRenderer::Size D2DRenderer::MeasureGlyph(int glyph, const graphics::FontSpec& font,
                                                    const graphics::FontSpec& fallback) {
  // The same faces and metrics as the measurer the layout measures with.
  return D2DTextMeasurer().MeasureGlyph(glyph, font, fallback);
}

}  // namespace qv::win
