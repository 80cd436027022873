#pragma once
// The glyph catalog of the Bravura music font ("bravura_glyphs.json"): the
// glyphs the glyph and notehead pickers offer, with their names, code
// points, descriptions, categories and metrics.
//
//   {"glyphs": [
//     {"name": "noteheadBlack", "codepoint": "U+E0A4",
//      "description": "Black notehead", "category": "Noteheads",
//      "advance": 1.18, "bbox": [0, -0.5, 1.18, 0.5]}, ...]}
//
// Members of a glyph, with what a missing one gives:
//   "name"         string; missing or empty: the glyph is skipped;
//   "codepoint"    an integer, or a hexadecimal text with an optional "U+"
//                  or "u+" ("U+E0A4", "e0a4", "0xE0A4"); missing: the file
//                  fails;
//   "description"  string; the name;
//   "category"     string; "Other";
//   "advance"      number or boolean; 0;
//   "bbox"         exactly four numbers or booleans, kept in file order;
//                  four zeros (also when it is not an array of four).
// Other members, and other members of the root, are ignored.

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "common/error.h"

namespace qv::io {

struct BravuraGlyph {
  std::string name;
  std::string description;
  std::string category;
  // Never a surrogate (U+D800 to U+DFFF), never above U+10FFFF.
  std::uint32_t codepoint = 0;
  std::array<float, 4> bbox{};
  float advance = 0;

  bool operator==(const BravuraGlyph&) const = default;
};

class BravuraGlyphCatalog {
 public:
  // The stream is read by ParseFile; it must outlive the catalog.
  explicit BravuraGlyphCatalog(std::istream& input) : m_input(input) {}

  // Reads the catalog file. Errors: "Bravura catalog file not found" when
  // the path does not exist; the reading failure's text when it exists but
  // cannot be read (a folder, access denied); ParseFile's errors. When the
  // existence check itself fails (the path cannot be examined), the
  // std::filesystem::filesystem_error leaves Load.
  static Expected<std::vector<BravuraGlyph>> Load(const std::filesystem::path& path);

  // Reads the stream to its end and returns the glyphs in file order, or an
  // Error for the whole catalog (no partial list): text that is not strict
  // JSON, a root that is not an object with "glyphs", a glyph with a name
  // but no code point, and a member of the wrong type, each with the JSON
  // library's text; "Bravura catalog: `glyphs` is not an array"; a code
  // point error ("Bravura catalog: invalid codepoint", "... codepoint out of
  // range", "... codepoint is not a number or string", "... codepoint is a
  // surrogate"); "Bravura catalog: number out of range" for an advance or
  // bbox value too large for a float. Elements that are not objects, and
  // glyphs without a name, are skipped; "Bravura catalog cannot be read:
  // {the stream's failure}" when the stream fails part-way (its bad state,
  // or an exception it throws). Never throws.
  Expected<std::vector<BravuraGlyph>> ParseFile() const;

 private:
  std::istream& m_input;
};

}  // namespace qv::io
