#pragma once

// FNV-1a, 64 bits: the program's hash of cache keys (texts, colours, what a
// kept picture shows).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

constexpr std::uint64_t Fnv1a64(const void* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

// The hasher of the caches keyed by text.
struct Fnv1aTextHash {
  std::size_t operator()(std::string_view text) const {
    return static_cast<std::size_t>(Fnv1a64(text.data(), text.size()));
  }
  std::size_t operator()(const std::string& text) const { return (*this)(std::string_view(text)); }
};

}  // namespace qv
