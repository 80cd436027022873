#pragma once
// The reader of symbol map files: the JSON files that list the symbols a
// user can place, each with its name, font, point size, text and offset.
//
//   {"quillotoneSymbolMap": [
//     {"name": "ff", "font": "Bravura", "pointSize": 17, "string": "\ue52f",
//      "xOffset": 0, "yOffset": 0}, ...]}
//
// The entries are normally an array; an object's member values are taken in
// member-name order. Each entry needs all six members:
//   "name", "font"       strings, copied unchanged;
//   "pointSize"          a number or a boolean: integers as they are, other
//                        numbers cut toward zero, true 1, false 0;
//   "string"             a string (UTF-8, converted to UTF-16), or a number
//                        rounded half away from zero whose low 16 bits make a
//                        text of one code unit;
//   "xOffset", "yOffset" numbers, rounded half away from zero.
// Other members are ignored.

#include <istream>

#include "common/error.h"
#include "qvcleancore/symbols/symbol_definition.h"

namespace qv::io {

class SymbolFileReader {
 public:
  // The stream is read by ParseFile; it must outlive the reader.
  explicit SymbolFileReader(std::istream& input) : m_input(input) {}

  // Reads the stream to its end and returns the definitions in file order.
  // A null root, a root object without "quillotoneSymbolMap", or entries
  // that are a single value or null give the empty list. Entries are checked
  // member by member in the order above: a missing member skips the entry
  // silently (so does an entry that is not an object), a member of the wrong
  // type fails the whole file. Errors (nothing read before them is kept):
  // text that is not strict JSON (comments refused), a root that is an
  // array, number, text or boolean, and a wrong member type, each with the
  // JSON library's text ("... type must be number, but is boolean"); a
  // "string" that is not valid UTF-8; a number that does not fit a 32-bit
  // point size or offset. Never throws for bad input.
  Expected<SymbolDefinitionList> ParseFile() const;

 private:
  std::istream& m_input;
};

}  // namespace qv::io
