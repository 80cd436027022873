#pragma once

// The built-in table of the music font's 93 notehead glyphs. Entry i has the
// symbol id 260 + i; the names are the font's glyph names in lower case, in
// alphabetical order.

#include <cstdint>
#include <string_view>

namespace qv {

class GlyphTable {
 public:
  static constexpr int kFirstId = 260;
  static constexpr int kLastId = 352;

  // The glyph's name; empty outside 260 to 352.
  static std::string_view GetName(int id);
  // The glyph's code point; 0 outside 260 to 352.
  static std::int32_t GetCodePoint(int id);
  // The glyph's advance width in stave spaces; 0.0 outside 260 to 352.
  static float GetAdvanceWidth(int id);
  // id - 260 for ids 260 to 352, otherwise -1.
  static int IndexOf(int id);
  // The id of the glyph whose name equals the name taken in lower case (A to
  // Z folded); 0 when none does.
  static int FindByName(std::string_view name);
};

}  // namespace qv
