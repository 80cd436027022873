#pragma once

// Symbol ids: the stable numbers by which score objects, documents and
// settings name music symbols. 159 compiled ids between 34 and 259, each with
// a lower-case name (used in files) and an upper-case name (used in dumps),
// and the glyph-table ids 260 to 352, named by their glyphs.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The number itself when it is a compiled id or lies in 260 to 352; otherwise
// 0 (negative numbers count as large unsigned ones).
int SymbolIdFromCode(std::int32_t code);

// The id of a glyph name or a compiled id's name, whole names compared
// without regard to the case of A to Z; 0 when the name is unknown.
int SymbolIdFromName(std::string_view name);

// The upper-case name of a compiled id ("RECFROM", "TimeSigC"), the glyph
// name for 260 to 352, "Undefined" for anything else.
std::string SymbolUpperName(int id);

}  // namespace qv
