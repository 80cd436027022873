#pragma once

// A renderer that draws nothing and records every call, queries included,
// with its arguments in order, so tests can assert the lines, polygons,
// texts and glyphs that drawing code produces. The device (type, DPI, device
// rectangle) and the text and glyph metrics are settable; the world mapping,
// origin, ink colour and colour override are kept and given back.
//
// Conversions follow the mapping the way the Direct2D renderer does: only a
// mapping without the identity flag and with both window extents non-zero
// maps, results round half away from zero, and the origin is left out. An
// axis whose viewport extent is 0 converts back one to one.

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/graphics/irenderer.h"
#include "tests/support/fake_text_measurer.h"

namespace qv::test {

enum class RenderOp {
  GetOutputDeviceType,
  SetInkColour,
  GetInkColour,
  GetDpi,
  Line,
  Polyline,
  Box,
  Polygon,
  FillRect,
  Rectangle,
  RoundRect,
  LoadImageResource,
  DrawImage,
  DrawImageTinted,
  DrawText,
  DrawTextClipped,
  MeasureText,
  DrawGlyph,
  MeasureGlyph,
  LogicalToDeviceRect,
  LogicalToDevice,
  DeviceToLogicalLength,
  DeviceToLogicalRect,
  DeviceToLogical,
  GetDeviceRect,
  CreateBitmapBuffer,
  CopyScreenTo,
  CopyFrom,
  DrawTextUnscaled,
  DrawGlyphUnscaled,
  SaveState,
  RestoreState,
  SetWorldMapping,
  GetWorldMapping,
  SetOrigin,
  GetOrigin,
  SetColourOverride,
  GetColourOverride,
};

std::string_view RenderOpName(RenderOp op);
std::ostream& operator<<(std::ostream& out, RenderOp op);

// One call. Only the fields the operation takes are filled:
// - points: Line (from, to); Polyline and Polygon (their points); the anchor
//   of texts and glyphs; CopyFrom, SetOrigin, LogicalToDevice and
//   DeviceToLogical (the point);
// - rect: Box, FillRect, Rectangle, RoundRect, the image box, the text clip,
//   the CopyScreenTo area and the rectangle conversions;
// - pen: the stroking operations and glyphs; colour: FillRect, the text
//   colour, the image tint, the ink colour;
// - value: the corner radius, the image y offset, the resource id, the
//   unscaled glyph's alignment, the device length;
// - size: CreateBitmapBuffer, and the buffer's size for CopyScreenTo and
//   CopyFrom.
struct RenderCall {
  RenderOp op = RenderOp::GetOutputDeviceType;
  std::vector<geom::Point<int>> points;
  geom::Rect<int> rect;
  graphics::Pen pen;
  Colour colour;
  std::optional<Colour> colourOverride;
  std::string text;
  graphics::FontSpec font;
  graphics::FontSpec fallback;
  graphics::TextAlign align = graphics::TextAlign::BaselineLeft;
  int glyph = 0;
  int value = 0;
  geom::Size<int> size;
  WorldMapping mapping;
  graphics::Image image;
};

class RecordingRenderer : public graphics::IRenderer {
 public:
  RecordingRenderer() = default;
  explicit RecordingRenderer(graphics::OutputDeviceType type) : m_deviceType(type) {}

  // Settings of the fake device.
  void SetOutputDeviceType(graphics::OutputDeviceType type) { m_deviceType = type; }
  void SetDpi(const Size& dpi) { m_dpi = dpi; }
  void SetDeviceRect(const Rect& rect) { m_deviceRect = rect; }
  // Metrics of MeasureText and MeasureGlyph.
  FakeTextMeasurer& Measurer() { return m_measurer; }
  // The size DrawImage reports for images of that bitmap; (0, 0) otherwise.
  void SetImageSize(const graphics::Image& image, const Size& size) { m_imageSizes[image.GetHandle()] = size; }
  // What LoadImageResource gives for the id; the empty image otherwise.
  void SetImageResource(int resourceId, const graphics::Image& image) { m_resources[resourceId] = image; }

  // Every call so far, in order.
  const std::vector<RenderCall>& Calls() const { return m_calls; }
  std::vector<RenderCall> CallsOf(RenderOp op) const;
  // The point lists of every call of that kind, in order (Polygon, Polyline,
  // Line...).
  std::vector<std::vector<geom::Point<int>>> PointsOf(RenderOp op) const;
  // The calls that put something on the surface: shapes, images, texts,
  // glyphs and CopyFrom.
  std::vector<RenderCall> Drawn() const;
  void Clear() { m_calls.clear(); }
  // SaveState calls not yet matched by a RestoreState.
  int StateDepth() const { return m_stateDepth; }

  graphics::OutputDeviceType GetOutputDeviceType() override;
  void SetInkColour(const Colour& colour) override;
  Colour GetInkColour() override;
  Size GetDpi() override;
  void Line(const Point& from, const Point& to, const graphics::Pen& pen) override;
  void Polyline(const std::vector<Point>& points, const graphics::Pen& pen) override;
  void Box(const Rect& rect, const graphics::Pen& pen) override;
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
  Rect GetDeviceRect() override;
  std::unique_ptr<graphics::IBitmapBuffer> CreateBitmapBuffer(const Size& size) override;
  void CopyScreenTo(graphics::IBitmapBuffer& buffer, const Rect& area) override;
  void CopyFrom(graphics::IBitmapBuffer& buffer, const Point& devicePoint) override;
  void DrawTextUnscaled(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                        const Colour& colour, graphics::TextAlign align) override;
  void DrawGlyphUnscaled(int glyph, const Point& point, const graphics::FontSpec& font,
                         const graphics::FontSpec& fallback, const graphics::Pen& pen, int align) override;
  void SaveState() override;
  void RestoreState() override;
  void SetWorldMapping(const WorldMapping& mapping) override;
  WorldMapping GetWorldMapping() override;
  void SetOrigin(const Point& deviceOffset) override;
  Point GetOrigin() override;
  void SetColourOverride(std::optional<Colour> colour) override;
  std::optional<Colour> GetColourOverride() override;

 private:
  RenderCall& Record(RenderOp op) const;
  bool Maps() const;

  graphics::OutputDeviceType m_deviceType = graphics::OutputDeviceType::Screen;
  Size m_dpi{96, 96};
  Rect m_deviceRect{0, 0, 800, 600};
  FakeTextMeasurer m_measurer;
  std::map<const void*, Size> m_imageSizes;
  std::map<int, graphics::Image> m_resources;

  WorldMapping m_mapping;
  Point m_origin{0, 0};
  Colour m_ink{0xFF000000u};
  std::optional<Colour> m_override;
  int m_stateDepth = 0;
  // Mutable so the const LoadImageResource is recorded too.
  mutable std::vector<RenderCall> m_calls;
};

}  // namespace qv::test
