#pragma once

// The Direct2D renderer: graphics::IRenderer with Direct2D and DirectWrite
// over a GDI device context, for one drawing pass.
//
// The batch it draws in ends when it goes (EndDraw), and so before the
// paint's EndPaint when the renderer lives inside the paint: the window peer
// ends its paints after its renderers have gone, on every way out, an
// exception from the drawing code included.
//
// Everything it caches (brushes, text formats, images) lives for that pass;
// the factories, the font faces and the glyph outlines are process-wide and
// live until ReleaseGraphicsFactories. User-interface thread only.

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/fnv1a.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvwin32/compatiblebitmapbuffer.h"
// The factories and the warm-up, which whoever paints through the renderer
// starts and releases.
#include "qvwin32/d2dfactories.h"
#include "qvwin32/d2dwarmup.h"
// The ComPtr alias.
#include "qvwin32/fontfacelookup.h"
#include "qvwin32/gdihandles.h"

namespace qv::win {

struct D2DRendererOptions {
  // Replaces the device context's pixels per inch in GetDpi.
  std::optional<geom::Size<int>> dpi;
  // Draws on this area of the device context only (device pixels), with its
  // top-left corner as the renderer's device origin; the whole window or
  // bitmap when unset.
  std::optional<geom::Rect<int>> area;
};


class D2DRenderer : public graphics::IRenderer {
 public:
  // renderMode: 0 "gdi" (aliased, snapped), 1 "antialiased" (snapped),
  // 2 "native" (antialiased, unsnapped). The device context stays the
  // caller's. When Direct2D cannot be set up the renderer draws nothing.
  D2DRenderer(HDC dc, int renderMode, const D2DRendererOptions& options = {});
  // Draws what was gathered and ends the batch (EndDraw; its result is
  // ignored: a lost device is made anew by the next paint).
  ~D2DRenderer() override;
  D2DRenderer(const D2DRenderer&) = delete;
  D2DRenderer& operator=(const D2DRenderer&) = delete;

  graphics::OutputDeviceType GetOutputDeviceType() override { return m_outputType; }
  void SetInkColour(const Colour& colour) override { m_inkColour = colour; }
  Colour GetInkColour() override { return m_inkColour; }
  Size GetDpi() override { return m_dpi; }

  void Line(const Point& from, const Point& to, const graphics::Pen& pen) override;
  void Polyline(const std::vector<Point>& points, const graphics::Pen& pen) override;
  void Box(const Rect& rect, const graphics::Pen& pen) override { Rectangle(rect, pen); }
  void Polygon(const std::vector<Point>& points, const graphics::Pen& pen) override;
  void FillRect(const Rect& rect, const Colour& colour) override;
  void Rectangle(const Rect& rect, const graphics::Pen& pen) override;
  void RoundRect(const Rect& rect, int cornerRadius, const graphics::Pen& pen) override;

  graphics::Image LoadImageResource(int resourceId) const override;
  Size DrawImage(const graphics::Image& image, const Rect& box, int yOffset) override;
  Size DrawImageTinted(const graphics::Image& image, const Rect& box, int yOffset, const Colour& tint) override;

  void DrawText(const std::string& utf8, const Point& point, const graphics::FontSpec& font, const Colour& colour,
                graphics::TextAlign align) override;
  void DrawTextClipped(const std::string& utf8, const Point& point, const Rect& clip, const graphics::FontSpec& font,
                       const Colour& colour, graphics::TextAlign align) override;
  Size MeasureText(const std::string& utf8, const graphics::FontSpec& font) override;
  void DrawGlyph(int glyph, const Point& point, const graphics::FontSpec& font, const graphics::FontSpec& fallback,
                 const graphics::Pen& pen) override;
  Size MeasureGlyph(int glyph, const graphics::FontSpec& font, const graphics::FontSpec& fallback) override;

  Rect LogicalToDeviceRect(const Rect& rect) override;
  Point LogicalToDevice(const Point& point) override;
  int DeviceToLogicalLength(int deviceLength) override;
  Rect DeviceToLogicalRect(const Rect& rect) override;
  Point DeviceToLogical(const Point& point) override;
  // The area given in the options, else the device context's window's client
  // rectangle, or (0, 0, HORZRES, VERTRES) without a window; (0, 0, 0, 0)
  // when there is no render target.
  Rect GetDeviceRect() override;

  std::unique_ptr<graphics::IBitmapBuffer> CreateBitmapBuffer(const Size& size) override;
  // Both need a D2DBitmapBuffer; another kind of buffer is ignored.
  void CopyScreenTo(graphics::IBitmapBuffer& buffer, const Rect& area) override;
  void CopyFrom(graphics::IBitmapBuffer& buffer, const Point& devicePoint) override;

  void DrawTextUnscaled(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                        const Colour& colour, graphics::TextAlign align) override;
  void DrawGlyphUnscaled(int glyph, const Point& point, const graphics::FontSpec& font,
                         const graphics::FontSpec& fallback, const graphics::Pen& pen, int align) override;

  // A stack of the target's transform and antialiasing modes (not the world
  // mapping, origin, ink colour or colour override).
  void SaveState() override;
  void RestoreState() override;
  void SetWorldMapping(const WorldMapping& mapping) override;
  WorldMapping GetWorldMapping() override { return m_mapping; }
  void SetOrigin(const Point& deviceOffset) override;
  Point GetOrigin() override { return m_origin; }
  void SetColourOverride(std::optional<Colour> colour) override { m_colourOverride = colour; }
  std::optional<Colour> GetColourOverride() override { return m_colourOverride; }

