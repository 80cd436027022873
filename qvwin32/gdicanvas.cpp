/*
 * Draws lines, shapes, images, text and music glyphs on a GDI device context that belongs to the
 * caller. Colours first pass through an optional override; then pens, fonts and polygon brushes
 * come from process-wide caches, while rectangle fills use a brush made for the one call. Scope
 * objects put selections and text state back when a call ends. Coordinates follow the mapping from
 * SetWorldMapping, shifted by SetOrigin, except in the unscaled calls, which work in device
 * pixels. Two free functions build on the canvas: one draws into part of a picture, the other
 * records a metafile.
 */
#include "qvwin32/gdicanvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "common/fnv1a.h"
#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvwin32/bitmaphelpers.h"
#include "qvwin32/drawing_math.h"
#include "qvwin32/textconv.h"

namespace qv::win {
namespace {

// Device pixels for one text or glyph, drawn in the font in the compatible
// graphics mode; the device context's state comes back when it goes.
class DeviceTextScope {
 public:
  // The save happens in the initialiser, before the body changes anything, so the mode, mapping
  // and font set here, and any text colours the caller sets later, are all undone by the one
  // restore.
  DeviceTextScope(HDC dc, HFONT font) : m_save(dc) {
    ::SetGraphicsMode(dc, GM_COMPATIBLE);
    UseDevicePixels(dc);
    ::SelectObject(dc, font);
  }

