#pragma once

// The GDI renderer: graphics::IRenderer drawn at once with GDI on a device
// context its creator owns (a window outside a paint, a printer page, a
// metafile). Lines and shapes are not antialiased. Pens, polygon brushes and
// fonts come from process-wide caches and live for the rest of the run;
// every object an operation selects is put back before it returns.
// User-interface thread only.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/graphics/irenderer.h"
#include "qvwin32/compatiblebitmapbuffer.h"
#include "qvwin32/gdihandles.h"

namespace qv::win {


class GdiCanvas : public graphics::IRenderer {
 public:
  struct SaveOnConstruction {};

  // Saves nothing: the device context stays as the drawing leaves it
  // (printing, metafiles).
  explicit GdiCanvas(HDC target);
  // Saves the device context (SaveDC) and restores it on destruction, with
  // whatever the drawing changed since (mapping, clip, selections).
  GdiCanvas(HDC target, SaveOnConstruction);
  ~GdiCanvas() override;
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  graphics::OutputDeviceType GetOutputDeviceType() override;
  void SetInkColour(const Colour& colour) override { m_inkColour = colour; }
  Colour GetInkColour() override { return m_inkColour; }
  Size GetDpi() override;

  void Line(const Point& from, const Point& to, const graphics::Pen& pen) override;
  void Polyline(const std::vector<Point>& points, const graphics::Pen& pen) override;
  void Box(const Rect& rect, const graphics::Pen& pen) override { Rectangle(rect, pen); }
  void Polygon(const std::vector<Point>& points, const graphics::Pen& pen) override;
  // GDI's Rectangle one larger with a null pen, which GDI fills one
  // smaller: the same pixels as the Direct2D renderer's fill.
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
  // The client rectangle of the target's window; (0, 0, 0, 0) without one
  // (printers, metafiles, memory device contexts).
  Rect GetDeviceRect() override;

  std::unique_ptr<graphics::IBitmapBuffer> CreateBitmapBuffer(const Size& size) override;
  // Both need a GdiBitmapBuffer; another kind of buffer is ignored.
  void CopyScreenTo(graphics::IBitmapBuffer& buffer, const Rect& area) override;
  void CopyFrom(graphics::IBitmapBuffer& buffer, const Point& devicePoint) override;

  void DrawTextUnscaled(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                        const Colour& colour, graphics::TextAlign align) override;
  void DrawGlyphUnscaled(int glyph, const Point& point, const graphics::FontSpec& font,
                         const graphics::FontSpec& fallback, const graphics::Pen& pen, int align) override;

  // A stack of saved levels, apart from the one saved on construction: a
  // restore without a save does nothing.
  void SaveState() override;
  void RestoreState() override;
  // A metafile gets MM_ANISOTROPIC and the window extent only (the player
  // maps the rest); any other target MM_ANISOTROPIC too, with both extents,
  // the window origin and as viewport origin the canvas origin plus the
  // mapping's, so each axis keeps exactly the mapping's scale.
  void SetWorldMapping(const WorldMapping& mapping) override;
  WorldMapping GetWorldMapping() override { return m_mapping; }
  void SetOrigin(const Point& deviceOffset) override;
  Point GetOrigin() override { return m_origin; }
  // GDI draws no translucency: a translucent override is mixed with the
  // colour each drawing asks for, which is what lies under it when it is
  // drawn over the object itself (as the selection's highlight is).
  void SetColourOverride(std::optional<Colour> colour) override { m_colourOverride = colour; }
  std::optional<Colour> GetColourOverride() override { return m_colourOverride; }

 private:
  HFONT GlyphFont(const graphics::FontSpec& font);
  Colour UsedColour(const Colour& colour) const;
  graphics::Pen UsedPen(const graphics::Pen& pen) const;

  HDC m_target;
  WorldMapping m_mapping{};
  Point m_origin{};
  int m_constructionLevel = 0;
  std::vector<int> m_savedLevels;
  Colour m_inkColour{0xFF000000u};
  std::optional<Colour> m_colourOverride;
};

// A canvas that paints an area of a kept picture (a memory device context):
// drawing is clipped to the area and the area's top-left corner is the
// canvas's device origin. The device context comes back as it was when the
// canvas goes.
std::unique_ptr<GdiCanvas> MakePictureAreaCanvas(HDC picture, const RECT& area);

// Records what the function draws on a plain canvas over an enhanced
// metafile device context: into memory for an empty file name, else into
// that file; the frame, when given, in hundredths of a millimetre. (An
// enhanced metafile, not a Windows one: the Windows metafile keeps text as
// 8-bit ANSI and loses every music symbol.) The caller owns the handle
// (DeleteEnhMetaFile). Null when the metafile cannot be made (the function is
// then not called). When the function throws, the recording is closed and
// dropped and the exception travels on.
HENHMETAFILE RecordMetafile(const std::string& fileName, const std::function<void(graphics::IRenderer&)>& draw,
                            std::optional<geom::Size<int>> frame = std::nullopt);

// The GDI pen style of a dash style: 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 none, any other value 7 (user style).
int GdiPenStyle(int dashStyle);
// The number of GDI objects the five canvas caches hold.
std::size_t GdiCanvasCachedObjectCount();

}  // namespace qv::win
