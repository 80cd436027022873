/*
 * Keeps a window's scroll position in units rather than pixels and turns scroll bar events into
 * movement of its content. Unit sizes and the client area give the page sizes, and these with the
 * ranges limit the position. OnScroll works out a target from the event and hands it to ScrollTo,
 * the one place where the position changes. ScrollTo leaves the bars themselves alone, so
 * SyncScrollBars has to follow for the thumbs to show the new position. Attach comes first:
 * without a window, sizes and ranges are stored but nothing is measured or scrolled.
 */
#include "qvwin32/window/win32scroller.h"

#include <algorithm>
#include <cstdlib>

namespace qv::win {

// The last position still fills the page: range 100 and page 10 allow 0 to 90. Content shorter
// than the page, say range 5, gives -5 and so 0.
int Win32Scroller::ClampPosition(int position, int range, int page) {
  const int clamped = std::min(position, range - page);
  return clamped <= 0 ? 0 : clamped;
}

// One unit less than fits, so that a page step leaves some overlap: 200 pixels at 16 a unit give
// 201 / 16 - 1 = 11. Small windows still get 1, so paging moves. An extent of 0 keeps the old
// page.
int Win32Scroller::PageFor(int clientExtent, int unit, int oldPage) {
  if (clientExtent == 0 || unit <= 0) {
    return oldPage;
  }
  return std::max(1, (clientExtent + 1) / unit - 1);
}

void Win32Scroller::Attach(HWND window, bool hasHorizontalBar, bool hasVerticalBar) {
  m_window = window;
  m_hasHorizontalBar = hasHorizontalBar;
  m_hasVerticalBar = hasVerticalBar;
}

void Win32Scroller::SetUnitSize(int xPixels, int yPixels) {
  m_xUnit = xPixels;
  m_yUnit = yPixels;
  UpdatePageSize();
}

// Must run again whenever the client area changes size. The position is not clamped here; the next
// ScrollTo does that with the new page.
void Win32Scroller::UpdatePageSize() {
  if (m_window == nullptr) {
    return;
  }
  RECT client{};
  ::GetClientRect(m_window, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // A bar whose page changed is redrawn at once: its thumb's length shows
  // the page, and a bar left as it was drew a stale thumb until the next
  // scroll.
  const auto update = [this](int bar, int page) {
    SCROLLINFO current{};
    current.cbSize = sizeof(current);
    current.fMask = SIF_PAGE;
    // A page that cannot be read counts as changed, so the bar is redrawn.
    const bool changed = !::GetScrollInfo(m_window, bar, &current) || current.nPage != static_cast<UINT>(page);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_PAGE;
    info.nPage = static_cast<UINT>(page);
    ::SetScrollInfo(m_window, bar, &info, changed ? TRUE : FALSE);
  };
  // An axis without extent or unit size keeps both its page and its bar's setting.
  if (width != 0 && m_xUnit > 0) {
    m_xPage = PageFor(width, m_xUnit, m_xPage);
    update(SB_HORZ, m_xPage);
  }
  if (height != 0 && m_yUnit > 0) {
    m_yPage = PageFor(height, m_yUnit, m_yPage);
    update(SB_VERT, m_yPage);
  }
}

void Win32Scroller::SetRange(int xRange, int yRange) {
  m_xRange = xRange;
  m_yRange = yRange;
  if (m_window != nullptr) {
    const auto update = [this](int bar, int range) {
      // The bar's maximum is inclusive, so 100 units run from 0 to 99. With a page of 10 the
      // system then stops the thumb at 99 - 10 + 1 = 90, the same limit as ClampPosition. A range
      // of 1 or less gives 0 to 0.
      const int maximum = range >= 2 ? range - 1 : 0;
      SCROLLINFO current{};
      current.cbSize = sizeof(current);
      current.fMask = SIF_RANGE;
      ::GetScrollInfo(m_window, bar, &current);
      // The bar is set and redrawn just when its limits differ.
      if (current.nMax != maximum || current.nMin != 0) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE;
        info.nMin = 0;
        info.nMax = maximum;
        ::SetScrollInfo(m_window, bar, &info, TRUE);
      }
    };
    if (m_hasHorizontalBar) {
      update(SB_HORZ, xRange);
    }
    if (m_hasVerticalBar) {
      update(SB_VERT, yRange);
    }
  }
  // Brings the position within the new range: at 90, with the range cut to 50 and a page of 10,
  // the content moves to 40.
  ScrollTo(m_xPos, m_yPos);
}

void Win32Scroller::ScrollTo(int x, int y) {
  if (m_window == nullptr) {
    return;
  }
  const int newX = ClampPosition(x, m_xRange, m_xPage);
  const int newY = ClampPosition(y, m_yRange, m_yPage);
  if (newX == m_xPos && newY == m_yPos) {
    return;
  }
  // Old minus new, as content moves against the position: going from 10 to 13 gives -3, which at
  // 16 pixels a unit shifts the picture up by 48.
  const int dx = m_xPos - newX;
  const int dy = m_yPos - newY;
  // A move shorter than a page on both axes leaves pixels worth shifting, and just the uncovered
  // part is repainted. Otherwise the whole window is, unless m_alwaysBlit is set.
  if (m_alwaysBlit || (std::abs(dy) < m_yPage && std::abs(dx) < m_xPage)) {
    ::ScrollWindowEx(m_window, dx * m_xUnit, dy * m_yUnit, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  } else {
    ::InvalidateRect(m_window, nullptr, FALSE);
  }
  // Stored before UpdateWindow, which sends the paint message at once: the painting code must
  // already find the new position.
  m_xPos = newX;
  m_yPos = newY;
  ::UpdateWindow(m_window);
}

void Win32Scroller::OnHScroll(ScrollCode code) { OnScroll(SB_HORZ, code); }
void Win32Scroller::OnVScroll(ScrollCode code) { OnScroll(SB_VERT, code); }

void Win32Scroller::OnScroll(int bar, ScrollCode code) {
  const bool horizontal = bar == SB_HORZ;
  const int position = horizontal ? m_xPos : m_yPos;
  const int line = horizontal ? m_xLine : m_yLine;
  const int page = horizontal ? m_xPage : m_yPage;
  const int range = horizontal ? m_xRange : m_yRange;
  // Moves one axis and passes the other its present position. Targets may lie outside the range,
  // since ScrollTo clamps them: line up at 0 asks for a negative position and stays at 0.
  const auto scrollAxis = [&](int to) {
    if (horizontal) {
      ScrollTo(to, m_yPos);
    } else {
      ScrollTo(m_xPos, to);
    }
  };
  // Asks the bar for the full 32-bit thumb position, where the scroll message itself carries 16
  // bits. Without a window it is 0.
  const auto trackPosition = [&]() {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_TRACKPOS;
    if (m_window != nullptr) {
      ::GetScrollInfo(m_window, bar, &info);
    }
    return info.nTrackPos;
  };
  switch (code) {
    case ScrollCode::LineUp:
      scrollAxis(position - line);
      break;
    case ScrollCode::LineDown:
      scrollAxis(position + line);
      break;
    case ScrollCode::PageUp:
      scrollAxis(position - page);
      break;
    case ScrollCode::PageDown:
      scrollAxis(position + page);
      break;
    case ScrollCode::ThumbPosition:
      scrollAxis(trackPosition());
      break;
    case ScrollCode::ThumbTrack: {
      const int track = trackPosition();
      // When this is off the content waits for ThumbPosition, sent as the thumb is released; the
      // thumb itself follows the drag either way.
      if (m_scrollWhileTracking) {
        scrollAxis(track);
      }
      if (m_window != nullptr && (horizontal ? m_hasHorizontalBar : m_hasVerticalBar)) {
        ::SetScrollPos(m_window, bar, track, TRUE);
      }
      break;
    }
    case ScrollCode::Top:
      scrollAxis(0);
      break;
    case ScrollCode::Bottom:
      // The range lies past the last valid position; clamping turns it into range minus page.
      scrollAxis(range);
      break;
    case ScrollCode::EndScroll:
      break;
  }
}

// The stored position decides and the bar follows. Comparing first spares a redraw of a bar that
// already agrees.
void Win32Scroller::SyncScrollBars() {
  if (m_window == nullptr) {
    return;
  }
  if (m_hasHorizontalBar && ::GetScrollPos(m_window, SB_HORZ) != m_xPos) {
    ::SetScrollPos(m_window, SB_HORZ, m_xPos, TRUE);
  }
  if (m_hasVerticalBar && ::GetScrollPos(m_window, SB_VERT) != m_yPos) {
    ::SetScrollPos(m_window, SB_VERT, m_yPos, TRUE);
  }
}

}  // namespace qv::win