 private:
  ScopedSaveDc m_save;
};

// Characters of a glyph font's face name (LOGFONTW's face holds 31 and the
// terminator; the glyph fonts keep 30).
constexpr std::size_t kGlyphFaceChars = 30;

// The running hash is part of what is added, so the order of the fields counts: mixing the same
// two values the other way round generally gives another result.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
  return hash ^ (value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
}

std::uint64_t HashFloat(float value) {
  // -0.0 and 0.0 are equal keys, so they hash alike.
  const float normal = value == 0.0f ? 0.0f : value;
  return Fnv1a64(&normal, sizeof(normal));
}

// One key type serves both pens and brushes. Two pens that differ only in fill colour therefore
// keep two equal GDI pens, which costs a handle but never gives a wrong one.
struct PenKey {
  std::uint32_t colour;
  float width;
  std::int32_t dashStyle;
  bool fill;
  std::uint32_t fillColour;
  friend bool operator==(const PenKey&, const PenKey&) = default;
};

struct PenKeyHash {
  std::size_t operator()(const PenKey& key) const {
    std::uint64_t hash = Fnv1a64(&key.colour, sizeof(key.colour));
    hash = Mix(hash, HashFloat(key.width));
    hash = Mix(hash, static_cast<std::uint64_t>(key.dashStyle));
    hash = Mix(hash, key.fill ? 1u : 0u);
    hash = Mix(hash, key.fillColour);
    return static_cast<std::size_t>(hash);
  }
};

// Italic and the size unit are left out, so fonts that differ only there share a bucket and are
// told apart by FontSpec's own equality. A field may be missing from the hash, but nothing may be
// hashed that equality ignores.
struct FontSpecHash {
  std::size_t operator()(const graphics::FontSpec& font) const {
    std::uint64_t hash = Fnv1a64(font.face.data(), font.face.size());
    hash = Mix(hash, HashFloat(font.size));
    hash = Mix(hash, font.bold ? 1u : 0u);
    hash = Mix(hash, font.symbol ? 1u : 0u);
    return static_cast<std::size_t>(hash);
  }
};

// Face and size are enough, because GlyphFont uses nothing else of the font spec: weight and slant
// are fixed there.
struct GlyphFontKey {
  std::string face;
  float size;
  friend bool operator==(const GlyphFontKey&, const GlyphFontKey&) = default;
};

struct GlyphFontKeyHash {
  std::size_t operator()(const GlyphFontKey& key) const {
    return static_cast<std::size_t>(Mix(Fnv1a64(key.face.data(), key.face.size()), HashFloat(key.size)));
  }
};

// The GDI objects of the five caches are made once per key and kept for the
// rest of the run: drawing a page asks for the same few thousands of times.
struct GdiCaches {
  // The handles in these maps are shared by all canvases, so code that gets one may select it but
  // must not delete it.
  std::unordered_map<PenKey, HPEN, PenKeyHash> pens;
  std::unordered_map<PenKey, HBRUSH, PenKeyHash> brushes;
  std::unordered_map<graphics::FontSpec, HFONT, FontSpecHash> textFonts;
  // Kept apart from the scaled fonts because the same FontSpec gives another font here: the height
  // has a different sign for most size units, and the symbol character set is not used.
  std::unordered_map<graphics::FontSpec, HFONT, FontSpecHash> unscaledTextFonts;
  std::unordered_map<GlyphFontKey, HFONT, GlyphFontKeyHash> glyphFonts;
};

GdiCaches& GdiObjectCaches() {
  static GdiCaches caches;
  return caches;
}

PenKey KeyOf(const graphics::Pen& pen) {
  return PenKey{pen.colour.GetArgb(), UsablePenWidth(pen.width), pen.dashStyle, pen.fill, pen.fillColour.GetArgb()};
}

HPEN CachedPen(const graphics::Pen& pen) {
  const PenKey key = KeyOf(pen);
  auto& pens = GdiObjectCaches().pens;
  if (const auto it = pens.find(key); it != pens.end()) {
    return it->second;
  }
  // The width loses its fraction: a key width of 2.7 makes a pen of 2. The key keeps the full
  // value, so 2.2 and 2.7 are two entries with equal pens.
  HPEN made = ::CreatePen(GdiPenStyle(pen.dashStyle), static_cast<int>(key.width), pen.colour.ToColorRef());
  if (made != nullptr) {
    // A failed creation is not stored, so the next request tries again instead of finding a null
    // pen.
    pens.emplace(key, made);
  }
  return made;
}

HBRUSH CachedFillBrush(const graphics::Pen& pen) {
  const PenKey key = KeyOf(pen);
  auto& brushes = GdiObjectCaches().brushes;
  if (const auto it = brushes.find(key); it != brushes.end()) {
    return it->second;
  }
  HBRUSH made = ::CreateSolidBrush(pen.fillColour.ToColorRef());
  if (made != nullptr) {
    brushes.emplace(key, made);
  }
  return made;
}

// The text fonts: null for a size that cannot be a GDI height.
HFONT CachedTextFont(const graphics::FontSpec& font, bool unscaled) {
  const std::optional<int> size = TruncatedFontSize(font.size);
  // GDI reads a height of 0 as "its default size": a zero size from a
  // document draws nothing rather than text of some other size.
  if (!size || *size == 0) {
    return nullptr;
  }
  auto& cache = unscaled ? GdiObjectCaches().unscaledTextFonts : GdiObjectCaches().textFonts;
  if (const auto it = cache.find(font); it != cache.end()) {
    return it->second;
  }
  // GDI takes a negative height as the em height and a positive one as the cell height, which
  // includes internal leading. A size of 12 becomes -12 in the usual case, and 12 when the size
  // unit is 1 or the text is unscaled.
  const int height = unscaled ? *size : (font.sizeUnit == 1 ? *size : -*size);
  const BYTE charSet = (!unscaled && font.symbol) ? SYMBOL_CHARSET : DEFAULT_CHARSET;
  std::wstring face = Utf8ToWide(font.face);
  // GDI allows 32 characters for the face name with its terminator, so longer names are cut to 31.
  face.resize(std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
  HFONT made = ::CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic ? TRUE : FALSE, FALSE, FALSE,
                             charSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face.c_str());
  if (made != nullptr) {
    cache.emplace(font, made);
  }
  return made;
}

UINT TextAlignFlags(graphics::TextAlign align) {
  switch (align) {
    case graphics::TextAlign::BaselineCentre:
      return TA_BASELINE | TA_CENTER;
    case graphics::TextAlign::BaselineRight:
      return TA_BASELINE | TA_RIGHT;
    case graphics::TextAlign::TopLeft:
      return TA_TOP | TA_LEFT;
    case graphics::TextAlign::TopCentre:
      return TA_TOP | TA_CENTER;
    case graphics::TextAlign::TopRight:
      return TA_TOP | TA_RIGHT;
    // Baseline left, and any value not listed above.
    default:
      return TA_BASELINE | TA_LEFT;
  }
}

// Text colour, background mode and colour, and alignment set for one text or
// glyph operation and put back when it ends.
class ScopedTextState {
 public:
  // Each setter returns the value it replaced, which is kept for the destructor. The background
  // colour is touched only for opaque text; otherwise its member holds CLR_INVALID, which also
  // tells the destructor to leave it alone.
  ScopedTextState(HDC dc, COLORREF text, bool opaque, COLORREF background, UINT align)
      : m_dc(dc),
        m_text(::SetTextColor(dc, text)),
        m_mode(::SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT)),
        m_background(opaque ? ::SetBkColor(dc, background) : CLR_INVALID),
        m_align(::SetTextAlign(dc, align)) {}
  // A copy would put the old state back a second time, possibly over settings made since.
  ScopedTextState(const ScopedTextState&) = delete;
  ScopedTextState& operator=(const ScopedTextState&) = delete;
  ~ScopedTextState() {
    // GDI_ERROR, CLR_INVALID and a mode of 0 are what the setters return on failure; there is then
    // no earlier value to put back.
    if (m_align != GDI_ERROR) {
      ::SetTextAlign(m_dc, m_align);
    }
    if (m_background != CLR_INVALID) {
      ::SetBkColor(m_dc, m_background);
    }
    if (m_mode != 0) {
      ::SetBkMode(m_dc, m_mode);
    }
    if (m_text != CLR_INVALID) {
      ::SetTextColor(m_dc, m_text);
    }
  }

