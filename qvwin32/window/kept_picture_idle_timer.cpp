#include "qvwin32/window/win32window.h"

// The idle timer of the window peer's kept picture: while the program is
// idle it paints the picture's stale rest a few tiles at a time.

#include <algorithm>
#include <optional>

namespace qv::win {

void Win32Window::FreshenPictureWhileIdle() {
  // The layout may have changed since the last paint (a new key makes it
  // all stale); what is painted now is what the next paint shows.
  const std::optional<KeptPictureLayout> layout = m_owner->GetKeptPicture();
  bool more = false;
  if (layout && m_picture.IsKept() && layout->size == m_picture.Size() && m_picture.Prepare(layout->size, layout->key)) {
    // A few tiles at a time, so that a key or click waits for one short
    // painting at most.
    Rect next = m_picture.Tiles().NextStaleRow();
    next.right = std::min(next.right, next.left + kIdleTilesAtOnce * StaleTiles::kTileSize);
    more = next.left < next.right && FreshenPicture(next, true) == Freshness::Fresh && !m_dead &&
           m_picture.Tiles().AnyStale();
  }
  if (!more && !m_dead) {
    ::KillTimer(m_window, kKeptPictureTimer);
  }
}

}  // namespace qv::win
