/*
 * Draws on a device context through a Direct2D DC render target, in a batch that the constructor
 * opens and the destructor ends. Opaque lines and glyphs of one colour are gathered and drawn
 * together; a new colour, a new transform or an immediate shape flushes them first, which keeps
 * the drawing order. Because ending a batch writes the whole surface back, the device context's
 * pixels are copied in before the first drawing, unless a fill hides them. GDI copies split the
 * batch in two, and the second one is seeded afresh. Brushes are cached for the renderer's
 * lifetime and dropped before the target is given back.
 */
#include "qvwin32/d2drenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/log.h"
#include "qvwin32/bitmaphelpers.h"
#include "qvwin32/d2dfactories.h"
#include "qvwin32/d2dkepttarget.h"
#include "qvwin32/drawing_math.h"

namespace qv::win {
namespace {

D2D1_MATRIX_3X2_F Identity() { return D2D1_MATRIX_3X2_F{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}; }

D2D1_POINT_2F ToD2D(geom::Point<float> point) { return D2D1_POINT_2F{point.x, point.y}; }

D2D1_RECT_F ToD2D(const geom::Rect<float>& rect) { return D2D1_RECT_F{rect.left, rect.top, rect.right, rect.bottom}; }

// Keeps the integer edges as they are, for render mode 2, where nothing is snapped to device
// pixels and the target's transform alone places the shape.
D2D1_RECT_F Unsnapped(const geom::Rect<int>& rect) {
  return D2D1_RECT_F{static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
                     static_cast<float>(rect.bottom)};
}

}  // namespace

// Each early return before the target is set leaves m_target null, and the drawing methods then do
// nothing. The output type and the resolution are read before that, so they are there even without
// Direct2D.
D2DRenderer::D2DRenderer(HDC dc, int renderMode, const D2DRendererOptions& options)
    : m_dc(dc), m_renderMode(renderMode) {
  if (dc == nullptr) {
    return;
  }
  m_outputType = OutputDeviceTypeOf(dc);
  m_dpi = options.dpi ? *options.dpi : Size{::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY)};
  const ComPtr<ID2D1Factory> factory = GetD2DFactory();
  if (!factory) {
    return;
  }
  m_target = TakeOrMakeDcTarget(factory.Get());
  if (!m_target) {
    return;
  }
  // The area to bind is chosen in this order: the caller's own, the client area of the window
  // behind the device context, the bitmap of a memory device context, and last the device's full
  // resolution.
  RECT client{};
  if (options.area) {
    m_deviceRect = *options.area;
  } else if (HWND window = ::WindowFromDC(dc); window != nullptr && ::GetClientRect(window, &client)) {
    m_deviceRect = {client.left, client.top, client.right, client.bottom};
  } else if (BITMAP selected{}; ::GetObjectType(dc) == OBJ_MEMDC &&
             ::GetObjectW(::GetCurrentObject(dc, OBJ_BITMAP), sizeof(selected), &selected) == sizeof(selected) &&
             selected.bmWidth > 0 && selected.bmHeight > 0) {
    // A memory device context reports the screen's size, but what it draws
    // on is its bitmap: a bitmap taller or wider than the screen would lose
    // everything beyond the screen's edge.
    m_deviceRect = {0, 0, selected.bmWidth, std::abs(selected.bmHeight)};
  } else {
    m_deviceRect = {0, 0, ::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES)};
  }
  // The bound area is at least one pixel each way: a window with an empty client area, {0, 0, 0,
  // 0}, becomes {0, 0, 1, 1}.
  m_deviceRect.right = std::max(m_deviceRect.right, m_deviceRect.left + 1);
  m_deviceRect.bottom = std::max(m_deviceRect.bottom, m_deviceRect.top + 1);
  const RECT bound{m_deviceRect.left, m_deviceRect.top, m_deviceRect.right, m_deviceRect.bottom};
  if (FAILED(m_target->BindDC(dc, &bound))) {
    return;
  }
  // A kept target still carries the transform and antialias modes of the renderer that had it
  // before, so all three are set anew each time.
  ApplyMappingTransform();
  if (m_renderMode == 0) {
    m_target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    m_target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_ALIASED);
  } else {
    m_target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    m_target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
  }
  m_target->BeginDraw();
  m_inBatch = true;
  // Seeding copies the device context's pixels in (a tenth of a paint's
  // time on a large window under Wine); a paint that begins by filling all
  // of them opaquely, as the page does, needs none. So the seed waits for
  // the first drawing, which may make it unneeded.
  m_seedPending = true;
}

