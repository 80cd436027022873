#pragma once

// A copy of what the system last drew in a child window's non-client area
// (its scroll bars, the corner between them and the border), for the next
// WM_NCPAINT that finds the bars as they were. Themed scroll bars cost
// several milliseconds to draw under Wine, and a repaint of the main window
// draws them again although nothing in them changed.
//
// The copy is used only while it can show nothing else than the system
// would draw: the same window size, client area and bar geometry, thumb
// and part states, no mouse button down or capture, and the cursor off the
// bars (a bar under the cursor may be drawn hot). It is taken only after a
// WM_NCPAINT that redrew the whole non-client area while all of it showed
// on the screen, uncovered, and thrown away when
// the theme, the colours or the settings change. User-interface thread
// only.

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

namespace qv::win {

class DibSection;

class NonClientCopy {
 public:
  NonClientCopy();
  NonClientCopy(const NonClientCopy&) = delete;
  NonClientCopy& operator=(const NonClientCopy&) = delete;
  ~NonClientCopy();

  // Draws the non-client area within region (a WM_NCPAINT's wParam: 1 for
  // all of it, otherwise a region in screen coordinates) from the copy.
  // False, drawing nothing, when the copy cannot stand for what the system
  // would draw now. `look` is what else the owner draws there (the colour
  // of a border it paints): a copy of another look is not used.
  bool Paint(HWND window, WPARAM region, std::uint32_t look);
  // After the non-client area within region was drawn in the look: keeps a
  // copy when all of it was and nothing transient shows.
  void Keep(HWND window, WPARAM region, std::uint32_t look);
  void Discard();
  bool IsKept() const { return m_pixels != nullptr; }

 private:
  // What the non-client area shows, as far as it can change.
  struct State {
    RECT window{};
    RECT client{};
    std::array<SCROLLBARINFO, 2> bars{};
    bool enabled = true;
    std::uint32_t look = 0;
    bool operator==(const State& other) const;
  };
  // Positions in the state are within the window; origin is the window's
  // top-left corner on the screen.
  static bool Read(HWND window, State& state, POINT& origin);
  // No button down, no capture, the cursor on none of the bars.
  static bool Settled(const State& state, const POINT& origin);
  // The non-client area shows on the screen whole: within the screen and
  // covered by no other window, so that reading it back reads the bars.
  static bool WhollyVisible(HDC windowDc, const State& state, const POINT& origin);

  State m_state;
  std::unique_ptr<DibSection> m_pixels;
};

}  // namespace qv::win