 private:
  HDC m_dc;
  COLORREF m_text;
  int m_mode;
  COLORREF m_background;
  UINT m_align;
};

// Selects the object only when it is not already the target's current one
// of its kind; puts back what it replaced.
class SelectUnlessCurrent {
 public:
  // A null goes to the inner scope both when there is no object and when the object is already
  // selected, so a run of shapes in one style does not select it again and again.
  SelectUnlessCurrent(HDC dc, HGDIOBJ object, UINT kind)
      : m_select(dc, object != nullptr && ::GetCurrentObject(dc, kind) != object ? object : nullptr) {}

 private:
  ScopedSelect m_select;
};

std::vector<POINT> ToPoints(const std::vector<graphics::IRenderer::Point>& points) {
  std::vector<POINT> out;
  out.reserve(points.size());
  for (const auto& p : points) {
    out.push_back(POINT{p.x, p.y});
  }
  return out;
}

// Adding one to INT_MAX would overflow a signed int, which is undefined, so the largest value
// stays as it is.
int SaturatingIncrement(int value) { return value == INT_MAX ? value : value + 1; }

}  // namespace

int GdiPenStyle(int dashStyle) {
  switch (dashStyle) {
    case graphics::kDashSolid:
      return PS_SOLID;
    case graphics::kDashDash:
      return PS_DASH;
    case graphics::kDashDot:
      return PS_DOT;
    case graphics::kDashDashDot:
      return PS_DASHDOT;
    case graphics::kDashDashDotDot:
      return PS_DASHDOTDOT;
    case graphics::kDashNone:
      return PS_NULL;
    default:
      return PS_USERSTYLE;
  }
}

std::size_t GdiCanvasCachedObjectCount() {
  const GdiCaches& caches = GdiObjectCaches();
  return caches.pens.size() + caches.brushes.size() + caches.textFonts.size() + caches.unscaledTextFonts.size() +
         caches.glyphFonts.size();
}

GdiCanvas::GdiCanvas(HDC target) : m_target(target) {}

// SaveDC returns 0 when it fails, so a level of 0 tells the destructor there is nothing to
// restore.
GdiCanvas::GdiCanvas(HDC target, SaveOnConstruction)
    : m_target(target), m_constructionLevel(std::max(::SaveDC(target), 0)) {}

GdiCanvas::~GdiCanvas() {
  // Restoring the level saved first drops every later one too.
  if (m_constructionLevel > 0) {
    ::RestoreDC(m_target, m_constructionLevel);
  }
}

graphics::OutputDeviceType GdiCanvas::GetOutputDeviceType() { return OutputDeviceTypeOf(m_target); }

graphics::IRenderer::Size GdiCanvas::GetDpi() {
  return {::GetDeviceCaps(m_target, LOGPIXELSX), ::GetDeviceCaps(m_target, LOGPIXELSY)};
}

// LineTo stops short of its end point: with a pen one pixel wide and one unit to the pixel, a line
// from x 0 to x 10 covers pixels 0 to 9.
void GdiCanvas::Line(const Point& from, const Point& to, const graphics::Pen& pen) {
  ScopedSelect select(m_target, CachedPen(UsedPen(pen)));
  ::MoveToEx(m_target, from.x, from.y, nullptr);
  ::LineTo(m_target, to.x, to.y);
}

void GdiCanvas::Polyline(const std::vector<Point>& points, const graphics::Pen& pen) {
  // A single point makes no line, and GDI takes the count as an int, so a longer list could not be
  // passed on whole.
  if (points.size() < 2 || points.size() > static_cast<std::size_t>(INT_MAX)) {
    return;
  }
  SelectUnlessCurrent select(m_target, CachedPen(UsedPen(pen)), OBJ_PEN);
  const std::vector<POINT> gdiPoints = ToPoints(points);
  ::Polyline(m_target, gdiPoints.data(), static_cast<int>(gdiPoints.size()));
}

void GdiCanvas::Polygon(const std::vector<Point>& points, const graphics::Pen& pen) {
  if (points.size() < 2 || points.size() > static_cast<std::size_t>(INT_MAX)) {
    return;
  }
  // The override is applied before the cache is asked, so the blended colours are part of the key
  // and plain and overridden pens never share an entry.
  const graphics::Pen used = UsedPen(pen);
  SelectUnlessCurrent selectPen(m_target, CachedPen(used), OBJ_PEN);
  // GDI's Polygon joins the last point to the first and fills the inside with whatever brush is
  // selected, so an outline alone needs the null brush.
  SelectUnlessCurrent selectBrush(m_target, used.fill ? CachedFillBrush(used) : ::GetStockObject(NULL_BRUSH),
                                  OBJ_BRUSH);
  const std::vector<POINT> gdiPoints = ToPoints(points);
  ::Polygon(m_target, gdiPoints.data(), static_cast<int>(gdiPoints.size()));
}

