#pragma once

// The map from a symbol id to what a renderer needs to draw its glyph: the
// code point in the music font, a layout offset that brings the glyph's
// reference point onto the object's position, and an offset in percent of the
// glyph's own size. The compiled table can be amended once at start-up from
// the font symbol map file. The map lives on the user-interface thread: it is
// read while drawing and measuring, and LoadFile must not run meanwhile.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>

namespace qv {

struct FontSymbol {
  std::int32_t codepoint = 0;
  // In units of 1/776 of the font size: a glyph drawn on its baseline at a
  // position moves left by the scaled x and down by the scaled y.
  std::int32_t xLayoutOffset = 0;
  std::int32_t yLayoutOffset = 0;
  // In percent of the glyph's measured width and height, added by the caller.
  std::int32_t xOffsetAsPercent = 0;
  std::int32_t yOffsetAsPercent = 0;
};

class FontSymbolMap {
 public:
  // Code points from here upward are glyphs the music font lacks; they are
  // drawn from the fallback font.
  static constexpr int kFirstExtendedCodePoint = 0xF800;
  // The em of the layout offsets.
  static constexpr float kLayoutUnitsPerEm = 776.0f;

  // The row's code point; without a row, the glyph table's for ids 260 to
  // 352, otherwise 0.
  static int GetCodePoint(int id);
  // The row's layout offset (x, y); without a row (0, -97) for ids 260 to 352,
  // otherwise (0, 0).
  static std::pair<int, int> GetLayoutOffset(int id);
  // The layout offset scaled by size / 776 (single precision), each component
  // rounded half away from zero. A size that is not finite gives (0, 0).
  static std::pair<int, int> GetScaledLayoutOffset(int id, float size);
  // The row's percentage offset (x, y); (0, 0) without a row.
  static std::pair<int, int> GetOffset(int id);
  // Whether the glyph's code point is U+F800 or above (a glyph the music font
  // does not provide); false for an id without a row or glyph.
  static bool IsExtendedGlyph(int id);

  // Amends the map from a font symbol map file. Problems (a file that cannot
  // be read, bad JSON, a wrong schema version, unknown names, wrong types)
  // are logged as warnings and never thrown; entries applied before a fault
  // stay applied.
  static void LoadFile(const std::filesystem::path& path);
  // The same for the text of such a file.
  static void LoadText(std::string_view text);

  // Puts the compiled table back, dropping whatever files changed.
  static void RestoreCompiledTable();
};

}  // namespace qv