// Gives, in device pixels, the part of the bound area that the clip box lets drawing reach.
// GetClipBox answers in logical units, hence the conversion before the two are intersected: a clip
// from 50 to 400 and a device rectangle from 0 to 300 give 50 to 300. False means there is nothing
// to copy.
bool D2DRenderer::SeedArea(RECT& area) const {
  RECT clip{};
  const int region = ::GetClipBox(m_dc, &clip);
  if (region == ERROR || region == NULLREGION) {
    return false;
  }
  ::LPtoDP(m_dc, reinterpret_cast<POINT*>(&clip), 2);
  area.left = std::max<LONG>(clip.left, m_deviceRect.left);
  area.top = std::max<LONG>(clip.top, m_deviceRect.top);
  area.right = std::min<LONG>(clip.right, m_deviceRect.right);
  area.bottom = std::min<LONG>(clip.bottom, m_deviceRect.bottom);
  return area.left < area.right && area.top < area.bottom;
}

// The flag is cleared before the copy, so seeding is tried once; if it fails, drawing goes on over
// whatever the surface holds.
void D2DRenderer::SeedBeforeDrawing() {
  if (m_seedPending) {
    m_seedPending = false;
    SeedFromDeviceContext();
  }
}

void D2DRenderer::SeedFromDeviceContext() {
  // A DC render target need not start from what the device context shows
  // (Wine's starts black), and its EndDraw copies its whole surface back. So
  // the part of the device context that can be drawn on (its clip box: the
  // paint's update region, or a memory bitmap's extent) is copied in first;
  // drawing then adds to what was there, as on GDI.
  RECT area{};
  if (!SeedArea(area)) {
    return;
  }
  const int left = area.left;
  const int top = area.top;
  const int right = area.right;
  const int bottom = area.bottom;
  const int width = right - left;
  const int height = bottom - top;
  // The direct blit is tried first; the bitmap below is the way round for a target that lends no
  // device context or whose blit failed.
  if (!IsConvertibleImageSize(width, height) || SeedThroughGdi(left, top, width, height)) {
    return;
  }
  DibSection copy(width, height);
  if (!copy.IsValid()) {
    return;
  }
  {
    // The mapping is switched to device pixels just for this blit, because left and top are device
    // coordinates; the saved state comes back at the end of the block.
    ScopedSaveDc save(m_dc);
    UseDevicePixels(m_dc);
    if (!::BitBlt(copy.Dc(), 0, 0, width, height, m_dc, left, top, SRCCOPY)) {
      return;
    }
  }
  ::GdiFlush();
  // GDI leaves no meaningful alpha in the copied pixels, so the format ignores it; the rows are
  // width * 4 bytes apart, 400 for a width of 100.
  const D2D1_BITMAP_PROPERTIES properties{D2D1_PIXEL_FORMAT{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE}, 96.0f,
                                          96.0f};
  ComPtr<ID2D1Bitmap> seed;
  if (FAILED(m_target->CreateBitmap(D2D1_SIZE_U{static_cast<UINT32>(width), static_cast<UINT32>(height)}, copy.Pixels(),
                                    static_cast<UINT32>(width) * 4, &properties, &seed))) {
    return;
  }
  D2D1_MATRIX_3X2_F current{};
  m_target->GetTransform(&current);
  // The seed is placed in target pixels, so the mapping is set aside while it is drawn. Nothing is
  // gathered between here and the direct SetTransform that puts it back, so that one needs no
  // flush.
  SetTransform(Identity());
  // The target's (0, 0) is the top left of the bound area, not of the device context: with
  // m_deviceRect.left at 100, a seed that starts at device x 120 goes to x 20.
  const D2D1_RECT_F destination{static_cast<float>(left - m_deviceRect.left), static_cast<float>(top - m_deviceRect.top),
                                static_cast<float>(right - m_deviceRect.left),
                                static_cast<float>(bottom - m_deviceRect.top)};
  m_target->DrawBitmap(seed.Get(), &destination, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
  m_target->SetTransform(&current);
}

// Must run before the batch has drawn anything, since the borrowed surface is cleared first. The
// borrowed device context has to be released before Direct2D draws again, and a failed release or
// blit returns false, so that the caller seeds through a bitmap.
bool D2DRenderer::SeedThroughGdi(int left, int top, int width, int height) {
  // Where the target lends a device context onto its own surface, the copy
  // is one blit, instead of a bitmap made and drawn over the whole area.
  ComPtr<ID2D1GdiInteropRenderTarget> interop;
  HDC surface = nullptr;
  if (FAILED(m_target.As(&interop)) || FAILED(interop->GetDC(D2D1_DC_INITIALIZE_MODE_CLEAR, &surface)) ||
      surface == nullptr) {
    return false;
  }
  BOOL copied = FALSE;
  {
    ScopedSaveDc save(m_dc);
    UseDevicePixels(m_dc);
    copied = ::BitBlt(surface, left - m_deviceRect.left, top - m_deviceRect.top, width, height, m_dc, left, top,
                      SRCCOPY);
  }
  ::GdiFlush();
  return SUCCEEDED(interop->ReleaseDC(nullptr)) && copied;
}

D2DRenderer::~D2DRenderer() {
  // Seeding happens even when nothing was drawn, because EndDraw would otherwise write an unseeded
  // surface over the device context. The catch is needed because an exception that leaves a
  // destructor ends the program.
  try {
    SeedBeforeDrawing();
    FlushPending();
  } catch (...) {
    // What could not be drawn is lost; the batch still ends.
  }
  bool keep = m_target != nullptr;
  if (m_target && m_inBatch) {
    // A lost device (or any failure) leaves the target to go: the next
    // paint makes a new one.
    keep = SUCCEEDED(m_target->EndDraw());
    m_inBatch = false;
  }
  // Brushes and bitmaps belong to the target that made them, so they are let go before another
  // renderer can take it from the slot.
  m_keyedImages.clear();
  m_bitmaps.clear();
  m_textFormats.clear();
  m_brushes.clear();
  if (keep) {
    KeepTarget(std::move(m_target));
  }
  m_target.Reset();
}

// Gathered lines and glyphs hold coordinates meant for the transform in force when they were
// added, so they are drawn before it changes. Other methods should change the transform through
// here unless nothing can be pending.
void D2DRenderer::SetTransform(const D2D1_MATRIX_3X2_F& matrix) {
  if (m_target) {
    FlushPending();
    m_target->SetTransform(&matrix);
  }
}

// Turns the mapping into scale and offset, so that a point p lands at (p - window origin) * scale
// + viewport origin + m_origin. With window origin 100, scale 0.5, viewport origin 20 and m_origin
// 5, dx is 20 - 50 + 5 = -25, and x 100 lands at 50 - 25 = 25.
void D2DRenderer::ApplyMappingTransform() {
  const D2DMappingMath math = D2DMappingMath::From(m_mapping);
  if (!math.applies) {
    SetTransform(Identity());
    return;
  }
  const float dx = static_cast<float>(m_mapping.viewportOrgX) - static_cast<float>(m_mapping.windowOrgX) * math.sx +
                   static_cast<float>(m_origin.x);
  const float dy = static_cast<float>(m_mapping.viewportOrgY) - static_cast<float>(m_mapping.windowOrgY) * math.sy +
                   static_cast<float>(m_origin.y);
  SetTransform(D2D1_MATRIX_3X2_F{math.sx, 0.0f, 0.0f, math.sy, dx, dy});
}

ID2D1SolidColorBrush* D2DRenderer::Brush(const Colour& colour) { return BrushOfUsedColour(UsedColour(colour)); }

// Takes a colour that has already been through UsedColour, so that it is not converted twice. The
// cache keeps the reference and the caller must not release the pointer. A failed creation is not
// cached, so the next call tries again.
ID2D1SolidColorBrush* D2DRenderer::BrushOfUsedColour(const Colour& used) {
  if (!m_target) {
    return nullptr;
  }
  const auto it = m_brushes.find(used.GetArgb());
  if (it != m_brushes.end()) {
    return it->second.Get();
  }
  const D2D1_COLOR_F value{used.GetRed() / 255.0f, used.GetGreen() / 255.0f, used.GetBlue() / 255.0f,
                           used.GetAlpha() / 255.0f};
  ComPtr<ID2D1SolidColorBrush> brush;
  if (FAILED(m_target->CreateSolidColorBrush(&value, nullptr, &brush)) || !brush) {
    return nullptr;
  }
  ID2D1SolidColorBrush* raw = brush.Get();
  m_brushes.emplace(used.GetArgb(), std::move(brush));
  return raw;
}

// Decides whether ink of this colour may be gathered. True means the pending colour is now this
// one and the caller should add its line or glyph; false means everything gathered has been drawn
// and the caller draws at once, on top of it.
bool D2DRenderer::GatherIn(const Colour& used) {
  if (m_pendingColour && *m_pendingColour != used.GetArgb()) {
    FlushPending();
  }
  if (used.GetAlpha() != 255) {
    // Translucent ink darkens where it overlaps itself, so it is drawn call
    // by call, as asked.
    FlushPending();
    return false;
  }
  m_pendingColour = used.GetArgb();
  return true;
}

// Lines are grouped by exact width, since one DrawGeometry call strokes with one width. Each line
// adds two entries to ends, its start and then its end, and FlushPending relies on that pairing.
void D2DRenderer::AddPendingLine(D2D1_POINT_2F from, D2D1_POINT_2F to, float width) {
  auto group = std::find_if(m_pendingLines.begin(), m_pendingLines.end(),
                            [width](const PendingLines& lines) { return lines.width == width; });
  if (group == m_pendingLines.end()) {
    group = m_pendingLines.insert(m_pendingLines.end(), PendingLines{width, {}});
  }
  group->ends.push_back(from);
  group->ends.push_back(to);
  ++m_pendingCount;
}

// Glyphs are grouped by face and size, as a glyph run has one of each. The group holds its own
// reference to the face, so the face outlives the caller's until the run is drawn.
void D2DRenderer::AddPendingGlyph(IDWriteFontFace* face, float emSize, UINT16 index, float x, float y) {
  auto group = std::find_if(m_pendingGlyphs.begin(), m_pendingGlyphs.end(), [face, emSize](const PendingGlyphs& run) {
    return run.face.Get() == face && run.emSize == emSize;
  });
  if (group == m_pendingGlyphs.end()) {
    group = m_pendingGlyphs.insert(m_pendingGlyphs.end(), PendingGlyphs{ComPtr<IDWriteFontFace>(face), emSize, {}, {}});
  }
  group->indices.push_back(index);
  // The run starts at (0, 0); each glyph is placed by its offset, which
  // counts upwards from the baseline.
  group->offsets.push_back(DWRITE_GLYPH_OFFSET{x, -y});
  ++m_pendingCount;
}

// Draws what is gathered and leaves nothing pending. Lines go before glyphs whatever order they
// came in, which does not show because all of it is one opaque colour. Without a brush the
// gathered ink is dropped, as the groups are emptied either way.
void D2DRenderer::FlushPending() {
  if (m_pendingCount == 0) {
    m_pendingColour.reset();
    return;
  }
  const Colour colour(m_pendingColour.value_or(0xFF000000u));
  m_pendingColour.reset();
  // Colour and count are reset before any drawing call, so the gathering already counts as empty
  // while it is drawn.
  m_pendingCount = 0;
  ID2D1SolidColorBrush* brush = m_target ? BrushOfUsedColour(colour) : nullptr;
  const ComPtr<ID2D1Factory> factory = GetD2DFactory();
  for (PendingLines& lines : m_pendingLines) {
    ComPtr<ID2D1PathGeometry> path;
    ComPtr<ID2D1GeometrySink> sink;
    if (brush != nullptr && !lines.ends.empty() && factory && SUCCEEDED(factory->CreatePathGeometry(&path)) &&
        SUCCEEDED(path->Open(&sink))) {
      // Each pair becomes an open figure of its own, so separate lines are not joined: four
      // entries give two figures, from i = 0 and i = 2, stroked in one call.
      for (std::size_t i = 0; i + 1 < lines.ends.size(); i += 2) {
        sink->BeginFigure(lines.ends[i], D2D1_FIGURE_BEGIN_HOLLOW);
        sink->AddLine(lines.ends[i + 1]);
        sink->EndFigure(D2D1_FIGURE_END_OPEN);
      }
      if (SUCCEEDED(sink->Close())) {
        m_target->DrawGeometry(path.Get(), brush, lines.width, nullptr);
      }
    }
    lines.ends.clear();
  }
  for (PendingGlyphs& run : m_pendingGlyphs) {
    const auto count = static_cast<UINT32>(run.indices.size());
    if (brush != nullptr && count > 0) {
      // With advances of zero the pen stays at the run's origin and each glyph's offset alone
      // places it. The array only grows and is shared by the runs.
      if (m_zeroAdvances.size() < count) {
        m_zeroAdvances.resize(count, 0.0f);
      }
      const DWRITE_GLYPH_RUN glyphs{run.face.Get(),      run.emSize,          count, run.indices.data(),
                                    m_zeroAdvances.data(), run.offsets.data(), FALSE, 0};
      m_target->DrawGlyphRun(D2D1_POINT_2F{0.0f, 0.0f}, &glyphs, brush, DWRITE_MEASURING_MODE_NATURAL);
    }
    run.indices.clear();
    run.offsets.clear();
  }
  // A paint rarely uses more than a few faces, sizes and widths; the groups
  // (and their storage) are kept for the next gathering unless there are many.
  if (m_pendingGlyphs.size() > 16) {
    m_pendingGlyphs.clear();
  }
  if (m_pendingLines.size() > 16) {
    m_pendingLines.clear();
  }
}

// Tells whether a point, with a margin around it, can touch the target. The margin is scaled by
// the larger of the two axis scales, so the test errs towards yes: at scale 2 a margin of 10
// reaches 20 pixels, and a point at device x -15 is near while one at -25 is not. Needs a target.
bool D2DRenderer::IsNearTarget(float x, float y, float margin) const {
  D2D1_MATRIX_3X2_F m{};
  m_target->GetTransform(&m);
  const float deviceX = x * m._11 + y * m._21 + m._31;
  const float deviceY = x * m._12 + y * m._22 + m._32;
  const float scale = std::max(std::fabs(m._11) + std::fabs(m._21), std::fabs(m._12) + std::fabs(m._22));
  const float reach = margin * scale;
  const float width = static_cast<float>(m_deviceRect.right - m_deviceRect.left);
  const float height = static_cast<float>(m_deviceRect.bottom - m_deviceRect.top);
  return deviceX >= -reach && deviceX <= width + reach && deviceY >= -reach && deviceY <= height + reach;
}

// Shared by the line, polyline and polygon methods, which check the target first. deviceWidth, in
// device pixels, decides how the ends snap; width is what Direct2D strokes with, under the
// transform. Seeding comes before gathering, so pending ink implies a seed that is already done.
void D2DRenderer::StrokeLine(const Point& from, const Point& to, const Colour& colour, int deviceWidth, float width) {
  SeedBeforeDrawing();
  D2D1_POINT_2F a{static_cast<float>(from.x), static_cast<float>(from.y)};
  D2D1_POINT_2F b{static_cast<float>(to.x), static_cast<float>(to.y)};
  if (m_renderMode != 2) {
    const D2DMappingMath math = D2DMappingMath::From(m_mapping);
    a = ToD2D(math.SnapStrokePoint(from, deviceWidth));
    b = ToD2D(math.SnapStrokePoint(to, deviceWidth));
  }
  const Colour used = UsedColour(colour);
  if (GatherIn(used)) {
    AddPendingLine(a, b, width);
    // Lines and glyphs count together towards this limit, which keeps a long run of one colour
    // from gathering without end.
    if (m_pendingCount >= kMaxPending) {
      FlushPending();
    }
    return;
  }
  if (ID2D1SolidColorBrush* brush = BrushOfUsedColour(used)) {
    m_target->DrawLine(a, b, brush, width, nullptr);
  }
}

void D2DRenderer::Line(const Point& from, const Point& to, const graphics::Pen& pen) {
  if (!m_target) {
    return;
  }
  // Direct2D draws only between BeginDraw and EndDraw. The new batch is seeded at once, before the
  // line is gathered, since its EndDraw writes the whole surface back.
  if (!m_inBatch) {
    QV_LOG_WARN("D2DRenderer::Line outside BeginDraw/EndDraw - re-arming the batch");
    m_target->BeginDraw();
    m_inBatch = true;
    ApplyMappingTransform();
    SeedFromDeviceContext();
  }
  const D2DMappingMath math = D2DMappingMath::From(m_mapping);
  StrokeLine(from, to, pen.colour, math.DeviceStrokeWidth(pen.width), math.D2DStrokeWidth(pen.width));
}

// Draws n points as n - 1 separate lines, each snapped by itself; fewer than two points draw
// nothing.
void D2DRenderer::Polyline(const std::vector<Point>& points, const graphics::Pen& pen) {
  if (!m_target || points.size() < 2) {
    return;
  }
  const D2DMappingMath math = D2DMappingMath::From(m_mapping);
  const int deviceWidth = math.DeviceStrokeWidth(pen.width);
  const float width = math.D2DStrokeWidth(pen.width);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    StrokeLine(points[i], points[i + 1], pen.colour, deviceWidth, width);
  }
}