void GdiCanvas::FillRect(const Rect& rect, const Colour& colour) {
  // Declared before the scopes that select it, so it is deselected before it is deleted.
  UniqueBrush brush(::CreateSolidBrush(UsedColour(colour).ToColorRef()));
  ScopedSelect selectBrush(m_target, brush.Get());
  // Rectangle leaves out its right and bottom edges, and with a null pen it comes out one pixel
  // smaller still. The added one makes up for that: at one unit to the pixel, left 0 and right 10
  // are passed as 0 and 11 and fill pixels 0 to 9.
  ScopedSelect selectPen(m_target, ::GetStockObject(NULL_PEN));
  ::Rectangle(m_target, rect.left, rect.top, SaturatingIncrement(rect.right), SaturatingIncrement(rect.bottom));
}

void GdiCanvas::Rectangle(const Rect& rect, const graphics::Pen& given) {
  const graphics::Pen pen = UsedPen(given);
  // Unlike the polygon's brush this one is not cached; it lives for this call and is null when the
  // pen has no fill, in which case the null brush is selected below.
  UniqueBrush fill(pen.fill ? ::CreateSolidBrush(pen.fillColour.ToColorRef()) : nullptr);
  ScopedSelect selectPen(m_target, CachedPen(pen));
  ScopedSelect selectBrush(m_target, pen.fill ? static_cast<HGDIOBJ>(fill.Get()) : ::GetStockObject(NULL_BRUSH));
  ::Rectangle(m_target, rect.left, rect.top, rect.right, rect.bottom);
}

// GDI reads the last two arguments as the width and height of the ellipse that rounds the corners,
// so a value of 8 curves each corner over 4 units.
void GdiCanvas::RoundRect(const Rect& rect, int cornerRadius, const graphics::Pen& given) {
  const graphics::Pen pen = UsedPen(given);
  UniqueBrush fill(pen.fill ? ::CreateSolidBrush(pen.fillColour.ToColorRef()) : nullptr);
  ScopedSelect selectPen(m_target, CachedPen(pen));
  ScopedSelect selectBrush(m_target, pen.fill ? static_cast<HGDIOBJ>(fill.Get()) : ::GetStockObject(NULL_BRUSH));
  ::RoundRect(m_target, rect.left, rect.top, rect.right, rect.bottom, cornerRadius, cornerRadius);
}

graphics::Image GdiCanvas::LoadImageResource(int resourceId) const { return LoadBitmapResourceImage(resourceId); }

// Centres the image across the box and places it yOffset below the box's top. It is neither scaled
// nor clipped to the box. Returns the image's size, or {0, 0} when there is no bitmap or it could
// not be prepared or drawn.
graphics::IRenderer::Size GdiCanvas::DrawImage(const graphics::Image& image, const Rect& box, int yOffset) {
  auto* bitmap = static_cast<HBITMAP>(image.GetHandle());
  BITMAP info{};
  if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof(info), &info) == 0) {
    return {0, 0};
  }
  const int width = info.bmWidth;
  const int height = info.bmHeight;
  // With a box from 10 to 110 and an image 40 wide this gives 10 + 60 / 2 = 40. An image 120 wide
  // gives 0, so it sticks out by 10 on both sides.
  const int left = box.left + (box.right - box.left - width) / 2;
  const int top = box.top + yOffset;
  if (image.GetEffectiveMode() == graphics::Image::kModeOpaque) {
    UniqueDc memory(::CreateCompatibleDC(m_target));
    if (!memory) {
      return {0, 0};
    }
    // Ends before the memory device context does, so the bitmap is free again; a bitmap can be
    // selected into only one device context at a time.
    ScopedSelect select(memory.Get(), bitmap);
    ::BitBlt(m_target, left, top, width, height, memory.Get(), 0, 0, SRCCOPY);
    return {width, height};
  }
  const AlphaImage keyed = MakeAlphaImage(bitmap, 0, DefaultImageTint());
  if (!keyed.valid || !DrawAlphaImage(m_target, keyed, left, top)) {
    return {0, 0};
  }
  return {width, height};
}

// Placed as in DrawImage, but opaque images also go through the alpha path here instead of a plain
// copy. The tinted mode passes 1 to MakeAlphaImage, and other modes pass 0.
graphics::IRenderer::Size GdiCanvas::DrawImageTinted(const graphics::Image& image, const Rect& box, int yOffset,
                                                     const Colour& tint) {
  auto* bitmap = static_cast<HBITMAP>(image.GetHandle());
  BITMAP info{};
  if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof(info), &info) == 0) {
    return {0, 0};
  }
  const int left = box.left + (box.right - box.left - info.bmWidth) / 2;
  const AlphaImage keyed =
      MakeAlphaImage(bitmap, image.GetEffectiveMode() == graphics::Image::kModeTinted ? 1 : 0, tint);
  if (!keyed.valid || !DrawAlphaImage(m_target, keyed, left, box.top + yOffset)) {
    return {0, 0};
  }
  return {info.bmWidth, info.bmHeight};
}

