/*
 * Tracks which 256-pixel tiles of a picture need painting, and owns the bitmap they describe.
 * Pixel areas are clipped and turned into spans of tiles, which are then marked or searched and
 * turned back into pixels. Prepare has to succeed before the bitmap is drawn on, and it keeps the
 * tile grid in step with the bitmap's size.
 */
#include "qvwin32/window/kept_picture.h"

#include <algorithm>

namespace qv::win {

void StaleTiles::Reset(const geom::Size<int>& size) {
  m_size = {std::max(size.width, 0), std::max(size.height, 0)};
  // Rounded up, so 600x300 gives 3 columns and 2 rows, the last ones only partly filled.
  m_columns = (m_size.width + kTileSize - 1) / kTileSize;
  m_rows = (m_size.height + kTileSize - 1) / kTileSize;
  m_stale.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), 1);
}

StaleTiles::TileSpan StaleTiles::SpanOf(const geom::Rect<int>& area) const {
  const int left = std::max(area.left, 0);
  const int top = std::max(area.top, 0);
  const int right = std::min(area.right, m_size.width);
  const int bottom = std::min(area.bottom, m_size.height);
  // The default span ends before it starts, so loops over it do not run.
  if (left >= right || top >= bottom) return {};
  // Right and bottom are exclusive, hence the minus one: an area ending at 256 stays in column 0.
  return {left / kTileSize, (right - 1) / kTileSize, top / kTileSize, (bottom - 1) / kTileSize};
}

geom::Rect<int> StaleTiles::AreaOf(const TileSpan& span) const {
  if (span.lastColumn < span.firstColumn || span.lastRow < span.firstRow) return {};
  return {span.firstColumn * kTileSize, span.firstRow * kTileSize,
          std::min((span.lastColumn + 1) * kTileSize, m_size.width),
          std::min((span.lastRow + 1) * kTileSize, m_size.height)};
}

// Does no clipping of its own, so the span has to come from SpanOf.
void StaleTiles::Set(const TileSpan& span, std::uint8_t stale) {
  for (int row = span.firstRow; row <= span.lastRow; ++row) {
    for (int column = span.firstColumn; column <= span.lastColumn; ++column) {
      m_stale[static_cast<std::size_t>(row) * m_columns + column] = stale;
    }
  }
}

void StaleTiles::MarkStale(const geom::Rect<int>& area) { Set(SpanOf(area), 1); }

void StaleTiles::MarkAllStale() { std::fill(m_stale.begin(), m_stale.end(), 1); }

void StaleTiles::MarkFresh(const geom::Rect<int>& area) {
  // Shrunk to whole tiles: a tile's first pixel inside, and its last one (or
  // the picture's edge).
  const auto up = [](int value) { return (std::max(value, 0) + kTileSize - 1) / kTileSize * kTileSize; };
  // In a picture 600 wide, an area from 100 to 600 becomes 256 to 600, tiles 1 and 2. An area from
  // 10 to 200 becomes 256 to 0, which is empty and freshens nothing.
  const auto down = [this](int value, int edge) {
    return value >= edge ? edge : std::max(value, 0) / kTileSize * kTileSize;
  };
  const geom::Rect<int> whole{up(area.left), up(area.top), down(area.right, m_size.width),
                              down(area.bottom, m_size.height)};
  Set(SpanOf(whole), 0);
}

bool StaleTiles::AnyStale() const { return std::find(m_stale.begin(), m_stale.end(), 1) != m_stale.end(); }

geom::Rect<int> StaleTiles::StaleWithin(const geom::Rect<int>& area) const {
  const TileSpan span = SpanOf(area);
  // Starts inside out, so the first stale tile sets all four bounds; with none found it stays that
  // way and AreaOf returns an empty rectangle.
  TileSpan found{m_columns, -1, m_rows, -1};
  for (int row = span.firstRow; row <= span.lastRow; ++row) {
    for (int column = span.firstColumn; column <= span.lastColumn; ++column) {
      if (m_stale[static_cast<std::size_t>(row) * m_columns + column] == 0) continue;
      found.firstColumn = std::min(found.firstColumn, column);
      found.lastColumn = std::max(found.lastColumn, column);
      found.firstRow = std::min(found.firstRow, row);
      found.lastRow = std::max(found.lastRow, row);
    }
  }
  return AreaOf(found);
}

// The result can span fresh tiles lying between two stale ones of the row.
geom::Rect<int> StaleTiles::NextStaleRow() const {
  for (int row = 0; row < m_rows; ++row) {
    const geom::Rect<int> stale = StaleWithin({0, row * kTileSize, m_size.width, (row + 1) * kTileSize});
    if (stale.left < stale.right) return stale;
  }
  return {};
}

bool KeptPicture::Prepare(const geom::Size<int>& size, std::uint64_t key) {
  // Multiplied in 64 bits, as 65536x65536 would overflow an int. 4096x4096 is exactly the limit
  // and is still kept.
  const std::int64_t pixels = std::int64_t{size.width} * size.height;
  if (size.width <= 0 || size.height <= 0 || pixels > kMaxPixels) {
    Discard();
    return false;
  }
  if (m_bitmap == nullptr || size != m_size) {
    // The old bitmap goes first, so the two are not held in memory together.
    Discard();
    auto bitmap = std::make_unique<DibSection>(size.width, size.height);
    if (!bitmap->IsValid()) return false;
    m_bitmap = std::move(bitmap);
    m_size = size;
    m_key = key;
    m_tiles.Reset(size);
    return true;
  }
  if (key != m_key) {
    m_key = key;
    m_tiles.MarkAllStale();
  }
  return true;
}

void KeptPicture::Discard() {
  m_bitmap.reset();
  m_size = {};
  m_key = 0;
  m_tiles.Reset({});
}

}  // namespace qv::win
