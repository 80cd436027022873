/*
 * Pairs a bitmap with a memory device context so that drawing on Dc() lands in the bitmap; a size
 * that fails the check leaves no bitmap selected.
 */
#include "qvwin32/compatiblebitmapbuffer.h"

#include "qvwin32/drawing_math.h"

namespace qv::win {

CompatibleBitmapBuffer::CompatibleBitmapBuffer(HDC compatibleWith, const geom::Size<int>& size)
    : m_size(size),
      m_bitmap(IsConvertibleImageSize(size.width, size.height)
                   ? ::CreateCompatibleBitmap(compatibleWith, size.width, size.height)
                   : nullptr),
      m_memoryDc(::CreateCompatibleDC(compatibleWith)) {
  if (m_bitmap && m_memoryDc) {
    m_previous = ::SelectObject(m_memoryDc.Get(), m_bitmap.Get());
    ::PatBlt(m_memoryDc.Get(), 0, 0, size.width, size.height, WHITENESS);
  }
}

CompatibleBitmapBuffer::~CompatibleBitmapBuffer() {
  // A bitmap still selected into a device context cannot be deleted, so the earlier one goes back
  // first.
  if (m_previous != nullptr && m_previous != HGDI_ERROR) {
    ::SelectObject(m_memoryDc.Get(), m_previous);
  }
  m_memoryDc.Reset();
  m_bitmap.Reset();
}

}  // namespace qv::win