void GdiCanvas::DrawText(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                         const Colour& colour, graphics::TextAlign align) {
  HFONT gdiFont = CachedTextFont(font, false);
  if (gdiFont == nullptr) {
    return;
  }
  const std::wstring wide = Utf8ToWide(utf8);
  // TextOutW takes the length as an int; a longer text is not drawn at all rather than cut.
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) {
    return;
  }
  SelectUnlessCurrent select(m_target, gdiFont, OBJ_FONT);
  // The text is transparent, so the background colour of 0 passed here is never set.
  ScopedTextState state(m_target, UsedColour(colour).ToColorRef(), false, 0, TextAlignFlags(align));
  ::TextOutW(m_target, point.x, point.y, wide.data(), static_cast<int>(wide.size()));
}

void GdiCanvas::DrawTextClipped(const std::string& utf8, const Point& point, const Rect& clip,
                                const graphics::FontSpec& font, const Colour& colour, graphics::TextAlign align) {
  HFONT gdiFont = CachedTextFont(font, false);
  const std::wstring wide = Utf8ToWide(utf8);
  if (gdiFont == nullptr || wide.size() > static_cast<std::size_t>(INT_MAX)) {
    return;
  }
  SelectUnlessCurrent select(m_target, gdiFont, OBJ_FONT);
  ScopedTextState state(m_target, UsedColour(colour).ToColorRef(), false, 0, TextAlignFlags(align));
  // The clip rectangle is in logical units like the point. ETO_CLIPPED is given without
  // ETO_OPAQUE, so the rectangle only limits the text and is not painted.
  const RECT clipRect{clip.left, clip.top, clip.right, clip.bottom};
  ::ExtTextOutW(m_target, point.x, point.y, ETO_CLIPPED, &clipRect, wide.data(), static_cast<UINT>(wide.size()),
                nullptr);
}

// Uses the same cached font as DrawText under the mapping now in force, so the size is in logical
// units and changes if the mapping does. {0, 0} stands for a font that cannot be made or a failed
// measurement.
graphics::IRenderer::Size GdiCanvas::MeasureText(const std::string& utf8, const graphics::FontSpec& font) {
  HFONT gdiFont = CachedTextFont(font, false);
  const std::wstring wide = Utf8ToWide(utf8);
  if (gdiFont == nullptr || wide.size() > static_cast<std::size_t>(INT_MAX)) {
    return {0, 0};
  }
  SelectUnlessCurrent select(m_target, gdiFont, OBJ_FONT);
  SIZE extent{};
  if (!::GetTextExtentPoint32W(m_target, wide.data(), static_cast<int>(wide.size()), &extent)) {
    return {0, 0};
  }
  return {extent.cx, extent.cy};
}

void GdiCanvas::DrawTextUnscaled(const std::string& utf8, const Point& point, const graphics::FontSpec& font,
                                 const Colour& colour, graphics::TextAlign align) {
  HFONT gdiFont = CachedTextFont(font, true);
  const std::wstring wide = Utf8ToWide(utf8);
  if (gdiFont == nullptr || wide.size() > static_cast<std::size_t>(INT_MAX)) {
    return;
  }
  // The whole state is saved here, so the alignment, colour and mode set below need no
  // ScopedTextState of their own. The point is taken as device pixels, not through the world
  // mapping.
  const DeviceTextScope deviceText(m_target, gdiFont);
  // Only the baseline alignments are told apart; the three top ones are drawn as baseline left.
  const UINT alignFlags = align == graphics::TextAlign::BaselineCentre  ? TA_BASELINE | TA_CENTER
                          : align == graphics::TextAlign::BaselineRight ? TA_BASELINE | TA_RIGHT
                                                                        : TA_BASELINE | TA_LEFT;
  ::SetTextAlign(m_target, alignFlags);
  ::SetTextColor(m_target, UsedColour(colour).ToColorRef());
  ::SetBkMode(m_target, TRANSPARENT);
  ::TextOutW(m_target, point.x, point.y, wide.data(), static_cast<int>(wide.size()));
}

