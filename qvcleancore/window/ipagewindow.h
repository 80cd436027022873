#pragma once

// The narrow face of the page window that code outside the editor reaches
// through the context (IQVContext::GetPageWindowInterface). It has no virtual
// destructor: nobody deletes the page window through it.

#include <cstdint>
#include <vector>

#include "common/geom.h"

namespace qv {

class IPageWindow {
 public:
  // The drawing offset of a music-font symbol in page units at the current
  // line gap.
  virtual geom::Size<int> CalculateOffset(std::int32_t symbol) = 0;
  // The page point in the page window's device pixels at the current zoom
  // and scroll position.
  virtual geom::Point<int> LogicalToDevice(const geom::Point<int>& pagePoint) = 0;
  // Many page points at once, as LogicalToDevice gives each: a window whose
  // mapping costs a device context to find overrides it to find it once.
  virtual std::vector<geom::Point<int>> LogicalToDeviceMany(const std::vector<geom::Point<int>>& pagePoints) {
    std::vector<geom::Point<int>> device;
    device.reserve(pagePoints.size());
    for (const geom::Point<int>& point : pagePoints) device.push_back(LogicalToDevice(point));
    return device;
  }

 protected:
  ~IPageWindow() = default;
};

}  // namespace qv
