#pragma once

// Rectangle helpers the window peer's message handling and its kept-picture
// painting share.

#include <windows.h>

#include <algorithm>

#include "common/geom.h"

namespace qv::win::window_detail {

inline bool IsEmpty(const geom::Rect<int>& rect) { return rect.left == rect.right && rect.top == rect.bottom; }

inline geom::Rect<int> Ordered(const geom::Rect<int>& rect) {
  return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
          std::max(rect.top, rect.bottom)};
}

inline geom::Rect<int> FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace qv::win::window_detail