HFONT GdiCanvas::GlyphFont(const graphics::FontSpec& font) {
  const std::optional<int> size = TruncatedFontSize(font.size);
  // Stricter than the text fonts, which refuse only 0: a negative size is refused too, so the
  // height set below is always negative and means an em height.
  if (!size || *size <= 0) {
    return nullptr;
  }
  auto& cache = GdiObjectCaches().glyphFonts;
  // The key holds the size as given, so 20.2 and 20.8 are separate entries even where the
  // whole-number height is the same.
  const GlyphFontKey key{font.face, font.size};
  if (const auto it = cache.find(key); it != cache.end()) {
    return it->second;
  }
  LOGFONTW logFont{};
  logFont.lfHeight = -*size;
  // The same weight, 100, that GetGlyphFontFace asks DirectWrite for.
  logFont.lfWeight = FW_THIN;
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfQuality = PROOF_QUALITY;
  logFont.lfPitchAndFamily = VARIABLE_PITCH;
  const std::wstring face = Utf8ToWide(font.face);
  std::copy_n(face.data(), std::min(face.size(), kGlyphFaceChars), logFont.lfFaceName);
  HFONT made = ::CreateFontIndirectW(&logFont);
  if (made != nullptr) {
    cache.emplace(key, made);
  }
  return made;
}

void GdiCanvas::DrawGlyph(int glyph, const Point& point, const graphics::FontSpec& font,
                          const graphics::FontSpec& fallback, const graphics::Pen& given) {
  const graphics::Pen pen = UsedPen(given);
  const graphics::FontSpec& chosen = ChooseGlyphFont(glyph, font, fallback);
  // An empty face name means the glyph is drawn in the font already selected in the device
  // context. A named face that cannot be made draws nothing, since the same code in another font
  // would show a different sign.
  HFONT gdiFont = chosen.face.empty() ? nullptr : GlyphFont(chosen);
  if (!chosen.face.empty() && gdiFont == nullptr) {
    return;
  }
  ScopedSelect select(m_target, gdiFont);
  // With a filled pen the background mode is opaque, so the character's cell is painted in the
  // fill colour behind the glyph.
  ScopedTextState state(m_target, pen.colour.ToColorRef(), pen.fill, pen.fillColour.ToColorRef(),
                        TA_BASELINE | TA_LEFT);
  // Cut to a single UTF-16 unit, which is why the text calls below pass a length of 1.
  const wchar_t code = static_cast<wchar_t>(FontSymbolMap::GetCodePoint(glyph) & 0xFFFF);
  // Scaled by the size of the font actually chosen, so a glyph taken from the fallback is shifted
  // to suit that font. The horizontal part is subtracted and the vertical part added.
  const auto [dx, dy] = FontSymbolMap::GetScaledLayoutOffset(glyph, chosen.size);
  ::TextOutW(m_target, point.x - dx, point.y + dy, &code, 1);
}

graphics::IRenderer::Size GdiCanvas::MeasureGlyph(int glyph, const graphics::FontSpec& font,
                                                  const graphics::FontSpec& fallback) {
  // The font is chosen as in DrawGlyph, so the size belongs to the glyph that would be drawn. The
  // layout offset is not included.
  const graphics::FontSpec& chosen = ChooseGlyphFont(glyph, font, fallback);
  HFONT gdiFont = chosen.face.empty() ? nullptr : GlyphFont(chosen);
  if (!chosen.face.empty() && gdiFont == nullptr) {
    return {0, 0};
  }
  ScopedSelect select(m_target, gdiFont);
  const wchar_t code = static_cast<wchar_t>(FontSymbolMap::GetCodePoint(glyph) & 0xFFFF);
  SIZE extent{};
  if (!::GetTextExtentPoint32W(m_target, &code, 1, &extent)) {
    return {0, 0};
  }
  return {extent.cx, extent.cy};
}

void GdiCanvas::DrawGlyphUnscaled(int glyph, const Point& point, const graphics::FontSpec& font,
                                  const graphics::FontSpec& fallback, const graphics::Pen& given, int align) {
  const graphics::Pen pen = UsedPen(given);
  const graphics::FontSpec& chosen = ChooseGlyphFont(glyph, font, fallback);
  HFONT gdiFont = GlyphFont(chosen);
  if (gdiFont == nullptr) {
    return;
  }
  const DeviceTextScope deviceText(m_target, gdiFont);
  ::SetTextAlign(m_target, align == 1 ? TA_BASELINE | TA_CENTER : align == 2 ? TA_BASELINE | TA_RIGHT
                                                                              : TA_BASELINE | TA_LEFT);
  ::SetTextColor(m_target, pen.colour.ToColorRef());
  if (pen.fill) {
    ::SetBkMode(m_target, OPAQUE);
    ::SetBkColor(m_target, pen.fillColour.ToColorRef());
  } else {
    ::SetBkMode(m_target, TRANSPARENT);
  }
  const auto [dx, dy] = FontSymbolMap::GetScaledLayoutOffset(glyph, chosen.size);
  // The horizontal offset counts fully for left alignment, by half when centred and not at all on
  // the right. With x at 100 and an offset of 6 the glyph is placed at 94, 97 or 100.
  const int x = align == 1 ? point.x - dx / 2 : align == 2 ? point.x : point.x - dx;
  const wchar_t code = static_cast<wchar_t>(FontSymbolMap::GetCodePoint(glyph) & 0xFFFF);
  ::TextOutW(m_target, x, point.y + dy, &code, 1);
}

