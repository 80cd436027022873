#pragma once

// The renderers' off-screen buffer: a bitmap compatible with the target
// device context, selected into a memory device context, white at first. Its
// destructor deletes the memory device context first, then the bitmap. Each
// renderer has its own kind, and reads only buffers of that kind.

#include <windows.h>

#include "qvcleancore/graphics/ibitmapbuffer.h"
#include "qvwin32/gdihandles.h"

namespace qv::win {

class CompatibleBitmapBuffer : public graphics::IBitmapBuffer {
 public:
  CompatibleBitmapBuffer(HDC compatibleWith, const geom::Size<int>& size);
  ~CompatibleBitmapBuffer() override;
  CompatibleBitmapBuffer(const CompatibleBitmapBuffer&) = delete;
  CompatibleBitmapBuffer& operator=(const CompatibleBitmapBuffer&) = delete;

  geom::Size<int> GetSize() const override { return m_size; }
  HDC Dc() const { return m_memoryDc.Get(); }

 private:
  geom::Size<int> m_size;
  UniqueBitmap m_bitmap;
  UniqueDc m_memoryDc;
  HGDIOBJ m_previous = nullptr;
};

// The Direct2D renderer's buffer.
class D2DBitmapBuffer final : public CompatibleBitmapBuffer {
 public:
  using CompatibleBitmapBuffer::CompatibleBitmapBuffer;
};

// The GDI canvas's buffer.
class GdiBitmapBuffer final : public CompatibleBitmapBuffer {
 public:
  using CompatibleBitmapBuffer::CompatibleBitmapBuffer;
};

}  // namespace qv::win