void D2DRenderer::Polygon(const std::vector<Point>& points, const graphics::Pen& pen) {
  if (!m_target || points.size() < 2) {
    return;
  }
  if (pen.fill) {
    // The fill is drawn immediately, so ink gathered earlier goes first and stays beneath it. The
    // outline comes afterwards and lies on top of the fill; it is still drawn when the fill's
    // geometry cannot be made.
    SeedBeforeDrawing();
    FlushPending();
    const ComPtr<ID2D1Factory> factory = GetD2DFactory();
    ComPtr<ID2D1PathGeometry> geometry;
    ComPtr<ID2D1GeometrySink> sink;
    ID2D1SolidColorBrush* fillBrush = Brush(pen.fillColour);
    if (factory && fillBrush != nullptr && SUCCEEDED(factory->CreatePathGeometry(&geometry)) &&
        SUCCEEDED(geometry->Open(&sink))) {
      sink->BeginFigure(D2D1_POINT_2F{static_cast<float>(points[0].x), static_cast<float>(points[0].y)},
                        D2D1_FIGURE_BEGIN_FILLED);
      for (std::size_t i = 1; i < points.size(); ++i) {
        sink->AddLine(D2D1_POINT_2F{static_cast<float>(points[i].x), static_cast<float>(points[i].y)});
      }
      sink->EndFigure(D2D1_FIGURE_END_CLOSED);
      // The sink reports errors from the calls above only when it closes, so the fill depends on
      // this result.
      if (SUCCEEDED(sink->Close())) {
        m_target->FillGeometry(geometry.Get(), fillBrush, nullptr);
      }
    }
  }
  const D2DMappingMath math = D2DMappingMath::From(m_mapping);
  const int deviceWidth = math.DeviceStrokeWidth(pen.width);
  const float width = math.D2DStrokeWidth(pen.width);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    StrokeLine(points[i], points[i + 1], pen.colour, deviceWidth, width);
  }
  // The closing edge, from the last point back to the first, which the loop leaves out.
  StrokeLine(points.back(), points.front(), pen.colour, deviceWidth, width);
}

