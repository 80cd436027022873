#pragma once

// An off-screen bitmap of a fixed size in device pixels, made by a renderer
// (IRenderer::CreateBitmapBuffer), white at first, and used only with a
// renderer of the kind that made it.

#include "common/geom.h"

namespace qv::graphics {

class IBitmapBuffer {
 public:
  virtual ~IBitmapBuffer() = default;
  virtual geom::Size<int> GetSize() const = 0;
};

}  // namespace qv::graphics
