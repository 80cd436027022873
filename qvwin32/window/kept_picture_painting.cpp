#include "qvwin32/window/win32window.h"

// The window peer's kept picture: painting a paint's update area from it
// (its stale tiles painted first) and marking the tiles that go stale.

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "common/log.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvwin32/window/window_rects.h"
#include "qvwin32/window/window_renderer.h"

namespace qv::win {

bool Win32Window::PaintFromPicture(HDC dc, const Rect& update) {
  const std::optional<KeptPictureLayout> layout = m_owner->GetKeptPicture();
  if (!layout) {
    // Nothing to keep now (no client area): what changes meanwhile would
    // not be marked where it lies.
    m_picture.Discard();
    return false;
  }
  if (!m_picture.Prepare(layout->size, layout->key)) {
    return false;
  }
  const geom::Point<int> origin = layout->clientOrigin;
  const int width = update.right - update.left;
  const int height = update.bottom - update.top;
  const Rect wanted{update.left + origin.x, update.top + origin.y, update.right + origin.x, update.bottom + origin.y};
  const Freshness freshness = FreshenPicture(wanted, false);
  if (m_dead) {
    return true;
  }
  if (freshness == Freshness::NoRenderer) {
    // Nothing can paint a picture yet (the screen renderer still warming
    // up): the window paints directly meanwhile.
    m_picture.Discard();
    return false;
  }
  if (wanted.left < 0 || wanted.top < 0 || wanted.right > layout->size.width || wanted.bottom > layout->size.height) {
    // What lies beyond the picture shows the window's background.
    const RECT all{update.left, update.top, update.right, update.bottom};
    HBRUSH brush = ::CreateSolidBrush(static_cast<COLORREF>(m_params.backgroundColour));
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
  }
  ::BitBlt(dc, update.left, update.top, width, height, m_picture.Dc(), wanted.left, wanted.top, SRCCOPY);
  if (std::unique_ptr<graphics::IRenderer> over = MakeWindowRenderer(dc, WindowSurface::Immediate)) {
    m_owner->PaintOver(*over, update);
    if (m_dead) {
      return true;
    }
    DrawOverlays(*over);
  }
  if (m_picture.Tiles().AnyStale()) {
    ::SetTimer(m_window, kKeptPictureTimer, USER_TIMER_MINIMUM, nullptr);
  }
  return true;
}

Win32Window::Freshness Win32Window::FreshenPicture(const Rect& area, bool idle) {
  // Only the wanted part of the stale tiles is painted now, so that a paint
  // costs no more than its area; the tiles it covers only in part stay
  // stale for the idle painting.
  const Rect tiles = m_picture.Tiles().StaleWithin(area);
  const Rect stale{std::max(tiles.left, area.left), std::max(tiles.top, area.top), std::min(tiles.right, area.right),
                   std::min(tiles.bottom, area.bottom)};
  if (stale.left >= stale.right || stale.top >= stale.bottom) {
    return Freshness::Fresh;
  }
  const auto started = std::chrono::steady_clock::now();
  const RECT bound{stale.left, stale.top, stale.right, stale.bottom};
  std::unique_ptr<graphics::IRenderer> renderer = MakeWindowRenderer(m_picture.Dc(), WindowSurface::Picture, &bound);
  if (renderer == nullptr) {
    return Freshness::NoRenderer;
  }
  // Fresh before the painting, so that what the painting itself invalidates
  // stays stale.
  m_picture.Tiles().MarkFresh(stale);
  bool painted = false;
  try {
    painted = m_owner->PaintPicture(*renderer, stale);
  } catch (...) {
    // What a failed painting left is not the picture.
    if (!m_dead) {
      m_picture.Tiles().MarkStale(stale);
    }
    throw;
  }
  if (m_dead) {
    return Freshness::Refused;
  }
  renderer.reset();
  ::GdiFlush();
  if (!painted) {
    m_picture.Tiles().MarkStale(stale);
    return Freshness::Refused;
  }
  QV_LOG_DEBUG("{} kept picture: painted {}x{} of it in {:.2f} ms {}", m_params.name, stale.right - stale.left,
               stale.bottom - stale.top,
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count(),
               idle ? "while idle" : "for the paint");
  return Freshness::Fresh;
}

void Win32Window::MarkPictureStale(const Rect& clientRect) {
  if (!m_picture.IsKept()) {
    return;
  }
  if (window_detail::IsEmpty(clientRect)) {
    m_picture.Tiles().MarkAllStale();
    return;
  }
  // The client area lies in the picture where the window says now: the
  // scroll position may have changed since the last paint. Where it cannot
  // say, or the picture no longer fits, all of it is stale.
  const std::optional<KeptPictureLayout> layout = m_owner != nullptr ? m_owner->GetKeptPicture() : std::nullopt;
  if (!layout || layout->key != m_picture.Key() || layout->size != m_picture.Size()) {
    m_picture.Tiles().MarkAllStale();
    return;
  }
  const geom::Point<int> origin = layout->clientOrigin;
  const Rect ordered = window_detail::Ordered(clientRect);
  m_picture.Tiles().MarkStale(
      {ordered.left + origin.x, ordered.top + origin.y, ordered.right + origin.x, ordered.bottom + origin.y});
}

}  // namespace qv::win
