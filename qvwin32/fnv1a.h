#pragma once

// The hasher of the graphics caches' keys, over FNV-1a.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/fnv1a.h"

namespace qv::win {

// The hasher of the caches keyed by text.
struct Fnv1aTextHash {
  std::size_t operator()(std::string_view text) const {
    return static_cast<std::size_t>(Fnv1a64(text.data(), text.size()));
  }
  std::size_t operator()(const std::string& text) const { return (*this)(std::string_view(text)); }
};

}  // namespace qv::win
