#pragma once

// The one drawing interface: every picture (window, printed page, metafile)
// is drawn through it, and drawing code never learns which implementation is
// behind it except through GetOutputDeviceType.
//
// Coordinates, lengths, pen widths and font sizes are logical units unless an
// operation says device pixels. Until SetWorldMapping is called logical units
// are device pixels. Drawing operations report nothing: when a device or a
// resource cannot be made they draw nothing, measurements give (0, 0) or 0
// and the image operations give (0, 0). No operation throws for a failed
// platform call. Renderers are used on the user-interface thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/text_font.h"
#include "qvcleancore/graphics/ibitmapbuffer.h"
#include "qvcleancore/graphics/image.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/graphics/pen.h"
#include "qvcleancore/graphics/text_align.h"
#include "qvcleancore/graphics/world_mapping.h"

// <windows.h> turns DrawText into DrawTextA or DrawTextW; the renderer's
// operation keeps its own name in every file that sees this interface.
#ifdef DrawText
#undef DrawText
#endif

namespace qv::graphics {

class IRenderer {
 public:
  using Point = geom::Point<int>;
  using Rect = geom::Rect<int>;
  using Size = geom::Size<int>;

  // An implementation finishes its drawing here.
  virtual ~IRenderer();

  virtual OutputDeviceType GetOutputDeviceType() = 0;
  // Stores a colour for GetInkColour; no drawing operation uses it. The
  // default stores nothing.
  virtual void SetInkColour(const Colour& colour);
  // Opaque black (0xFF000000) by default.
  virtual Colour GetInkColour();
  // Device pixels per inch, x and y. Renderers never scale by it themselves.
  virtual Size GetDpi() = 0;

  virtual void Line(const Point& from, const Point& to, const Pen& pen) = 0;
  // Strokes from each point to the next.
  virtual void Polyline(const std::vector<Point>& points, const Pen& pen) = 0;
  // Exactly Rectangle.
  virtual void Box(const Rect& rect, const Pen& pen) = 0;
  // Closed outline; filled in the pen's fill colour first when its fill flag
  // is set.
  virtual void Polygon(const std::vector<Point>& points, const Pen& pen) = 0;
  // No outline.
  virtual void FillRect(const Rect& rect, const Colour& colour) = 0;
  // Filled in the fill colour when the pen's fill flag is set, then outlined.
  virtual void Rectangle(const Rect& rect, const Pen& pen) = 0;
  virtual void RoundRect(const Rect& rect, int cornerRadius, const Pen& pen) = 0;

  // The bitmap resource of the program's own module (low 16 bits of the id),
  // mode 0; the empty image when there is none.
  virtual Image LoadImageResource(int resourceId) const = 0;
  // Draws the image at its natural size, centred horizontally in the box
  // (left = box.left + (box width - image width) / 2, truncating), its top at
  // box.top + yOffset. Returns the image size; (0, 0) when nothing was drawn
  // (an empty image included).
  virtual Size DrawImage(const Image& image, const Rect& box, int yOffset) = 0;
  // As DrawImage, always with keyed transparency; mode 2 is recoloured in the
  // tint. The default calls DrawImage and ignores the tint.
  virtual Size DrawImageTinted(const Image& image, const Rect& box, int yOffset, const Colour& tint);

  // One line of UTF-8 text, never wrapped, anchored at the point.
  virtual void DrawText(const std::string& utf8, const Point& point, const FontSpec& font, const Colour& colour,
                        TextAlign align) = 0;
  // As DrawText; nothing outside the clip rectangle changes.
  virtual void DrawTextClipped(const std::string& utf8, const Point& point, const Rect& clip, const FontSpec& font,
                               const Colour& colour, TextAlign align) = 0;
  // Width and height that DrawText would cover.
  virtual Size MeasureText(const std::string& utf8, const FontSpec& font) = 0;
  // One music-font symbol, left-aligned at the baseline point. The fallback
  // font serves the symbols above U+F7FF when its face is not empty.
  virtual void DrawGlyph(int glyph, const Point& point, const FontSpec& font, const FontSpec& fallback,
                         const Pen& pen) = 0;
  // Advance width and cell height of the symbol.
  virtual Size MeasureGlyph(int glyph, const FontSpec& font, const FontSpec& fallback) = 0;

  virtual Rect LogicalToDeviceRect(const Rect& rect) = 0;
  virtual Point LogicalToDevice(const Point& point) = 0;
  // A horizontal device length in logical units.
  virtual int DeviceToLogicalLength(int deviceLength) = 0;
  virtual Rect DeviceToLogicalRect(const Rect& rect) = 0;
  virtual Point DeviceToLogical(const Point& point) = 0;
  // The drawing surface in device pixels.
  virtual Rect GetDeviceRect() = 0;

  // A white off-screen bitmap of that many device pixels.
  virtual std::unique_ptr<IBitmapBuffer> CreateBitmapBuffer(const Size& size) = 0;
  // Copies the buffer's whole size of device pixels from the surface, taken
  // from the area's top-left corner.
  virtual void CopyScreenTo(IBitmapBuffer& buffer, const Rect& area) = 0;
  // Copies the whole buffer onto the surface, its top-left at the device
  // point.
  virtual void CopyFrom(IBitmapBuffer& buffer, const Point& devicePoint) = 0;

  // As DrawText with the point and the font size in device pixels; the
  // mapping is in force again afterwards.
  virtual void DrawTextUnscaled(const std::string& utf8, const Point& point, const FontSpec& font,
                                const Colour& colour, TextAlign align) = 0;
  // As DrawGlyph in device pixels, aligned 0 left, 1 centre, 2 right.
  virtual void DrawGlyphUnscaled(int glyph, const Point& point, const FontSpec& font, const FontSpec& fallback,
                                 const Pen& pen, int align) = 0;

  // What a save keeps, and how deep, depends on the implementation.
  virtual void SaveState() = 0;
  // Back to the state saved last; nothing when nothing is saved.
  virtual void RestoreState() = 0;
  virtual void SetWorldMapping(const WorldMapping& mapping) = 0;
  // The mapping last set; all zero and no identity flag until set.
  virtual WorldMapping GetWorldMapping() = 0;
  // A device-pixel offset added to everything drawn after. The default
  // stores nothing.
  virtual void SetOrigin(const Point& deviceOffset);
  // (0, 0) by default.
  virtual Point GetOrigin();
  // While it holds a colour, every drawing colour is replaced by it. The
  // default ignores it.
  virtual void SetColourOverride(std::optional<Colour> colour);
  // No value by default.
  virtual std::optional<Colour> GetColourOverride();
};

}  // namespace qv::graphics
