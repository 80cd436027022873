/*
 * Implements the renderer interface as a log: a call appends an entry through Record, which hands
 * it back so that the arguments can be filled in. Queries are logged too, then answered from
 * configured values, the text measurer or the state last set. Coordinates are stored as passed, so
 * SetWorldMapping changes the results of the conversion calls but not the recorded shapes.
 * Conversions first ask Maps whether the mapping applies, then run ToDevice or ToLogical on each
 * coordinate. Log and state are separate: Clear empties the log and leaves mapping, origin,
 * colours and state depth alone.
 */
#include "tests/support/recording_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <ostream>

namespace qv::test {

namespace {

// Stands in for an off-screen bitmap with nothing but its size, which is all that CopyScreenTo and
// CopyFrom read from a buffer.
class RecordingBitmapBuffer : public graphics::IBitmapBuffer {
 public:
  explicit RecordingBitmapBuffer(const geom::Size<int>& size) : m_size(size) {}
  geom::Size<int> GetSize() const override { return m_size; }

 private:
  geom::Size<int> m_size;
};

// Nearest int, halves away from zero, held to the int range. The inputs come
// from ints, so the value is always finite.
int RoundHeld(double value) {
  // The clamp must come before the cast, because converting an out-of-range double to int is
  // undefined. Both int limits are exact in a double, so the clamp itself loses nothing.
  return static_cast<int>(std::clamp(std::round(value), static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// Maps one coordinate on one axis: with window origin 0, window extent 100, viewport extent 200
// and viewport origin 10, logical 50 gives 50 * 200 / 100 + 10 = 110. windowExt must not be 0,
// which callers ensure by checking Maps first.
int ToDevice(int logical, std::int32_t windowOrg, std::int32_t windowExt, std::int32_t viewportExt,
             std::int32_t viewportOrg) {
  // Going to double before the subtraction keeps the difference and the product from overflowing
  // int. Rounding happens once, after the origin is added.
  return RoundHeld((static_cast<double>(logical) - windowOrg) * viewportExt / windowExt + viewportOrg);
}

// Reverses ToDevice on one axis: with the same numbers, device 110 gives (110 - 10) * 100 / 200 +
// 0 = 50. The round trip is not exact when the viewport is coarser: at window 100 to viewport 30
// with zero origins, logical 11 becomes device 3, which comes back as 10.
int ToLogical(int device, std::int32_t windowOrg, std::int32_t windowExt, std::int32_t viewportExt,
              std::int32_t viewportOrg) {
  // A zero viewport extent would be a division by zero. The coordinate passes through without
  // either origin, and the other axis still converts normally.
  if (viewportExt == 0) {
    return device;
  }
  return RoundHeld((static_cast<double>(device) - viewportOrg) * windowExt / viewportExt + windowOrg);
}

// Decides what Drawn returns. An operation not listed here falls into the default and is left out
// silently, so a new drawing operation has to be added by hand.
bool IsDrawing(RenderOp op) {
  switch (op) {
    case RenderOp::Line:
    case RenderOp::Polyline:
    case RenderOp::Box:
    case RenderOp::Polygon:
    case RenderOp::FillRect:
    case RenderOp::Rectangle:
    case RenderOp::RoundRect:
    case RenderOp::DrawImage:
    case RenderOp::DrawImageTinted:
    case RenderOp::DrawText:
    case RenderOp::DrawTextClipped:
    case RenderOp::DrawGlyph:
    case RenderOp::CopyFrom:
    case RenderOp::DrawTextUnscaled:
    case RenderOp::DrawGlyphUnscaled:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The views refer to string literals, so they stay valid for the whole run. The switch has no
// default, which lets a compiler warn when an enumerator lacks a name.
std::string_view RenderOpName(RenderOp op) {
  switch (op) {
    case RenderOp::GetOutputDeviceType: return "GetOutputDeviceType";
    case RenderOp::SetInkColour: return "SetInkColour";
    case RenderOp::GetInkColour: return "GetInkColour";
    case RenderOp::GetDpi: return "GetDpi";
    case RenderOp::Line: return "Line";
    case RenderOp::Polyline: return "Polyline";
    case RenderOp::Box: return "Box";
    case RenderOp::Polygon: return "Polygon";
    case RenderOp::FillRect: return "FillRect";
    case RenderOp::Rectangle: return "Rectangle";
    case RenderOp::RoundRect: return "RoundRect";
    case RenderOp::LoadImageResource: return "LoadImageResource";
    case RenderOp::DrawImage: return "DrawImage";
    case RenderOp::DrawImageTinted: return "DrawImageTinted";
    case RenderOp::DrawText: return "DrawText";
    case RenderOp::DrawTextClipped: return "DrawTextClipped";
    case RenderOp::MeasureText: return "MeasureText";
    case RenderOp::DrawGlyph: return "DrawGlyph";
    case RenderOp::MeasureGlyph: return "MeasureGlyph";
    case RenderOp::LogicalToDeviceRect: return "LogicalToDeviceRect";
    case RenderOp::LogicalToDevice: return "LogicalToDevice";
    case RenderOp::DeviceToLogicalLength: return "DeviceToLogicalLength";
    case RenderOp::DeviceToLogicalRect: return "DeviceToLogicalRect";
    case RenderOp::DeviceToLogical: return "DeviceToLogical";
    case RenderOp::GetDeviceRect: return "GetDeviceRect";
    case RenderOp::CreateBitmapBuffer: return "CreateBitmapBuffer";
    case RenderOp::CopyScreenTo: return "CopyScreenTo";
    case RenderOp::CopyFrom: return "CopyFrom";
    case RenderOp::DrawTextUnscaled: return "DrawTextUnscaled";
    case RenderOp::DrawGlyphUnscaled: return "DrawGlyphUnscaled";
    case RenderOp::SaveState: return "SaveState";
    case RenderOp::RestoreState: return "RestoreState";
    case RenderOp::SetWorldMapping: return "SetWorldMapping";
    case RenderOp::GetWorldMapping: return "GetWorldMapping";
    case RenderOp::SetOrigin: return "SetOrigin";
    case RenderOp::GetOrigin: return "GetOrigin";
    case RenderOp::SetColourOverride: return "SetColourOverride";
    case RenderOp::GetColourOverride: return "GetColourOverride";
  }
  // Reached only by a value that is not one of the enumerators, such as one cast from an integer.
  return "?";
}

// A scoped enum has no implicit conversion to an integer, so streaming an operation needs this
// overload.
std::ostream& operator<<(std::ostream& out, RenderOp op) { return out << RenderOpName(op); }

// Appends an entry with default fields and returns a reference into m_calls. The next Record may
// reallocate the vector and Clear empties it, so the reference must be filled at once and not
// kept.
RenderCall& RecordingRenderer::Record(RenderOp op) const {
  RenderCall& call = m_calls.emplace_back();
  call.op = op;
  return call;
}

// Guards the divisions by the window extents in ToDevice. The identity flag wins over any extents,
// and one zero window extent switches off both axes. Viewport extents are not looked at here; the
// device-to-logical side handles a zero there itself.
bool RecordingRenderer::Maps() const {
  return !m_mapping.identity && m_mapping.windowExtX != 0 && m_mapping.windowExtY != 0;
}

// Returns copies, so the result outlives a later Clear or further recording, unlike the reference
// given by Calls.
std::vector<RenderCall> RecordingRenderer::CallsOf(RenderOp op) const {
  std::vector<RenderCall> result;
  std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(result),
               [op](const RenderCall& call) { return call.op == op; });
  return result;
}

// Gives one list per matching call, so the outer size equals the number of calls. An operation
// that fills no points, such as Box, yields empty lists.
std::vector<std::vector<geom::Point<int>>> RecordingRenderer::PointsOf(RenderOp op) const {
  std::vector<std::vector<geom::Point<int>>> result;
  for (const RenderCall& call : m_calls) {
    if (call.op == op) {
      result.push_back(call.points);
    }
  }
  return result;
}

std::vector<RenderCall> RecordingRenderer::Drawn() const {
  std::vector<RenderCall> result;
  std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(result),
               [](const RenderCall& call) { return IsDrawing(call.op); });
  return result;
}

graphics::OutputDeviceType RecordingRenderer::GetOutputDeviceType() {
  Record(RenderOp::GetOutputDeviceType);
  return m_deviceType;
}

// The colour is both logged and kept: the entry shows when it was set, m_ink answers GetInkColour
// later.
void RecordingRenderer::SetInkColour(const Colour& colour) {
  Record(RenderOp::SetInkColour).colour = colour;
  m_ink = colour;
}

// The entry carries only the operation; the colour handed back is not written into it.
Colour RecordingRenderer::GetInkColour() {
  Record(RenderOp::GetInkColour);
  return m_ink;
}

RecordingRenderer::Size RecordingRenderer::GetDpi() {
  Record(RenderOp::GetDpi);
  return m_dpi;
}

// Start and end keep their order, so points[0] is from and points[1] is to.
void RecordingRenderer::Line(const Point& from, const Point& to, const graphics::Pen& pen) {
  RenderCall& call = Record(RenderOp::Line);
  call.points = {from, to};
  call.pen = pen;
}

void RecordingRenderer::Polyline(const std::vector<Point>& points, const graphics::Pen& pen) {
  RenderCall& call = Record(RenderOp::Polyline);
  call.points = points;
  call.pen = pen;
}

void RecordingRenderer::Box(const Rect& rect, const graphics::Pen& pen) {
  RenderCall& call = Record(RenderOp::Box);
  call.rect = rect;
  call.pen = pen;
}

// Points are stored as given, with no closing point added, so a Polygon entry differs from a
// Polyline entry only in its operation.
void RecordingRenderer::Polygon(const std::vector<Point>& points, const graphics::Pen& pen) {
  RenderCall& call = Record(RenderOp::Polygon);
  call.points = points;
  call.pen = pen;
}

void RecordingRenderer::FillRect(const Rect& rect, const Colour& colour) {
  RenderCall& call = Record(RenderOp::FillRect);
  call.rect = rect;
  call.colour = colour;
}

void RecordingRenderer::Rectangle(const Rect& rect, const graphics::Pen& pen) {
  RenderCall& call = Record(RenderOp::Rectangle);
  call.rect = rect;
  call.pen = pen;
}

void RecordingRenderer::RoundRect(const Rect& rect, int cornerRadius, const graphics::Pen& pen) {
  RenderCall& call = Record(RenderOp::RoundRect);
  call.rect = rect;
  call.value = cornerRadius;
  call.pen = pen;
}

graphics::Image RecordingRenderer::LoadImageResource(int resourceId) const {
  Record(RenderOp::LoadImageResource).value = resourceId;
  // Looking up with find leaves the map unchanged for an unknown id; operator[] would insert an
  // entry and is not allowed in a const method.
  const auto it = m_resources.find(resourceId);
  return it == m_resources.end() ? graphics::Image() : it->second;
}

// The returned size depends only on the image handle; the box and the offset are logged but do not
// scale or shift it.
RecordingRenderer::Size RecordingRenderer::DrawImage(const graphics::Image& image, const Rect& box, int yOffset) {
  RenderCall& call = Record(RenderOp::DrawImage);
  call.image = image;
  call.rect = box;
  call.value = yOffset;
  const auto it = m_imageSizes.find(image.GetHandle());
  // An empty image reports (0, 0) even if a size was registered under its handle.
  return image.IsEmpty() || it == m_imageSizes.end() ? Size{0, 0} : it->second;
}

RecordingRenderer::Size RecordingRenderer::DrawImageTinted(const graphics::Image& image, const Rect& box, int yOffset,
                                                          const Colour& tint) {
  RenderCall& call = Record(RenderOp::DrawImageTinted);
  call.image = image;
  call.rect = box;
  call.value = yOffset;
  call.colour = tint;
  const auto it = m_imageSizes.find(image.GetHandle());
  return image.IsEmpty() || it == m_imageSizes.end() ? Size{0, 0} : it->second;
}

void RecordingRenderer::DrawText(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                                 const Colour& colour, graphics::TextAlign align) {
  RenderCall& call = Record(RenderOp::DrawText);
  call.text = utf8;
  call.points = {point};
  call.font = font;
  call.colour = colour;
  call.align = align;
}

void RecordingRenderer::DrawTextClipped(const std::string& utf8, const Point& point, const Rect& clip,
                                        const graphics::FontSpec& font, const Colour& colour,
                                        graphics::TextAlign align) {
  RenderCall& call = Record(RenderOp::DrawTextClipped);
  call.text = utf8;
  call.points = {point};
  call.rect = clip;
  call.font = font;
  call.colour = colour;
  call.align = align;
}

// The request is logged, then the measurer gets the same text and font. The world mapping is not
// applied to its answer.
RecordingRenderer::Size RecordingRenderer::MeasureText(const std::string& utf8, const graphics::FontSpec& font) {
  RenderCall& call = Record(RenderOp::MeasureText);
  call.text = utf8;
  call.font = font;
  return m_measurer.MeasureText(utf8, font);
}

void RecordingRenderer::DrawGlyph(int glyph, const Point& point, const graphics::FontSpec& font,
                                  const graphics::FontSpec& fallback, const graphics::Pen& pen) {
  RenderCall& call = Record(RenderOp::DrawGlyph);
  call.glyph = glyph;
  call.points = {point};
  call.font = font;
  call.fallback = fallback;
  call.pen = pen;
}

RecordingRenderer::Size RecordingRenderer::MeasureGlyph(int glyph, const graphics::FontSpec& font,
                                                       const graphics::FontSpec& fallback) {
  RenderCall& call = Record(RenderOp::MeasureGlyph);
  call.glyph = glyph;
  call.font = font;
  call.fallback = fallback;
  return m_measurer.MeasureGlyph(glyph, font, fallback);
}

// Logged before the mapping check, so an identity mapping still leaves an entry. Edges convert
// independently and are not reordered: with zero origins, window extent 100 and viewport extent
// -100, left 10 and right 30 become -10 and -30.
RecordingRenderer::Rect RecordingRenderer::LogicalToDeviceRect(const Rect& rect) {
  Record(RenderOp::LogicalToDeviceRect).rect = rect;
  if (!Maps()) {
    return rect;
  }
  const WorldMapping& m = m_mapping;
  return Rect{ToDevice(rect.left, m.windowOrgX, m.windowExtX, m.viewportExtX, m.viewportOrgX),
              ToDevice(rect.top, m.windowOrgY, m.windowExtY, m.viewportExtY, m.viewportOrgY),
              ToDevice(rect.right, m.windowOrgX, m.windowExtX, m.viewportExtX, m.viewportOrgX),
              ToDevice(rect.bottom, m.windowOrgY, m.windowExtY, m.viewportExtY, m.viewportOrgY)};
}

RecordingRenderer::Point RecordingRenderer::LogicalToDevice(const Point& point) {
  Record(RenderOp::LogicalToDevice).points = {point};
  if (!Maps()) {
    return point;
  }
  const WorldMapping& m = m_mapping;
  return Point{ToDevice(point.x, m.windowOrgX, m.windowExtX, m.viewportExtX, m.viewportOrgX),
               ToDevice(point.y, m.windowOrgY, m.windowExtY, m.viewportExtY, m.viewportOrgY)};
}

// A length has no position, so both origins are left out, and the horizontal extents serve for
// lengths in either direction. With window extent 100 and viewport extent 200, a device length of
// 10 gives 5.
int RecordingRenderer::DeviceToLogicalLength(int deviceLength) {
  Record(RenderOp::DeviceToLogicalLength).value = deviceLength;
  // The length formula divides without going through ToLogical, so it needs its own check for a
  // zero viewport extent.
  if (!Maps() || m_mapping.viewportExtX == 0) {
    return deviceLength;
  }
  return RoundHeld(static_cast<double>(deviceLength) * m_mapping.windowExtX / m_mapping.viewportExtX);
}

// The two axes convert separately: if only the vertical viewport extent is 0, top and bottom come
// back unchanged while left and right are still mapped.
RecordingRenderer::Rect RecordingRenderer::DeviceToLogicalRect(const Rect& rect) {
  Record(RenderOp::DeviceToLogicalRect).rect = rect;
  if (!Maps()) {
    return rect;
  }
  const WorldMapping& m = m_mapping;
  return Rect{ToLogical(rect.left, m.windowOrgX, m.windowExtX, m.viewportExtX, m.viewportOrgX),
              ToLogical(rect.top, m.windowOrgY, m.windowExtY, m.viewportExtY, m.viewportOrgY),
              ToLogical(rect.right, m.windowOrgX, m.windowExtX, m.viewportExtX, m.viewportOrgX),
              ToLogical(rect.bottom, m.windowOrgY, m.windowExtY, m.viewportExtY, m.viewportOrgY)};
}

RecordingRenderer::Point RecordingRenderer::DeviceToLogical(const Point& point) {
  Record(RenderOp::DeviceToLogical).points = {point};
  if (!Maps()) {
    return point;
  }
  const WorldMapping& m = m_mapping;
  return Point{ToLogical(point.x, m.windowOrgX, m.windowExtX, m.viewportExtX, m.viewportOrgX),
               ToLogical(point.y, m.windowOrgY, m.windowExtY, m.viewportExtY, m.viewportOrgY)};
}

RecordingRenderer::Rect RecordingRenderer::GetDeviceRect() {
  Record(RenderOp::GetDeviceRect);
  return m_deviceRect;
}

// The caller owns the buffer, and the renderer keeps only its size in the log.
std::unique_ptr<graphics::IBitmapBuffer> RecordingRenderer::CreateBitmapBuffer(const Size& size) {
  Record(RenderOp::CreateBitmapBuffer).size = size;
  return std::make_unique<RecordingBitmapBuffer>(size);
}

// No pixels move and the buffer is not modified. Its size is copied into the entry, so the entry
// remains usable after the buffer is destroyed.
void RecordingRenderer::CopyScreenTo(graphics::IBitmapBuffer& buffer, const Rect& area) {
  RenderCall& call = Record(RenderOp::CopyScreenTo);
  call.rect = area;
  call.size = buffer.GetSize();
}

void RecordingRenderer::CopyFrom(graphics::IBitmapBuffer& buffer, const Point& devicePoint) {
  RenderCall& call = Record(RenderOp::CopyFrom);
  call.points = {devicePoint};
  call.size = buffer.GetSize();
}

void RecordingRenderer::DrawTextUnscaled(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                                         const Colour& colour, graphics::TextAlign align) {
  RenderCall& call = Record(RenderOp::DrawTextUnscaled);
  call.text = utf8;
  call.points = {point};
  call.font = font;
  call.colour = colour;
  call.align = align;
}

void RecordingRenderer::DrawGlyphUnscaled(int glyph, const Point& point, const graphics::FontSpec& font,
                                          const graphics::FontSpec& fallback, const graphics::Pen& pen, int align) {
  RenderCall& call = Record(RenderOp::DrawGlyphUnscaled);
  call.glyph = glyph;
  call.points = {point};
  call.font = font;
  call.fallback = fallback;
  call.pen = pen;
  // This alignment is a plain int, so it goes into value; the align field holds a TextAlign and
  // keeps its default here.
  call.value = align;
}

// Only the nesting depth is tracked. Mapping, origin, ink and override are not stacked, so they
// keep their last set values across a RestoreState.
void RecordingRenderer::SaveState() {
  Record(RenderOp::SaveState);
  ++m_stateDepth;
}

void RecordingRenderer::RestoreState() {
  Record(RenderOp::RestoreState);
  // A surplus restore is still logged but does not take the depth below 0, so it shows up in the
  // calls and not in StateDepth.
  if (m_stateDepth > 0) {
    --m_stateDepth;
  }
}

// Any mapping is accepted as given; whether it takes effect is decided by Maps at each conversion.
void RecordingRenderer::SetWorldMapping(const WorldMapping& mapping) {
  Record(RenderOp::SetWorldMapping).mapping = mapping;
  m_mapping = mapping;
}

WorldMapping RecordingRenderer::GetWorldMapping() {
  Record(RenderOp::GetWorldMapping);
  return m_mapping;
}

// The offset is kept only for GetOrigin and has no effect on conversions or recorded points.
void RecordingRenderer::SetOrigin(const Point& deviceOffset) {
  Record(RenderOp::SetOrigin).points = {deviceOffset};
  m_origin = deviceOffset;
}

RecordingRenderer::Point RecordingRenderer::GetOrigin() {
  Record(RenderOp::GetOrigin);
  return m_origin;
}

// An empty optional removes the override. Colours in later drawing entries stay as the caller
// passed them, whether or not an override is set.
void RecordingRenderer::SetColourOverride(std::optional<Colour> colour) {
  Record(RenderOp::SetColourOverride).colourOverride = colour;
  m_override = colour;
}

std::optional<Colour> RecordingRenderer::GetColourOverride() {
  Record(RenderOp::GetColourOverride);
  return m_override;
}

}  // namespace qv::test
