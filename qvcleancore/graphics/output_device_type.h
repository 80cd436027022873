#pragma once

// The kind of device a renderer draws on: what a screen shows, a printer
// prints and a metafile records can differ (selection marks, hidden staves).

#include <cstdint>

namespace qv::graphics {

enum class OutputDeviceType : std::int32_t {
  Screen = 1,
  Printer = 2,
  Metafile = 4,
};

}  // namespace qv::graphics
