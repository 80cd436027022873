#pragma once

// The identity of an editing tool. Its name is the text published as the
// value of "Context.MusicTool" when the tool becomes current.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class MusicToolType : std::int32_t {
  Invalid = 0,
  Pointer = 1,
  Note = 2,
  Marker = 3,
  Tie = 4,
  InvertedTie = 5,
  Slur = 6,
  InvertedSlur = 7,
  Tuplet = 8,
  InvertedTuplet = 9,
  Beam = 10,
  InvertedBeam = 11,
  ZoomIn = 12,
  Lyric = 13,
  Text = 14,
  Player = 15,
};

// "Invalid", "Pointer", ... "Player" for 0 to 15; empty for any other value.
std::string MusicToolTypeName(MusicToolType type);

// The type whose name equals the whole text exactly (case-sensitive);
// Invalid (0) for any other text.
MusicToolType MusicToolTypeFromName(std::string_view name);

}  // namespace qv