void D2DRenderer::FillRect(const Rect& rect, const Colour& colour) {
  if (!m_target) {
    return;
  }
  // Earlier strokes are drawn before the fill, or they would come out on top of it at the next
  // flush.
  FlushPending();
  ID2D1SolidColorBrush* brush = Brush(colour);
  if (brush == nullptr) {
    return;
  }
  const D2DMappingMath math = D2DMappingMath::From(m_mapping);
  const D2D1_RECT_F drawn = m_renderMode == 2 ? Unsnapped(rect) : ToD2D(math.SnapFillRect(rect));
  if (m_seedPending) {
    // An opaque fill over all that can be drawn on hides whatever a seed
    // would have copied in.
    D2D1_MATRIX_3X2_F m{};
    m_target->GetTransform(&m);
    RECT area{};
    const float offsetX = static_cast<float>(m_deviceRect.left);
    const float offsetY = static_cast<float>(m_deviceRect.top);
    // The edges in target pixels, worked out from scale and offset alone, which is why covers also
    // asks for a transform without rotation or shear. A negative scale swaps the edges, hence the
    // min and max. For a seed area from 120 to 300 and a bound area that starts at 100, the fill
    // must reach from 20 or less to 200 or more.
    const float x0 = drawn.left * m._11 + m._31;
    const float x1 = drawn.right * m._11 + m._31;
    const float y0 = drawn.top * m._22 + m._32;
    const float y1 = drawn.bottom * m._22 + m._32;
    const bool covers = m._12 == 0.0f && m._21 == 0.0f && UsedColour(colour).GetAlpha() == 255 && SeedArea(area) &&
                        std::min(x0, x1) <= static_cast<float>(area.left) - offsetX &&
                        std::max(x0, x1) >= static_cast<float>(area.right) - offsetX &&
                        std::min(y0, y1) <= static_cast<float>(area.top) - offsetY &&
                        std::max(y0, y1) >= static_cast<float>(area.bottom) - offsetY;
    if (covers) {
      m_seedPending = false;
    } else {
      SeedBeforeDrawing();
    }
  }
  m_target->FillRectangle(drawn, brush);
}