  // Whether a Direct2D render target exists and a batch is open.
  bool HasTarget() const { return m_target != nullptr; }
  bool InBatch() const { return m_inBatch; }

 private:
  struct ColourHash {
    std::size_t operator()(std::uint32_t argb) const { return static_cast<std::size_t>(Fnv1a64(&argb, 4)); }
  };
  using KeyedImageKey = std::pair<HBITMAP, std::uint64_t>;

  // Music glyphs, text and lines in one opaque colour are gathered and drawn
  // together: one glyph run per face and size and one path per stroke
  // width, instead of a device draw per call. In one opaque colour the order
  // of what overlaps does not change a pixel, so only a change of colour, of
  // transform or clip, a translucent colour or another kind of drawing ends
  // the gathering (FlushPending) first.
  // Lines and glyphs gathered before they are drawn together, at most.
  static constexpr std::size_t kMaxPending = 8192;
  struct PendingGlyphs {
    ComPtr<IDWriteFontFace> face;
    float emSize = 0.0f;
    std::vector<UINT16> indices;
    std::vector<DWRITE_GLYPH_OFFSET> offsets;
  };
  struct PendingLines {
    float width = 0.0f;
    std::vector<D2D1_POINT_2F> ends;  // two per line
  };

  void ApplyMappingTransform();
  void SetTransform(const D2D1_MATRIX_3X2_F& matrix);
  Colour UsedColour(const Colour& colour) const { return m_colourOverride ? *m_colourOverride : colour; }
  ID2D1SolidColorBrush* Brush(const Colour& colour);
  ID2D1SolidColorBrush* BrushOfUsedColour(const Colour& used);
  // Starts or continues gathering in the used colour; false (after drawing
  // what was gathered) when the colour is translucent and must be drawn
  // on its own.
  bool GatherIn(const Colour& used);
  void FlushPending();
  void AddPendingGlyph(IDWriteFontFace* face, float emSize, UINT16 index, float x, float y);
  void AddPendingLine(D2D1_POINT_2F from, D2D1_POINT_2F to, float width);
  void StrokeLine(const Point& from, const Point& to, const Colour& colour, int deviceWidth, float width);
  // Whether a point (logical units) lies on the surface or within margin
  // logical units of it under the current transform.
  bool IsNearTarget(float x, float y, float margin) const;
  bool DrawsAsOutline(IDWriteFontFace* face, float emSize);
  void RunBetweenBatches(const std::function<void()>& copy);
  // The part of the device context drawing can reach (device pixels), or
  // false when there is none.
  bool SeedArea(RECT& area) const;
  // Seeds the target before the first drawing that needs it (see the
  // constructor).
  void SeedBeforeDrawing();
  void SeedFromDeviceContext();
  bool SeedThroughGdi(int left, int top, int width, int height);

  IDWriteTextFormat* GetTextFormat(const graphics::FontSpec& font);
  void DrawTextCore(const std::string& utf8, const Point& point, const graphics::FontSpec& font, const Colour& colour,
                    graphics::TextAlign align, const Rect* clip);
  void DrawGlyphCore(int glyph, const Point& point, const graphics::FontSpec& font, const graphics::FontSpec& fallback,
                     const graphics::Pen& pen, int align);

  ID2D1Bitmap* GetImageBitmap(HBITMAP bitmap);
  ID2D1Bitmap* GetKeyedImageBitmap(HBITMAP bitmap, bool recolour, const Colour& tint);
  Size DrawKeyedImage(const graphics::Image& image, const Rect& box, int yOffset, std::optional<Colour> tint);
  Size PlaceBitmap(ID2D1Bitmap* bitmap, const Rect& box, int yOffset);

  HDC m_dc;
  Rect m_deviceRect{};
  int m_renderMode;
  graphics::OutputDeviceType m_outputType = graphics::OutputDeviceType::Screen;
  Size m_dpi{};
  bool m_inBatch = false;
  bool m_seedPending = false;
  ComPtr<ID2D1DCRenderTarget> m_target;
  WorldMapping m_mapping{};
  Point m_origin{};
  std::optional<Colour> m_colourOverride;
  std::unordered_map<std::uint32_t, ComPtr<ID2D1SolidColorBrush>, ColourHash> m_brushes;
  std::unordered_map<std::string, ComPtr<IDWriteTextFormat>, Fnv1aTextHash> m_textFormats;
  std::unordered_map<HBITMAP, ComPtr<ID2D1Bitmap>> m_bitmaps;
  std::map<KeyedImageKey, ComPtr<ID2D1Bitmap>> m_keyedImages;
  struct SavedState {
    D2D1_MATRIX_3X2_F transform{};
    D2D1_ANTIALIAS_MODE antialias = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
    D2D1_TEXT_ANTIALIAS_MODE textAntialias = D2D1_TEXT_ANTIALIAS_MODE_DEFAULT;
  };
  std::vector<SavedState> m_savedStates;
  Colour m_inkColour{0xFF000000u};
  std::optional<std::uint32_t> m_pendingColour;
  std::vector<PendingGlyphs> m_pendingGlyphs;
  std::vector<PendingLines> m_pendingLines;
  std::size_t m_pendingCount = 0;
  std::vector<FLOAT> m_zeroAdvances;
  ComPtr<IDWriteRenderingParams> m_renderingParams;
};

// The number of glyph outlines held across paints (at most 4096).
std::size_t GlyphOutlineCacheSize();

namespace detail {
void ClearGlyphOutlineCache() noexcept;
}  // namespace detail

}  // namespace qv::win
