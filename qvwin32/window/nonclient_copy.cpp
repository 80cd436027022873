/*
 * Saves the pixels around a window's client area in an off-screen bitmap and draws them back in
 * place of a system repaint. Both ways begin by reading the window's present state through Read
 * and passing it to Settled. Keep then copies the strips from the window into m_pixels and stores
 * the state in m_state; Paint copies them back once the present state equals the stored one. The
 * two members belong together: the pixels mean nothing without the state they were taken in.
 * Geometry is held in window coordinates, and origin turns it back into screen coordinates where
 * regions or the cursor need them.
 */
#include "qvwin32/window/nonclient_copy.h"

#include <algorithm>

#include "qvwin32/bitmaphelpers.h"
#include "qvwin32/gdihandles.h"

namespace qv::win {
namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT Moved(const RECT& rect, int dx, int dy) { return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy}; }

// The parts of the window outside its client area, in window coordinates:
// the strips above, below, left and right of the client area.
std::array<RECT, 4> Strips(const RECT& window, const RECT& client) {
  // In a window of 200 by 100 with a client area of (2, 2, 183, 98), the strips are (0, 0, 200,
  // 2), (0, 98, 200, 100), (0, 2, 2, 98) and (183, 2, 200, 98). The upper and lower strips take
  // the corners, so no pixel is copied twice.
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  return {RECT{0, 0, width, client.top}, RECT{0, client.bottom, width, height},
          RECT{0, client.top, client.left, client.bottom}, RECT{client.right, client.top, width, client.bottom}};
}

void CopyStrips(HDC to, HDC from, const std::array<RECT, 4>& strips) {
  for (const RECT& strip : strips) {
    // A side without a border or bar gives a strip of no width or height, which is passed over.
    if (strip.right > strip.left && strip.bottom > strip.top) {
      ::BitBlt(to, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, from, strip.left,
               strip.top, SRCCOPY);
    }
  }
}

}  // namespace

// Defined here and not in the header, where DibSection is just declared: the unique_ptr member
// needs the complete type to delete it.
NonClientCopy::NonClientCopy() = default;

NonClientCopy::~NonClientCopy() = default;

bool NonClientCopy::State::operator==(const State& other) const {
  // The look comes from the caller and the rest from Read, so a change in either makes the copy
  // unusable.
  if (!SameRect(window, other.window) || !SameRect(client, other.client) || enabled != other.enabled ||
      look != other.look) {
    return false;
  }
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const SCROLLBARINFO& a = bars[i];
    const SCROLLBARINFO& b = other.bars[i];
    if (!SameRect(a.rcScrollBar, b.rcScrollBar) || a.dxyLineButton != b.dxyLineButton ||
        a.xyThumbTop != b.xyThumbTop || a.xyThumbBottom != b.xyThumbBottom ||
        !std::equal(std::begin(a.rgstate), std::end(a.rgstate), std::begin(b.rgstate))) {
      return false;
    }
  }
  return true;
}

bool NonClientCopy::Read(HWND window, State& state, POINT& origin) {
  RECT outer{};
  RECT client{};
  if (::GetWindowRect(window, &outer) == FALSE || ::GetClientRect(window, &client) == FALSE) {
    return false;
  }
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  // Taken before the shift below, which loses the window's place on the screen.
  origin = {outer.left, outer.top};
  // Positions within the window: a window moved without a change of size
  // shows the same.
  state.window = Moved(outer, -outer.left, -outer.top);
  state.client = Moved(client, -outer.left, -outer.top);
  state.enabled = ::IsWindowEnabled(window) != FALSE;
  const LONG objects[2] = {OBJID_HSCROLL, OBJID_VSCROLL};
  for (std::size_t i = 0; i < state.bars.size(); ++i) {
    // For a bar that cannot be read, a zeroed record marked invisible takes the place of whatever
    // the call left; Settled then pays it no heed.
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof(bar);
    if (::GetScrollBarInfo(window, objects[i], &bar) == FALSE) {
      bar = SCROLLBARINFO{};
      bar.rgstate[0] = STATE_SYSTEM_INVISIBLE;
    }
    // The system reports the bar in screen coordinates: one from 500 to 517 across, in a window
    // whose left edge is at 300, is stored as 200 to 217.
    bar.rcScrollBar = Moved(bar.rcScrollBar, -outer.left, -outer.top);
    state.bars[i] = bar;
  }
  return true;
}

