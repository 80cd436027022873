// The page window's scrolling and zooming: the scroll ranges follow the
// zoomed page (device pixels into it, unit 1), the zoom keeps a chosen page
// point in place, and the fit modes keep the page without scroll bars while
// the window is resized.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/window/iscroller.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/page/pagewindow.h"

namespace qv {

namespace page_zoom_detail {

// These two words are both the form RememberZoom writes and the form ParseStartZoom compares,
// letter for letter. Changing one means a setting saved earlier falls through to the number check
// and is dropped.
constexpr const char* kPageWidthText = "PageWidth";
constexpr const char* kFullPageText = "FullPage";
// The zoom at which the page shows at its real size on a 96 dpi screen.
constexpr double kActualSizeZoom = 96.0 / 1270.0;

}  // namespace page_zoom_detail

// Turns the saved setting into a start zoom. Text that is empty, unreadable or out of range gives
// the default StartZoom, which stands for page width, so the caller needs no error path.
StartZoom ParseStartZoom(const std::string& text, int minimumPercent, int maximumPercent) {
  using namespace page_zoom_detail;
  if (text == kFullPageText) return {StartZoom::Kind::FullPage, 0.0};
  if (text.empty() || text == kPageWidthText) return {};
  char* end = nullptr;
  const double factor = std::strtod(text.c_str(), &end);
  // The limits are percentages of the real size, while the setting holds pixels per page unit. A
  // factor of about 0.0756 is 100 percent and about 0.1512 is 200.
  const double percent = factor / kActualSizeZoom * 100.0;
  // The end pointer must reach the end of the text, which rejects input such as "0.5x". strtod
  // also accepts "inf" and "nan", hence the isfinite test. A percentage equal to either limit
  // passes.
  if (end != text.c_str() + text.size() || !std::isfinite(factor) || !(factor > 0.0) || percent < minimumPercent ||
      percent > maximumPercent) {
    QV_LOG_WARN("page window: the remembered zoom \"{}\" is not used; the page starts at its width", text);
    return {};
  }
  return {StartZoom::Kind::Factor, factor};
}

// Needs both the context and the peer. When reading the settings throws, the text stays empty and
// the page starts at its width.
void PageWindow::ApplyStartZoom() {
  if (m_context == nullptr || GetPeer() == nullptr) return;
  std::string text;
  try {
    text = m_context->GetConfig()->GetString(kPageZoomKey, "");
  } catch (const std::exception& error) {
    QV_LOG_ERROR("page window: no settings for the start zoom: {}", error.what());
  }
  const DisplayIni& limits = m_context->GetDisplayIni();
  const StartZoom start = ParseStartZoom(text, limits.minimumZoom, limits.maximumZoom);
  switch (start.kind) {
    case StartZoom::Kind::FullPage:
      ZoomFullPage();
      break;
    case StartZoom::Kind::PageWidth:
      ZoomPageWidth();
      break;
    case StartZoom::Kind::Factor:
      // The fit flags must be off before UpdateScrollRanges runs, since it sets the range of a
      // fitted axis to zero whatever the zoom is.
      m_fitFullPage = false;
      m_fitPageWidth = false;
      ApplyZoom(start.factor);
      UpdateScrollRanges();
      if (IScroller* scroller = Scroller()) scroller->ScrollTo(0, 0);
      RepaintAll();
      ViewMoved();
      RememberZoom();
      break;
  }
  // Set after the switch because RememberZoom, which ends the zoom calls above, clears this flag.
  // Set any earlier, it would be lost.
  m_startZoomPending = true;
}

// Saves the current mode and marks the start zoom as no longer pending, even when there is no
// context to save to. A failure to write is logged and the zoom on screen stays as it is.
void PageWindow::RememberZoom() {
  m_startZoomPending = false;
  if (m_context == nullptr) return;
  // A fitted page is saved as a word, not a number, so the next start fits it to the window size
  // of that time. For a plain factor, fmt writes the shortest digits that read back as the same
  // double.
  const std::string text = m_fitPageWidth  ? page_zoom_detail::kPageWidthText
                           : m_fitFullPage ? page_zoom_detail::kFullPageText
                                           : fmt::format("{}", m_zoomFactor);
  try {
    m_context->GetConfig()->SetString(kPageZoomKey, text);
  } catch (const std::exception& error) {
    QV_LOG_ERROR("page window: the zoom is not remembered: {}", error.what());
  }
}

// Sets the ranges to the whole zoomed page: 10000 page units at zoom 0.5 give a range of 5000
// pixels. It reads m_zoomFactor and both fit flags, so callers set those first.
void PageWindow::UpdateScrollRanges() {
  IScroller* scroller = Scroller();
  if (scroller == nullptr) return;
  const geom::Size<int> client = ClientSize();
  if (client.width == 0 || client.height == 0) {
    scroller->SetRange(0, 0);
    scroller->UpdatePageSize();
    return;
  }
  scroller->SetUnitSize(1, 1);
  int vertical = static_cast<int>(m_zoomFactor * kPageHeight);
  int horizontal = static_cast<int>(m_zoomFactor * kPageWidth);
  // A zero range keeps the scroll bar away. Page width leaves the vertical range in place, while
  // full page clears both.
  if (m_fitPageWidth) horizontal = 0;
  if (m_fitFullPage) {
    horizontal = 0;
    vertical = 0;
  }
  scroller->SetRange(horizontal, vertical);
  scroller->UpdatePageSize();
}

// Finds the scroll position that puts a page point at the given client pixel under the given zoom.
// It moves nothing; the callers pass the result to the scroller.
geom::Point<int> PageWindow::ComputeScrollForAnchor(const geom::Point<int>& pagePoint, double anchorX, double anchorY,
                                                    double zoom) const {
  const geom::Point<int> origin = GetPaperOrigin(zoom);
  const geom::Size<int> client = ClientSize();
  const auto axis = [zoom](int page, int originPos, double anchor, int clientExtent, int pageExtent) {
    // The result is held between 0 and the last position that still fills the client. With zoom
    // 0.5, origin 0, page point 2000 and anchor 300, the wanted position is 700; a page 4000 units
    // long in a client of 1500 pixels allows 500, so 500 is returned.
    const int most = std::max(0, static_cast<int>(zoom * pageExtent - clientExtent));
    const int wanted = std::max(0, static_cast<int>((page - originPos) * zoom - anchor));
    return std::min(most, wanted);
  };
  return {axis(pagePoint.x, origin.x, anchorX, client.width, kPageWidth),
          axis(pagePoint.y, origin.y, anchorY, client.height, kPageHeight)};
}

// Changes just the stored factor; scroll ranges, position and repainting are left to the caller.
// While m_inSetWorld is set or the peer is absent the request is dropped silently, so m_zoomFactor
// can differ from what was asked for.
void PageWindow::ApplyZoom(double zoom) {
  if (m_inSetWorld || GetPeer() == nullptr) return;
  m_zoomFactor = zoom;
}

// Zooms so that the page point under deviceAnchor stays under it, as far as the page edges allow.
// A zoom that is zero, negative or NaN is ignored, as is an empty client.
void PageWindow::ZoomAbout(const geom::Point<int>& deviceAnchor, double newZoom, const std::string& reason) {
  if (m_inSetWorld || !(newZoom > 0.0) || GetPeer() == nullptr) return;
  const geom::Size<int> client = ClientSize();
  if (client.width == 0 || client.height == 0) return;
  // A factor that is not yet positive is replaced by 1, which keeps the divisions below from
  // dividing by zero.
  const double old = m_zoomFactor > 0.0 ? m_zoomFactor : 1.0;
  const geom::Point<int> origin = GetPaperOrigin(m_zoomFactor);
  const geom::Point<int> scroll = ScrollPosition();
  // The page point has to be worked out from the old zoom and scroll position before either
  // changes. Scroll 100, anchor 200, old zoom 0.5 and origin 0 give page point 600; at new zoom 1
  // the scroll position becomes 600 - 200 = 400.
  const geom::Point<int> pagePoint{static_cast<int>(std::lround((scroll.x + deviceAnchor.x) / old + origin.x)),
                                   static_cast<int>(std::lround((scroll.y + deviceAnchor.y) / old + origin.y))};
  m_fitFullPage = false;
  m_fitPageWidth = false;
  ApplyZoom(newZoom);
  QV_LOG_DEBUG("{} deviceAnchor {} logicalAnchor {} newZoom {} oldZoom {}", reason, deviceAnchor, pagePoint, newZoom,
               old);
  UpdateScrollRanges();
  // Computed after UpdateScrollRanges, because new ranges can show or hide a scroll bar and so
  // change the client size that limits the position.
  const geom::Point<int> to = ComputeScrollForAnchor(pagePoint, deviceAnchor.x, deviceAnchor.y, newZoom);
  if (IScroller* scroller = Scroller()) {
    scroller->ScrollTo(to.x, to.y);
    scroller->UpdatePageSize();
  }
  RepaintAll();
  ViewMoved();
  RememberZoom();
}

// Works like ZoomAbout, but the caller names the page point and it is brought to the middle of the
// client instead of staying where it was. The fit modes end here too.
void PageWindow::ZoomToFactor(const geom::Point<int>& pageMidpoint, double newZoom, const std::string& reason) {
  const geom::Size<int> client = ClientSize();
  if (client.width == 0) return;
  const double old = m_zoomFactor;
  m_fitFullPage = false;
  m_fitPageWidth = false;
  ApplyZoom(newZoom);
  QV_LOG_DEBUG("{} midPoint {} newZoom {} m_zoomFactor {} oldZoomFactor {}", reason, pageMidpoint, newZoom,
               m_zoomFactor, old);
  UpdateScrollRanges();
  const geom::Point<int> to = ComputeScrollForAnchor(pageMidpoint, client.width * 0.5, client.height * 0.5, newZoom);
  if (IScroller* scroller = Scroller()) {
    scroller->ScrollTo(to.x, to.y);
    scroller->UpdatePageSize();
  }
  RepaintAll();
  ViewMoved();
  RememberZoom();
}

// Finds the page point now in the middle of the client and hands it to ZoomToFactor, so the view
// grows or shrinks around its centre. The point and the new zoom both start from EffectiveZoom,
// which keeps them consistent.
void PageWindow::ZoomByFactor(double factor) {
  const double zoom = EffectiveZoom();
  const geom::Size<int> client = ClientSize();
  const geom::Point<int> origin = GetPaperOrigin(zoom);
  const geom::Point<int> scroll = ScrollPosition();
  const geom::Point<int> middle{static_cast<int>(std::lround((scroll.x + client.width * 0.5) / zoom + origin.x)),
                                static_cast<int>(std::lround((scroll.y + client.height * 0.5) / zoom + origin.y))};
  ZoomToFactor(middle, factor * zoom, "ZoomByFactor");
}

void PageWindow::ZoomIn(const geom::Point<int>& pagePoint) {
  const WorldMapping mapping = GetPageMapping();
  const float scaleX = mapping.ScaleX();
  const float scaleY = mapping.ScaleY();
  // Maps the page point to the client pixel where it is drawn now: viewport origin plus (point -
  // window origin) times scale. With viewport origin 0, window origin 1000, scale 0.5 and point
  // 3000, that is pixel 1000.
  const geom::Point<int> device{
      static_cast<int>(std::lround(static_cast<float>(mapping.viewportOrgX) -
                                   static_cast<float>(mapping.windowOrgX) * scaleX +
                                   static_cast<float>(pagePoint.x) * scaleX)),
      static_cast<int>(std::lround(static_cast<float>(mapping.viewportOrgY) -
                                   static_cast<float>(mapping.windowOrgY) * scaleY +
                                   static_cast<float>(pagePoint.y) * scaleY))};
  // 1.25 is the inverse of the 0.8 in ZoomOut, so one step in and one step out return to the same
  // zoom. ZoomOut works around the client's middle, however, not around a chosen point.
  ZoomAbout(device, m_zoomFactor * 1.25, "ZoomIn");
}

void PageWindow::ZoomOut() { ZoomByFactor(0.8); }

// The corners may come in any order, as when a rectangle is dragged up or to the left; the abs,
// min and max calls even that out.
void PageWindow::ZoomByRect(const geom::Rect<int>& pageRect) {
  const geom::Size<int> client = ClientSize();
  if (client.width == 0) return;
  const int width = std::abs(pageRect.right - pageRect.left);
  const int height = std::abs(pageRect.bottom - pageRect.top);
  // A rectangle without area has no zoom that fits it.
  if (width == 0 || height == 0) return;
  const geom::Point<int> middle{(std::min(pageRect.left, pageRect.right) + std::max(pageRect.left, pageRect.right)) / 2,
                                (std::min(pageRect.top, pageRect.bottom) + std::max(pageRect.top, pageRect.bottom)) / 2};
  // The smaller ratio lets the whole rectangle fit. A client of 800 by 600 and a rectangle of 1600
  // by 2400 give 0.5 across and 0.25 down, so 0.25 is used.
  const double zoom = std::min(static_cast<double>(client.height) / height, static_cast<double>(client.width) / width);
  ZoomToFactor(middle, zoom, "ZoomByRect");
}

void PageWindow::FitZoomToClient() {
  // The ranges of a fitted zoom show or hide the vertical scroll bar, and
  // the bar takes its width from the client: a zoom fitted to the width the
  // window had before would leave the page wider than the window and its
  // scroll range longer, so what the window shows would depend on whether
  // the bar happened to be there before. The zoom is fitted again to the
  // client the ranges leave, until it no longer changes.
  constexpr int kMostFits = 3;
  // The limit ends the loop even if the scroll bar appears and disappears in turn and the zoom
  // does not settle.
  for (int fit = 0; fit < kMostFits; ++fit) {
    const geom::Size<int> client = ClientSize();
    if (client.width == 0 || (m_fitFullPage && client.height == 0)) return;
    const double across = static_cast<double>(client.width) / kPageWidth;
    const double zoom = m_fitFullPage ? std::min(static_cast<double>(client.height) / kPageHeight, across) : across;
    // The first pass runs even when the zoom is unchanged, since the fit flags may have just
    // changed and the ranges must follow. Later passes can compare doubles exactly: the same
    // client size yields the same quotient.
    if (fit > 0 && zoom == m_zoomFactor) return;
    ApplyZoom(zoom);
    UpdateScrollRanges();
  }
}

void PageWindow::ZoomFullPage() {
  const geom::Size<int> client = ClientSize();
  if (client.width == 0 || client.height == 0) return;
  // The two fit flags exclude each other and are set before FitZoomToClient, which reads
  // m_fitFullPage to choose its formula. An empty client has already returned, leaving the
  // previous mode untouched.
  m_fitFullPage = true;
  m_fitPageWidth = false;
  FitZoomToClient();
  if (IScroller* scroller = Scroller()) scroller->ScrollTo(0, 0);
  RepaintAll();
  ViewMoved();
  RememberZoom();
}

void PageWindow::ZoomPageWidth() {
  const geom::Size<int> client = ClientSize();
  // The height is not tested because it plays no part in this zoom.
  if (client.width == 0) return;
  m_fitPageWidth = true;
  m_fitFullPage = false;
  FitZoomToClient();
  if (IScroller* scroller = Scroller()) scroller->ScrollTo(0, 0);
  RepaintAll();
  ViewMoved();
  RememberZoom();
}

void PageWindow::ZoomActualSize() {
  geom::Size<int> dpi{0, 0};
  // The resolution can be read only from a renderer, so a draw is used to fetch it. That is
  // skipped while a song run is in flight, and 96 dpi then stands in, as it does for a resolution
  // that is not positive.
  if (IWindowPeer* peer = GetPeer(); peer != nullptr && !SongRunInFlight()) {
    peer->DrawNow([&dpi](graphics::IRenderer& renderer) { dpi = renderer.GetDpi(); });
  }
  if (dpi.width <= 0 || dpi.height <= 0) dpi = {96, 96};
  // Page units are 1/1270 inch: 12700 units are 10 inches, or 960 pixels at 96 dpi, giving a zoom
  // of about 0.0756. The width alone sets the zoom; the height goes to the log.
  const geom::Size<int> pixels{static_cast<int>(std::lround(dpi.width * static_cast<double>(kPageWidth) / 1270.0)),
                               static_cast<int>(std::lround(dpi.height * static_cast<double>(kPageHeight) / 1270.0))};
  QV_LOG_DEBUG("ZoomActualSize dpi {}x{} page {}x{} pixels", dpi.width, dpi.height, pixels.width, pixels.height);
  // The page at its real size: as many pixels per page unit as the screen
  // has per 1/1270 inch.
  m_fitFullPage = false;
  m_fitPageWidth = false;
  ApplyZoom(static_cast<double>(pixels.width) / kPageWidth);
  UpdateScrollRanges();
  if (IScroller* scroller = Scroller()) {
    scroller->SetXPos(0);
    scroller->SetYPos(0);
  }
  RepaintAll();
  ViewMoved();
  RememberZoom();
}

void PageWindow::MouseMagnify(const Point& point, MouseModifier /*modifier*/, double delta) {
  if (delta == 0.0 || !(m_zoomFactor > 0.0) || GetPeer() == nullptr) return;
  // delta is a relative change: 0.1 enlarges by a tenth and -0.25 shrinks to three quarters. A
  // delta of -1 or less gives a zoom that is not positive, which ZoomAbout ignores.
  ZoomAbout(point, (1.0 + delta) * m_zoomFactor, "Magnify");
}

void PageWindow::OnHScroll(ScrollCode code, unsigned thumbPosition) {
  // MouseHWheel has already moved the view and reported it, so one horizontal scroll event after
  // it is swallowed. Clearing the flag lets the next event through.
  if (m_hWheelPending) {
    m_hWheelPending = false;
    return;
  }
  // The start and finish notices enclose ViewMoved, so listeners can tell when the handling of a
  // scroll begins and ends. The scroller itself is not moved here.
  if (m_notifier != nullptr) m_notifier->Notify(PropertyId::PageWindowScroll, "start");
  QV_LOG_DEBUG("EvHScroll scrollCode {} thumbPos {} GetPeer()->GetScroller().GetXPos() {}", static_cast<int>(code),
               thumbPosition, ScrollPosition().x);
  if (IWindowPeer* peer = GetPeer()) {
    peer->DrawNow([this](graphics::IRenderer& renderer) { DebugScroller(renderer, Scroller(), "EvHScroll"); });
  }
  ViewMoved();
  if (m_notifier != nullptr) m_notifier->Notify(PropertyId::PageWindowScroll, "finish");
}

void PageWindow::OnVScroll(ScrollCode code, unsigned thumbPosition) {
  if (m_notifier != nullptr) m_notifier->Notify(PropertyId::PageWindowScroll, "start");
  QV_LOG_DEBUG("EvVScroll scrollCode {} thumbPos {} GetPeer()->GetScroller().GetYPos() {}", static_cast<int>(code),
               thumbPosition, ScrollPosition().y);
  if (IWindowPeer* peer = GetPeer()) {
    peer->DrawNow([this](graphics::IRenderer& renderer) { DebugScroller(renderer, Scroller(), "EvVScroll"); });
  }
  ViewMoved();
  if (m_notifier != nullptr) m_notifier->Notify(PropertyId::PageWindowScroll, "finish");
}

void PageWindow::MouseWheel(const Point& point, MouseModifier modifier, int amount) {
  QV_LOG_DEBUG("EvMouseWheel modKeys {} delta {} point {}", static_cast<int>(modifier), amount, point);
  // A bit test, so Shift turns the wheel sideways even when other modifier keys are held with it.
  if ((static_cast<int>(modifier) & static_cast<int>(MouseModifier::Shift)) != 0) {
    ScrollBy(amount, 0);
    return;
  }
  IScroller* scroller = Scroller();
  if (amount == 0 || scroller == nullptr) return;
  scroller->ScrollTo(scroller->GetXPos(), scroller->GetYPos() + amount);
  ViewMoved();
}

void PageWindow::MouseHWheel(const Point& point, MouseModifier modifier, int amount) {
  QV_LOG_DEBUG("EvMouseHWheel modKeys {} delta {} point {}", static_cast<int>(modifier), amount, point);
  // Set before scrolling so that the flag is already in place if the move itself raises OnHScroll.
  m_hWheelPending = true;
  ScrollBy(amount, 0);
}

// Moves by device pixels, as the scroll unit is 1. A move of zero on both axes returns early and
// does not report a moved view.
void PageWindow::ScrollBy(int dx, int dy) {
  IScroller* scroller = Scroller();
  if ((dx == 0 && dy == 0) || scroller == nullptr) return;
  scroller->ScrollTo(scroller->GetXPos() + dx, scroller->GetYPos() + dy);
  ViewMoved();
}

// The view moves as if the scroll bar had been clicked beside its thumb: the
// scroller first, then the window hears of it.
// A vertical request that cannot move the view (it is already at the
// bottom or the top of the page) reports false, so the frame window turns
// the page instead.
bool PageWindow::PageRequest(bool horizontal, ScrollCode code) {
  IScroller* scroller = Scroller();
  // Without a scroller the request counts as handled, so the frame window does not turn the page.
  if (scroller == nullptr) return true;
  if (horizontal) {
    scroller->OnHScroll(code);
    OnHScroll(code, 0);
    return true;
  }
  const int before = scroller->GetYPos();
  scroller->OnVScroll(code);
  OnVScroll(code, 0);
  // The position is compared around the scroller's own move: if it was 500 and is still 500, the
  // view was at its limit and the result is false.
  return scroller->GetYPos() != before;
}

bool PageWindow::PageDown() { return PageRequest(false, ScrollCode::PageDown); }
bool PageWindow::PageUp() { return PageRequest(false, ScrollCode::PageUp); }
// The horizontal requests reuse the PageDown and PageUp codes for right and left. They report true
// even at the page's edge, so sideways paging does not turn the page.
bool PageWindow::PageRight() { return PageRequest(true, ScrollCode::PageDown); }
bool PageWindow::PageLeft() { return PageRequest(true, ScrollCode::PageUp); }

void PageWindow::ScrollHome() {
  if (IScroller* scroller = Scroller()) scroller->SetYPos(0);
}

void PageWindow::ScrollToEnd() {
  // Asks for the full range, not the range less the client height as ComputeScrollForAnchor does;
  // stopping earlier is left to the scroller. The horizontal position stays as it is.
  if (IScroller* scroller = Scroller()) scroller->SetYPos(scroller->GetYRange());
}

void PageWindow::DebugScroller(graphics::IRenderer& renderer, IScroller* scroller, const std::string& label) {
  QV_LOG_DEBUG("=== {} ===", label);
  if (scroller == nullptr) {
    QV_LOG_DEBUG("Scroller is null");
    return;
  }
  const geom::Size<int> client = ClientSize();
  const int xUnit = scroller->GetXUnit();
  const int yUnit = scroller->GetYUnit();
  // A unit of zero would divide by zero, so the visible extent is then logged as 0. The centre is
  // the position plus half that extent: position 100 with 800 visible gives 500.
  const int w = xUnit != 0 ? client.width / xUnit : 0;
  const int h = yUnit != 0 ? client.height / yUnit : 0;
  QV_LOG_DEBUG("  Zoom {:.3f}, Range {},{}, Pos {},{}, Unit {},{}, Page {},{}, Line {},{}, Centre {},{}", m_zoomFactor,
               scroller->GetXRange(), scroller->GetYRange(), scroller->GetXPos(), scroller->GetYPos(), xUnit, yUnit,
               scroller->GetXPage(), scroller->GetYPage(), scroller->GetXLine(), scroller->GetYLine(),
               scroller->GetXPos() + w / 2, scroller->GetYPos() + h / 2);
  const WorldMapping mapping = renderer.GetWorldMapping();
  // The scroll info at the end covers the horizontal axis, even when the vertical handler asked
  // for the log, and its minimum is a fixed 0.
  QV_LOG_DEBUG(
      "  Window Ext {},{}, Org {},{}, View Ext {},{}, Org {},{} scroll info - nMin: {}, nMax: {}, nPage: {}, nPos: {}",
      mapping.windowExtX, mapping.windowExtY, mapping.windowOrgX, mapping.windowOrgY, mapping.viewportExtX,
      mapping.viewportExtY, mapping.viewportOrgX, mapping.viewportOrgY, 0, scroller->GetXRange(),
      scroller->GetXPage(), scroller->GetXPos());
}

}  // namespace qv