graphics::IRenderer::Point GdiCanvas::LogicalToDevice(const Point& point) {
  POINT p{point.x, point.y};
  ::LPtoDP(m_target, &p, 1);
  return {p.x, p.y};
}

graphics::IRenderer::Rect GdiCanvas::LogicalToDeviceRect(const Rect& rect) {
  // Only two corners are converted and they keep their order, so if the mapping flips an axis, the
  // left can come back greater than the right, or the top greater than the bottom.
  POINT p[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ::LPtoDP(m_target, p, 2);
  return {p[0].x, p[0].y, p[1].x, p[1].y};
}

graphics::IRenderer::Point GdiCanvas::DeviceToLogical(const Point& point) {
  POINT p{point.x, point.y};
  ::DPtoLP(m_target, &p, 1);
  return {p.x, p.y};
}

graphics::IRenderer::Rect GdiCanvas::DeviceToLogicalRect(const Rect& rect) {
  POINT p[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  ::DPtoLP(m_target, p, 2);
  return {p[0].x, p[0].y, p[1].x, p[1].y};
}

// Converts two points and subtracts, so the origins cancel out. With 1000 logical units on 500
// pixels and a viewport origin of 30, a length of 10 gives -40 - (-60) = 20. The horizontal scale
// is used, which need not match the vertical one.
int GdiCanvas::DeviceToLogicalLength(int deviceLength) {
  POINT p[2] = {{0, 0}, {deviceLength, 0}};
  ::DPtoLP(m_target, p, 2);
  return p[1].x - p[0].x;
}

graphics::IRenderer::Rect GdiCanvas::GetDeviceRect() {
  RECT client{};
  // A memory, printer or metafile device context has no window, and the answer is then an empty
  // rectangle.
  if (HWND window = ::WindowFromDC(m_target); window != nullptr && ::GetClientRect(window, &client)) {
    return {client.left, client.top, client.right, client.bottom};
  }
  return {0, 0, 0, 0};
}

std::unique_ptr<graphics::IBitmapBuffer> GdiCanvas::CreateBitmapBuffer(const Size& size) {
  return std::make_unique<GdiBitmapBuffer>(m_target, size);
}

void GdiCanvas::CopyScreenTo(graphics::IBitmapBuffer& buffer, const Rect& area) {
  // A buffer of another kind has no device context to copy into, so the call does nothing. The
  // copied size is the buffer's own; only the left and top of the area are used.
  auto* own = dynamic_cast<GdiBitmapBuffer*>(&buffer);
  if (own == nullptr || own->Dc() == nullptr) {
    return;
  }
  const Size size = own->GetSize();
  ::BitBlt(own->Dc(), 0, 0, size.width, size.height, m_target, area.left, area.top, SRCCOPY);
}

void GdiCanvas::CopyFrom(graphics::IBitmapBuffer& buffer, const Point& devicePoint) {
  auto* own = dynamic_cast<GdiBitmapBuffer*>(&buffer);
  if (own == nullptr || own->Dc() == nullptr) {
    return;
  }
  // The whole buffer is copied, whatever part of it was drawn on.
  const Size size = own->GetSize();
  ::BitBlt(m_target, devicePoint.x, devicePoint.y, size.width, size.height, own->Dc(), 0, 0, SRCCOPY);
}

Colour GdiCanvas::UsedColour(const Colour& colour) const {
  if (!m_colourOverride) {
    return colour;
  }
  const Colour& over = *m_colourOverride;
  const int alpha = over.GetAlpha();
  // Weighs the two values by the override's alpha; the 127 rounds to the nearest whole number.
  // With alpha 128, 200 over 100 gives (25600 + 12700 + 127) / 255 = 150. Alpha 255 gives the
  // override itself, and 0 leaves the colour's channels as they were.
  const auto mix = [alpha](int top, int under) { return (top * alpha + under * (255 - alpha) + 127) / 255; };
  return Colour(255, mix(over.GetRed(), colour.GetRed()), mix(over.GetGreen(), colour.GetGreen()),
                mix(over.GetBlue(), colour.GetBlue()));
}

graphics::Pen GdiCanvas::UsedPen(const graphics::Pen& pen) const {
  if (!m_colourOverride) {
    return pen;
  }
  // Only the two colours change; width, dash style and the fill flag stay as given, so an unfilled
  // pen remains unfilled.
  graphics::Pen used = pen;
  used.colour = UsedColour(pen.colour);
  used.fillColour = UsedColour(pen.fillColour);
  return used;
}

void GdiCanvas::SaveState() {
  // A failed save is kept as 0 too, so each restore still meets its own save.
  m_savedLevels.push_back(std::max(::SaveDC(m_target), 0));
}

void GdiCanvas::RestoreState() {
  // A restore without a matching save is ignored. After saves that gave 1 and then 0 for a
  // failure, the first restore only drops the 0 and the second goes back to level 1.
  if (m_savedLevels.empty()) {
    return;
  }
  if (m_savedLevels.back() > 0) {
    ::RestoreDC(m_target, m_savedLevels.back());
  }
  m_savedLevels.pop_back();
}

void GdiCanvas::SetWorldMapping(const WorldMapping& mapping) {
  // Remembered before anything else, for metafiles too, because SetOrigin applies it again.
  m_mapping = mapping;
  // In a metafile only the map mode and the window extents are set; the viewport extents, both
  // origins and the offset from SetOrigin are left out.
  if (GetOutputDeviceType() == graphics::OutputDeviceType::Metafile) {
    ::SetMapMode(m_target, MM_ANISOTROPIC);
    ::SetWindowExtEx(m_target, mapping.windowExtX, mapping.windowExtY, nullptr);
    return;
  }
  // Not MM_ISOTROPIC: that keeps a logical unit square in the millimetres
  // the device reports, and a device whose reported size is not exactly in
  // proportion to its pixels (a memory bitmap or a screen under Wine, a
  // printer of 600 by 1200 dots per inch) would shrink one axis. The mapping
  // already holds the scale of each axis.
  ::SetMapMode(m_target, MM_ANISOTROPIC);
  ::SetWindowExtEx(m_target, mapping.windowExtX, mapping.windowExtY, nullptr);
  ::SetViewportExtEx(m_target, mapping.viewportExtX, mapping.viewportExtY, nullptr);
  ::SetWindowOrgEx(m_target, mapping.windowOrgX, mapping.windowOrgY, nullptr);
  ::SetViewportOrgEx(m_target, m_origin.x + mapping.viewportOrgX, m_origin.y + mapping.viewportOrgY, nullptr);
}

void GdiCanvas::SetOrigin(const Point& deviceOffset) {
  if (deviceOffset == m_origin) {
    return;
  }
  // The offset reaches the device context only as part of the viewport origin, so the last mapping
  // is set again. Later mappings carry it too: an offset of 40 with a viewport origin of 5 puts
  // the origin at pixel 45.
  m_origin = deviceOffset;
  SetWorldMapping(m_mapping);
}

std::unique_ptr<GdiCanvas> MakePictureAreaCanvas(HDC picture, const RECT& area) {
  // Saves the device context before the clip and the mapping are set, so destroying the canvas
  // takes both away. The picture must outlive the canvas.
  auto canvas = std::make_unique<GdiCanvas>(picture, GdiCanvas::SaveOnConstruction{});
  // In the picture's own pixels: a canvas leaves no mapping behind.
  ::IntersectClipRect(picture, area.left, area.top, area.right, area.bottom);
  // Until the drawing sets a mapping of its own, one picture pixel to a
  // device pixel from the area's corner.
  WorldMapping identity{};
  identity.windowExtX = identity.windowExtY = identity.viewportExtX = identity.viewportExtY = 1;
  canvas->SetWorldMapping(identity);
  canvas->SetOrigin({area.left, area.top});
  return canvas;
}

// Returns a metafile handle the caller has to delete, or null when recording cannot start or
// finish. An empty file name records in memory. The frame is in hundredths of a millimetre, so a
// width of 2100 means 21 mm; without one GDI fits the frame to what was drawn.
HENHMETAFILE RecordMetafile(const std::string& fileName, const std::function<void(graphics::IRenderer&)>& draw,
                            std::optional<geom::Size<int>> frame) {
  const std::wstring wideName = Utf8ToWide(fileName);
  RECT frameRect{};
  if (frame) {
    frameRect = RECT{0, 0, frame->width, frame->height};
  }
  HDC metafileDc =
      ::CreateEnhMetaFileW(nullptr, fileName.empty() ? nullptr : wideName.c_str(), frame ? &frameRect : nullptr, nullptr);
  if (metafileDc == nullptr) {
    return nullptr;
  }
  try {
    // Lives inside the try block, so it is gone before the metafile is closed on either path;
    // closing ends the device context it draws on.
    GdiCanvas canvas(metafileDc);
    draw(canvas);
  } catch (...) {
    // Closing is the way to end a recording, so an interrupted one is closed first, its handle
    // deleted, and the exception then passed on to the caller.
    if (HENHMETAFILE dropped = ::CloseEnhMetaFile(metafileDc)) {
      ::DeleteEnhMetaFile(dropped);
    }
    throw;
  }
  return ::CloseEnhMetaFile(metafileDc);
}

}  // namespace qv::win