// Used before taking a copy as well as before showing one, so hot or pressed parts neither get
// into the copy nor get painted over. A cursor position that cannot be read counts as unsettled.
bool NonClientCopy::Settled(const State& state, const POINT& origin) {
  if (::GetCapture() != nullptr) {
    return false;
  }
  for (const int button : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) {
    // The high bit of the key state means that the button is down.
    if ((::GetKeyState(button) & 0x8000) != 0) {
      return false;
    }
  }
  POINT cursor{};
  if (::GetCursorPos(&cursor) == FALSE) {
    return false;
  }
  return std::none_of(state.bars.begin(), state.bars.end(), [&](const SCROLLBARINFO& bar) {
    const RECT onScreen = Moved(bar.rcScrollBar, origin.x, origin.y);
    return (bar.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0 && ::PtInRect(&onScreen, cursor) != FALSE;
  });
}

bool NonClientCopy::WhollyVisible(HDC windowDc, const State& state, const POINT& origin) {
  // The non-client area on the screen, less what of it is visible.
  const RECT outer = Moved(state.window, origin.x, origin.y);
  const RECT client = Moved(state.client, origin.x, origin.y);
  // The bounds of all monitors together; left and top are negative when a monitor lies to the left
  // of or above the primary one.
  const RECT screen{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                    ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // Parts beyond the screen have no pixels to read back.
  if (outer.left < screen.left || outer.top < screen.top || outer.right > screen.right ||
      outer.bottom > screen.bottom) {
    return false;
  }
  // Starts as the whole window and loses first the client area, then what is visible. Anything
  // left over is covered non-client area. Whatever covers the client area does not matter, as that
  // is never copied.
  UniqueGdiObject<HRGN> hidden(::CreateRectRgnIndirect(&outer));
  UniqueGdiObject<HRGN> inside(::CreateRectRgnIndirect(&client));
  UniqueGdiObject<HRGN> visible(::CreateRectRgn(0, 0, 0, 0));
  // SYSRGN: the device context's visible region, in screen coordinates.
  constexpr int kSystemRegion = 4;
  // The order matters: the regions must exist before they are filled and combined. GetRandomRgn
  // returns 1 when it has filled the region; 0 (no region) and -1 (an error) both count as not
  // visible.
  return hidden && inside && visible && ::GetRandomRgn(windowDc, visible.Get(), kSystemRegion) == 1 &&
         ::CombineRgn(hidden.Get(), hidden.Get(), inside.Get(), RGN_DIFF) != ERROR &&
         ::CombineRgn(hidden.Get(), hidden.Get(), visible.Get(), RGN_DIFF) == NULLREGION;
}

bool NonClientCopy::Paint(HWND window, WPARAM region, std::uint32_t look) {
  if (m_pixels == nullptr) {
    return false;
  }
  State now;
  POINT origin{};
  // Set apart from Read, which leaves the look alone; without it the comparison with m_state would
  // use the default of 0.
  now.look = look;
  if (!Read(window, now, origin) || !(now == m_state) || !Settled(now, origin)) {
    return false;
  }
  const ReleasedDc dc(window, ReleasedDc::Area::WholeWindow);
  if (dc.Get() == nullptr) {
    return false;
  }
  if (region != 1) {
    // The clip is a copy because it is shifted from screen to window coordinates, and the caller's
    // region must stay as it was. Selecting it makes the device context keep a copy of its own, so
    // this one may go at the end of the block.
    UniqueGdiObject<HRGN> clip(::CreateRectRgn(0, 0, 0, 0));
    if (!clip || ::CombineRgn(clip.Get(), reinterpret_cast<HRGN>(region), nullptr, RGN_COPY) == ERROR) {
      return false;
    }
    ::OffsetRgn(clip.Get(), -origin.x, -origin.y);
    ::SelectClipRgn(dc.Get(), clip.Get());
  }
  CopyStrips(dc.Get(), m_pixels->Dc(), Strips(now.window, now.client));
  return true;
}

void NonClientCopy::Keep(HWND window, WPARAM region, std::uint32_t look) {
  State now;
  POINT origin{};
  now.look = look;
  if (!Read(window, now, origin) || !Settled(now, origin)) {
    // What shows may be drawn hot or pressed: not a copy to show later.
    return;
  }
  if (region != 1) {
    // Only a drawing of the whole non-client area is sure to show the
    // bars as they are now.
    UniqueGdiObject<HRGN> rest(::CreateRectRgn(now.window.left + origin.x, now.window.top + origin.y,
                                               now.window.right + origin.x, now.window.bottom + origin.y));
    // The region must cover all that remains of the window without its client area; one that
    // misses a single bar leaves a remainder, and nothing is kept.
    UniqueGdiObject<HRGN> client(::CreateRectRgn(now.client.left + origin.x, now.client.top + origin.y,
                                                 now.client.right + origin.x, now.client.bottom + origin.y));
    if (!rest || !client || ::CombineRgn(rest.Get(), rest.Get(), client.Get(), RGN_DIFF) == ERROR ||
        ::CombineRgn(rest.Get(), rest.Get(), reinterpret_cast<HRGN>(region), RGN_DIFF) != NULLREGION) {
      return;
    }
  }
  // The stored window rectangle starts at 0, 0, so its right and bottom edges are the size.
  const int width = now.window.right;
  const int height = now.window.bottom;
  if (width <= 0 || height <= 0) {
    Discard();
    return;
  }
  const ReleasedDc dc(window, ReleasedDc::Area::WholeWindow);
  if (dc.Get() == nullptr || !WhollyVisible(dc.Get(), now, origin)) {
    return;
  }
  // A bitmap of the right size is used again. A new one is held in a local until it proves valid,
  // so m_pixels never points to an invalid bitmap.
  if (m_pixels == nullptr || m_pixels->Width() != width || m_pixels->Height() != height) {
    auto pixels = std::make_unique<DibSection>(width, height);
    if (!pixels->IsValid()) {
      Discard();
      return;
    }
    m_pixels = std::move(pixels);
  }
  // Just the strips are written; the middle of the bitmap has no defined content. Paint reads the
  // same strips, as it demands an equal state. The flush then carries out any drawing GDI still
  // has batched.
  CopyStrips(m_pixels->Dc(), dc.Get(), Strips(now.window, now.client));
  ::GdiFlush();
  // Stored last, with the new pixels in place. The returns above that do not discard leave the
  // earlier pixels and their state as a matching pair.
  m_state = now;
}

// m_state may stay behind: without pixels Paint refuses before it looks at the state.
void NonClientCopy::Discard() { m_pixels.reset(); }

}  // namespace qv::win