void D2DRenderer::Rectangle(const Rect& rect, const graphics::Pen& pen) {
  if (!m_target) {
    return;
  }
  SeedBeforeDrawing();
  FlushPending();
  const D2DMappingMath math = D2DMappingMath::From(m_mapping);
  // Fill first, then outline, so the border stays visible; the two snap differently because a
  // stroke is centred on its edge.
  if (pen.fill) {
    if (ID2D1SolidColorBrush* fill = Brush(pen.fillColour)) {
      m_target->FillRectangle(m_renderMode == 2 ? Unsnapped(rect) : ToD2D(math.SnapFillRect(rect)), fill);
    }
  }
  ID2D1SolidColorBrush* brush = Brush(pen.colour);
  if (brush == nullptr) {
    return;
  }
  const int deviceWidth = math.DeviceStrokeWidth(pen.width);
  m_target->DrawRectangle(m_renderMode == 2 ? Unsnapped(rect) : ToD2D(math.SnapStrokeRect(rect, deviceWidth)), brush,
                          math.D2DStrokeWidth(pen.width), nullptr);
}

void D2DRenderer::RoundRect(const Rect& rect, int cornerRadius, const graphics::Pen& pen) {
  if (!m_target) {
    return;
  }
  SeedBeforeDrawing();
  FlushPending();
  ID2D1SolidColorBrush* brush = Brush(pen.colour);
  if (brush == nullptr) {
    return;
  }
  const D2DMappingMath math = D2DMappingMath::From(m_mapping);
  const int deviceWidth = math.DeviceStrokeWidth(pen.width);
  // A negative radius from a caller would ask Direct2D for an undefined
  // shape; it draws square corners instead.
  const float radius = static_cast<float>(std::max(cornerRadius, 0));
  const D2D1_ROUNDED_RECT rounded{
      m_renderMode == 2 ? Unsnapped(rect) : ToD2D(math.SnapStrokeRect(rect, deviceWidth)), radius, radius};
  m_target->DrawRoundedRectangle(&rounded, brush, math.D2DStrokeWidth(pen.width), nullptr);
}

