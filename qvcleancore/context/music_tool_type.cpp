/*
 * Converts editing tools to and from their text names through one table indexed by the enum value,
 * so both directions stay in step.
 */
#include "qvcleancore/context/music_tool_type.h"

#include <array>
#include <cstddef>

namespace qv {
namespace {

// The order must match the enumerator values: Slur is 6, so "Slur" stands at index 6. A new
// enumerator needs its name at the same index.
constexpr std::array<std::string_view, 16> kNames = {
    "Invalid", "Pointer",        "Note", "Marker",       "Tie",    "InvertedTie", "Slur", "InvertedSlur",
    "Tuplet",  "InvertedTuplet", "Beam", "InvertedBeam", "ZoomIn", "Lyric",       "Text", "Player"};

}  // namespace

std::string MusicToolTypeName(MusicToolType type) {
  const auto value = static_cast<std::int32_t>(type);
  if (value < 0 || static_cast<std::size_t>(value) >= kNames.size()) {
    return {};
  }
  return std::string(kNames[static_cast<std::size_t>(value)]);
}

MusicToolType MusicToolTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      return static_cast<MusicToolType>(i);
    }
  }
  return MusicToolType::Invalid;
}

}  // namespace qv
