#pragma once

// The picture a window peer keeps of its window's content (see
// IWindow::GetKeptPicture): a 32-bit bitmap in a memory device context, and
// which of its tiles are stale. A tile is stale from the moment the window
// invalidates any pixel of it until the window has painted it again; only
// stale tiles are painted, and the rest is copied. User-interface thread
// only.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geom.h"
#include "qvwin32/bitmaphelpers.h"

namespace qv::win {

// Which tiles of a picture are stale, pure so it can be checked alone.
// Areas are in picture pixels, right and bottom exclusive; they are clipped
// to the picture.
class StaleTiles {
 public:
  static constexpr int kTileSize = 256;

  // A picture of this size with every tile stale; nothing for a size of 0.
  void Reset(const geom::Size<int>& size);
  void MarkStale(const geom::Rect<int>& area);
  void MarkAllStale();
  // The tiles wholly inside the area become fresh (a tile on the picture's
  // edge ends there).
  void MarkFresh(const geom::Rect<int>& area);
  bool AnyStale() const;
  // The smallest rectangle of whole tiles that holds every stale tile
  // meeting the area, clipped to the picture; empty when none is stale.
  geom::Rect<int> StaleWithin(const geom::Rect<int>& area) const;
  // The stale tiles of the first row of tiles that has any: what to paint
  // next while the program is idle. Empty when nothing is stale.
  geom::Rect<int> NextStaleRow() const;

 private:
  struct TileSpan {
    int firstColumn = 0;
    int lastColumn = -1;
    int firstRow = 0;
    int lastRow = -1;
  };
  TileSpan SpanOf(const geom::Rect<int>& area) const;
  void Set(const TileSpan& span, std::uint8_t stale);
  geom::Rect<int> AreaOf(const TileSpan& span) const;

  geom::Size<int> m_size;
  int m_columns = 0;
  int m_rows = 0;
  std::vector<std::uint8_t> m_stale;
};

class KeptPicture {
 public:
  // The largest picture kept, in pixels (64 MB); a larger window content is
  // painted directly instead.
  static constexpr std::int64_t kMaxPixels = std::int64_t{16} * 1024 * 1024;

  // Keeps a picture of this size: a new size makes a new bitmap, and a new
  // size or key leaves every tile stale. False when no picture can be kept
  // (empty, too large, or out of memory), which also lets go of the old one.
  bool Prepare(const geom::Size<int>& size, std::uint64_t key);
  void Discard();
  bool IsKept() const { return m_bitmap != nullptr; }
  std::uint64_t Key() const { return m_key; }
  geom::Size<int> Size() const { return m_size; }
  HDC Dc() const { return m_bitmap != nullptr ? m_bitmap->Dc() : nullptr; }
  StaleTiles& Tiles() { return m_tiles; }
  const StaleTiles& Tiles() const { return m_tiles; }

 private:
  std::unique_ptr<DibSection> m_bitmap;
  geom::Size<int> m_size;
  std::uint64_t m_key = 0;
  StaleTiles m_tiles;
};

}  // namespace qv::win