graphics::IRenderer::Point D2DRenderer::LogicalToDevice(const Point& point) {
  return D2DLogicalToDevice(m_mapping, point);
}

// The two corners are converted one by one and not put in order, so a mapping that mirrors an axis
// gives a right edge smaller than the left.
graphics::IRenderer::Rect D2DRenderer::LogicalToDeviceRect(const Rect& rect) {
  const Point topLeft = LogicalToDevice({rect.left, rect.top});
  const Point bottomRight = LogicalToDevice({rect.right, rect.bottom});
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

graphics::IRenderer::Point D2DRenderer::DeviceToLogical(const Point& point) {
  return D2DDeviceToLogical(m_mapping, point);
}

graphics::IRenderer::Rect D2DRenderer::DeviceToLogicalRect(const Rect& rect) {
  const Point topLeft = DeviceToLogical({rect.left, rect.top});
  const Point bottomRight = DeviceToLogical({rect.right, rect.bottom});
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

int D2DRenderer::DeviceToLogicalLength(int deviceLength) { return D2DDeviceToLogicalLength(m_mapping, deviceLength); }

// An empty rectangle tells the caller that there is no target to draw on.
graphics::IRenderer::Rect D2DRenderer::GetDeviceRect() { return m_target ? m_deviceRect : Rect{0, 0, 0, 0}; }

std::unique_ptr<graphics::IBitmapBuffer> D2DRenderer::CreateBitmapBuffer(const Size& size) {
  return std::make_unique<D2DBitmapBuffer>(m_dc, size);
}

void D2DRenderer::RunBetweenBatches(const std::function<void()>& copy) {
  // GDI copies run outside a Direct2D batch, so what the batch drew so far
  // is on the device context before the copy reads or writes it.
  SeedBeforeDrawing();
  FlushPending();
  if (m_target && m_inBatch) {
    m_target->EndDraw();
    m_inBatch = false;
  }
  copy();
  // The new batch starts from a surface that does not yet show what the copy wrote, and its
  // EndDraw would cover that up, so the device context is read in again straight away.
  if (m_target) {
    m_target->BeginDraw();
    m_inBatch = true;
    ApplyMappingTransform();
    SeedFromDeviceContext();
  }
}

void D2DRenderer::CopyScreenTo(graphics::IBitmapBuffer& buffer, const Rect& area) {
  // A buffer of another renderer's kind, or one without a device context, is ignored without an
  // error. The buffer's own size sets how much is copied; of the area only the left and top are
  // read.
  auto* own = dynamic_cast<D2DBitmapBuffer*>(&buffer);
  if (own == nullptr || own->Dc() == nullptr) {
    return;
  }
  RunBetweenBatches([&] {
    const Size size = own->GetSize();
    ::BitBlt(own->Dc(), 0, 0, size.width, size.height, m_dc, area.left, area.top, SRCCOPY);
  });
}

// Puts the buffer's pixels on the device context itself, not on the target; the seed that follows
// brings them into the next batch. The point is passed to BitBlt as it is, without the renderer's
// mapping or origin.
void D2DRenderer::CopyFrom(graphics::IBitmapBuffer& buffer, const Point& devicePoint) {
  auto* own = dynamic_cast<D2DBitmapBuffer*>(&buffer);
  if (own == nullptr || own->Dc() == nullptr) {
    return;
  }
  RunBetweenBatches([&] {
    const Size size = own->GetSize();
    ::BitBlt(m_dc, devicePoint.x, devicePoint.y, size.width, size.height, own->Dc(), 0, 0, SRCCOPY);
  });
}

void D2DRenderer::SaveState() {
  if (!m_target) {
    return;
  }
  // Kept here rather than in a drawing state block: saving must not draw
  // what is gathered, or every display object (each drawn between a save
  // and a restore) would end the gathering.
  SavedState saved;
  m_target->GetTransform(&saved.transform);
  saved.antialias = m_target->GetAntialiasMode();
  saved.textAntialias = m_target->GetTextAntialiasMode();
  m_savedStates.push_back(saved);
}

// Takes back the latest saved state; a call without a matching save does nothing.
void D2DRenderer::RestoreState() {
  if (!m_target || m_savedStates.empty()) {
    return;
  }
  const SavedState saved = m_savedStates.back();
  m_savedStates.pop_back();
  D2D1_MATRIX_3X2_F transform{};
  m_target->GetTransform(&transform);
  // What is gathered was placed under the current state: it is drawn before
  // the state changes, and only then.
  if (std::memcmp(&transform, &saved.transform, sizeof(transform)) != 0) {
    SetTransform(saved.transform);
  }
  if (m_target->GetAntialiasMode() != saved.antialias) {
    FlushPending();
    m_target->SetAntialiasMode(saved.antialias);
  }
  if (m_target->GetTextAntialiasMode() != saved.textAntialias) {
    FlushPending();
    m_target->SetTextAntialiasMode(saved.textAntialias);
  }
}

// The mapping is stored even without a target, so the coordinate conversions still follow it.
// Applying it flushes first, as gathered strokes were snapped under the old mapping.
void D2DRenderer::SetWorldMapping(const WorldMapping& mapping) {
  m_mapping = mapping;
  ApplyMappingTransform();
}

void D2DRenderer::SetOrigin(const Point& deviceOffset) {
  // Setting the same origin again must not flush, or the gathering would end for nothing.
  if (deviceOffset == m_origin) {
    return;
  }
  m_origin = deviceOffset;
  ApplyMappingTransform();
}

}  // namespace qv::win
