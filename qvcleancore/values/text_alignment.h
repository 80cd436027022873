#pragma once

#include <cstdint>

namespace qv {

// How a text stands relative to its object's position. Any value is stored;
// values other than these three come from no tool.
enum class TextAlignment : std::int32_t { Left = 0, Centred = 1, Right = 2 };

}  // namespace qv
