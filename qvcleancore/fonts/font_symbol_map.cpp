/*
 * Answers, for a symbol id, which code point to draw and how to shift it, from one process-wide
 * map that starts as a copy of the compiled list. Lookups try the map first; an id without a row
 * falls back to the glyph table or to zeros. LoadFile hands a file's text to LoadText, which
 * checks the schema version and then passes the entries one by one to ApplyEntry, which overwrites
 * rows in that same map. No lock guards the map, so loading and restoring must not overlap with
 * lookups.
 */
#include "qvcleancore/fonts/font_symbol_map.h"

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/file_text.h"
#include "common/log.h"
#include "common/os.h"
#include "qvcleancore/symbols/glyph_table.h"
#include "qvcleancore/symbols/symbol_names.h"

namespace qv {
namespace {

using Json = nlohmann::json;
using SymbolRows = std::map<int, FontSymbol>;

// Glyph-table ids without a row of their own sit like noteheads.
constexpr std::pair<int, int> kGlyphTableLayoutOffset{0, -97};

// The compiled rows: id, then code point, layout offset x and y, percentage
// offset x and y. Code points from U+F800 are the program's own placeholder
// glyphs, numbered in the order of this list.
const std::array<std::pair<int, FontSymbol>, 159> kCompiledRows = {{
    // Record and play markers, arrows, custom space
    {34, {0xF800, 0, 0, 0, 0}},
    {35, {0xF801, 0, 0, 0, 0}},
    {36, {0xF802, 0, 0, 0, 0}},
    {37, {0xF803, 0, 0, 0, 0}},
    {38, {0xF804, 0, 0, 0, 0}},
    {39, {0xF805, 0, 0, 0, 0}},
    {40, {0xF806, 0, 0, 0, 0}},
    // Time signatures
    {45, {0xE08B, -3, -383, 0, 0}},
    {47, {0xE08A, -3, -387, 0, 0}},
    {48, {0xE080, 0, -186, 0, 0}},
    {49, {0xE081, 0, -185, 0, 0}},
    {50, {0xE082, 0, -188, 0, 0}},
    {51, {0xE083, 0, -187, 0, 0}},
    {52, {0xE084, 0, -186, 0, 0}},
    {53, {0xE085, 0, -190, 0, 0}},
    {54, {0xE086, 0, -186, 0, 0}},
    {55, {0xE087, 0, -189, 0, 0}},
    {56, {0xE088, 0, -187, 0, 0}},
    {57, {0xE089, 0, -186, 0, 0}},
    // Midi event marks (hanging from their baseline: the mark's label stands
    // just above it) and tempo
    {58, {0xF807, 0, 702, 0, 0}},
    {59, {0xF808, 0, 425, 0, 0}},
    {60, {0xF809, 0, 792, 0, 0}},
    {61, {0xF80A, 0, 773, 0, 0}},
    {62, {0xF80B, 0, 0, 0, 0}},
    // Clefs and articulations
    {66, {0xE069, -19, -388, 0, 0}},
    {67, {0xE05C, 0, -388, 0, 0}},
    {68, {0xE05C, 0, -581, 0, 0}},
    {69, {0xE4AC, 35, -27, 0, 0}},
    {70, {0xE062, 0, -582, 0, 0}},
    {71, {0xE050, 0, -194, 0, 0}},
    {81, {0xE052, 0, -194, 0, 0}},
    {82, {0xE065, 0, -582, 0, 0}},
    {72, {0xE4A2, -80, -58, 0, 0}},
    {73, {0xE4A6, -54, -57, 0, 0}},
    {74, {0xF80C, 0, 0, 0, 0}},
    {75, {0xE4A4, 12, -77, 0, 0}},
    // Flags (stem down) and the crotchet tail
    {76, {0xE241, -7, 666, 0, 0}},
    {77, {0xE243, -8, 669, 0, 0}},
    {78, {0xE245, -7, 638, 0, 0}},
    {79, {0xE247, -7, 673, 0, 0}},
    {80, {0xF80D, 0, 0, 0, 0}},
    // Noteheads
    {96, {0xE0A0, 0, -97, 0, 0}},
    {97, {0xE0A2, 0, -97, 0, 0}},
    {98, {0xE0A3, 0, -97, 0, 0}},
    {99, {0xE0A4, 0, -97, 0, 0}},
    {100, {0xE0A9, 0, -97, 0, 0}},
    {230, {0xE0DB, 0, -97, 0, 0}},
    {231, {0xE0BE, 0, -97, 0, 0}},
    {232, {0xE0CF, 0, -97, 0, 0}},
    {233, {0xE0F8, 0, -97, 0, 0}},
    {234, {0xE0B3, 0, -97, 0, 0}},
    {235, {0xE0B9, 0, -97, 0, 0}},
    {236, {0xE0D9, 0, -97, 0, 0}},
    {237, {0xE0D8, 0, -97, 0, 0}},
    {238, {0xE0D7, 0, -97, 0, 0}},
    {239, {0xE0BC, 0, -97, 0, 0}},
    {240, {0xE0BB, 0, -97, 0, 0}},
    {241, {0xE0BA, 0, -97, 0, 0}},
    {242, {0xE0D1, 0, -97, 0, 0}},
    {243, {0xE0D3, 0, -97, 0, 0}},
    {244, {0xE0D5, 0, -97, 0, 0}},
    {245, {0xE0B2, 0, -97, 0, 0}},
    {246, {0xE0B1, 0, -97, 0, 0}},
    {247, {0xE0B0, 0, -97, 0, 0}},
    {248, {0xE0B8, 0, -97, 0, 0}},
    {249, {0xE11A, 0, -97, 0, 0}},
    {250, {0xE0C7, 0, -97, 0, 0}},
    {251, {0xE0C5, 0, -97, 0, 0}},
    {252, {0xE0C4, 0, -97, 0, 0}},
    {253, {0xE0C3, 0, -97, 0, 0}},
    {254, {0xE0CB, 0, -97, 0, 0}},
    {255, {0xE0CA, 0, -97, 0, 0}},
    {256, {0xE0AF, 0, -97, 0, 0}},
    {257, {0xE0AE, 0, -97, 0, 0}},
    {258, {0xE0AD, 0, -97, 0, 0}},
    {259, {0xE0AC, 0, -97, 0, 0}},
    // Augmentation dot, flags (stem up), notes, accidentals, rests
    {101, {0xE1E7, -291, -94, 0, 0}},
    {102, {0xF80E, 0, 0, 0, 0}},
    {103, {0xE240, -245, -767, 0, 0}},
    {104, {0xE242, -245, -869, 0, 0}},
    {105, {0xE244, -245, -851, 0, 0}},
    {106, {0xE246, -245, -793, 0, 0}},
    {107, {0xF80F, 0, 0, 0, 0}},
    {108, {0xF810, 0, 0, 0, 0}},
    {109, {0xE262, 0, -96, 0, 0}},
    {110, {0xE260, 0, -89, 0, 0}},
    {111, {0xE261, 0, -94, 0, 0}},
    {112, {0xE263, 21, -96, 0, 0}},
    {113, {0xF811, 0, 0, 0, 0}},
    {114, {0xE4E4, 0, 0, 0, 0}},
    {115, {0xE4E3, 0, 1, 0, 0}},
    {116, {0xE4E5, 0, -363, 0, 0}},
    {117, {0xE4E6, 0, -401, 0, 0}},
    {118, {0xE4E7, 0, -403, 0, 0}},
    {119, {0xE4E8, 0, -406, 0, 0}},
    {120, {0xE4E9, 0, -402, 0, 0}},
    {121, {0xF812, 0, 0, 0, 0}},
    {122, {0xF813, 0, 0, 0, 0}},
    {123, {0xF814, 0, 0, 0, 0}},
    {124, {0xF815, 0, 0, 0, 0}},
    {125, {0xF816, 0, 0, 0, 0}},
    {126, {0xF817, 0, 0, 0, 0}},
    // Double-dotted rests
    {220, {0xF818, 0, 0, -50, 0}},
    {221, {0xF819, 0, 0, -50, 0}},
    {222, {0xF81A, 0, 0, -50, 0}},
    {223, {0xF81B, 0, 0, -50, 0}},
    {224, {0xF81C, 0, 0, -50, 0}},
    {225, {0xF81D, 0, 0, -50, 0}},
    {226, {0xF81E, 0, 0, -50, 0}},
    // Ornaments
    {130, {0xF81F, 0, 0, 0, 0}},
    {131, {0xF820, 0, 0, 0, 0}},
    {132, {0xE566, 0, 21, 0, 0}},
    {133, {0xF821, 0, 0, 0, 0}},
    {134, {0xE568, 0, -12, 0, 0}},
    {135, {0xF822, 0, 0, 0, 0}},
    {136, {0xE567, 0, -12, 0, 0}},
    {137, {0xF823, 0, 0, 0, 0}},
    {138, {0xE56B, 0, 23, 0, 0}},
    {139, {0xF824, 0, 0, 0, 0}},
    {140, {0xE56C, 0, -1, 0, 0}},
    {145, {0xE56D, 0, 5, 0, 0}},
    {146, {0xF825, 0, 0, 0, 0}},
    {147, {0xF826, 0, 0, 0, 0}},
    {148, {0xE4C0, 0, -22, -50, 0}},
    {149, {0xF827, 0, 0, 0, 0}},
    {150, {0xF828, 0, 0, 0, 0}},
    {151, {0xF829, 0, 0, 0, 0}},
    {152, {0xF82A, 0, 0, 0, 0}},
    {153, {0xF82B, 0, 0, 0, 0}},
    {154, {0xF82C, 0, 0, 0, 0}},
    {155, {0xF82D, 0, 0, 0, 0}},
    {156, {0xF82E, 0, 0, 0, 0}},
    {160, {0xF82F, 0, 0, 0, 0}},
    {65, {0xE4C0, 0, -22, -50, 0}},
    // Dynamics
    {161, {0xE520, 0, 11, 0, 0}},
    {162, {0xE52B, 0, 11, 0, 0}},
    {163, {0xE52A, 0, 11, 0, 0}},
    {164, {0xE52C, 0, 10, 0, 0}},
    {165, {0xE521, 0, 3, 0, 0}},
    {166, {0xE52D, 0, -6, 0, 0}},
    {167, {0xE522, 0, 4, 0, 0}},
    {168, {0xE52F, 0, 6, 0, 0}},
    {169, {0xE530, 0, 4, 0, 0}},
    {170, {0xE52E, 0, 3, 0, 0}},
    {171, {0xE534, 0, 3, 0, 0}},
    // Brace, triplet
    {180, {0xE000, -4, -1, 0, 0}},
    {182, {0xF830, 0, 0, 0, 0}},
    {183, {0xF831, 0, 0, 0, 0}},
    {190, {0xF832, 0, 0, 0, 0}},
    // Region marks
    {210, {0xE880, -16, 0, 0, 0}},
    {211, {0xE881, -36, 4, 0, 0}},
    {212, {0xE882, -14, 1, 0, 0}},
    {213, {0xE883, -16, 0, 0, 0}},
    {214, {0xE884, -13, 3, 0, 0}},
    {215, {0xE885, -22, 5, 0, 0}},
    {216, {0xE886, -19, 2, 0, 0}},
    {217, {0xE887, -18, 6, 0, 0}},
    {218, {0xE888, -16, 2, 0, 0}},
    {219, {0xE889, -16, 2, 0, 0}},
}};

// Copies the constant list, which loading never touches. The map orders rows by id, so the list
// can stay grouped by kind. emplace keeps the first row of an id; a second one would be ignored
// silently.
SymbolRows CompiledRows() {
  SymbolRows rows;
  for (const auto& [id, row] : kCompiledRows) {
    rows.emplace(id, row);
  }
  return rows;
}

// The one live map, built on the first call and handed out by reference: ApplyEntry and
// RestoreCompiledTable change it through this function, and later lookups see the change.
SymbolRows& Rows() {
  static SymbolRows rows = CompiledRows();
  return rows;
}

// The pointer leads into the live map and RestoreCompiledTable invalidates it, so callers copy the
// fields out at once.
const FontSymbol* FindRow(int id) {
  const SymbolRows& rows = Rows();
  const auto it = rows.find(id);
  return it == rows.end() ? nullptr : &it->second;
}

bool IsGlyphTableId(int id) { return GlyphTable::IndexOf(id) >= 0; }

// value rounded half away from zero, clamped to the int range; 0 when it is
// not finite.
int RoundToInt(float value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  const float rounded = std::round(value);
  // The limit is 2^31 because a float cannot hold 2147483647 exactly, and converting 2^31 or more
  // to int would be undefined. -2^31 itself fits an int, so the lower test is strict.
  if (rounded >= 2147483648.0f) {
    return std::numeric_limits<int>::max();
  }
  if (rounded < -2147483648.0f) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(rounded);
}

// The range check shared by the number readers. whole must already be free of a fraction, since
// the cast would cut it off. Both bounds are exact in a double: 2147483647.4 arrives rounded to
// 2147483647 and passes, 2147483647.5 arrives as 2147483648 and throws. value serves only for the
// message.
std::int32_t WholeToInt32(double whole, std::string_view key, const Json& value) {
  if (!std::isfinite(whole) || whole < -2147483648.0 || whole > 2147483647.0) {
    throw std::out_of_range(fmt::format("\"{}\" value {} does not fit a 32-bit integer", key, value.dump()));
  }
  return static_cast<std::int32_t>(whole);
}

// A JSON number as a 32-bit integer, reals rounded half away from zero.
// Anything else, or a number out of range, throws.
std::int32_t NumberToInt32(const Json& value, std::string_view key) {
  if (!value.is_number()) {
    throw std::invalid_argument(fmt::format("\"{}\" must be a number, but is {}", key, value.type_name()));
  }
  // Unsigned comes first because is_number_integer is also true for unsigned values, and reading
  // 18446744073709551615 as a signed 64-bit number would give -1, which passes the range check.
  if (value.is_number_unsigned()) {
    const std::uint64_t number = value.get<std::uint64_t>();
    return WholeToInt32(number > 0xFFFFFFFFu ? 4294967296.0 : static_cast<double>(number), key, value);
  }
  if (value.is_number_integer()) {
    const std::int64_t number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
      return WholeToInt32(std::numeric_limits<double>::infinity(), key, value);
    }
    return static_cast<std::int32_t>(number);
  }
  return WholeToInt32(std::round(value.get<double>()), key, value);
}

// A missing key gives 0, but a key that is present with null or a string throws and ends the load.
std::int32_t OptionalNumberToInt32(const Json& entry, std::string_view key) {
  const auto it = entry.find(key);
  return it == entry.end() ? 0 : NumberToInt32(*it, key);
}

// "version" is read as an integer: a real counts by its whole part.
std::int32_t ReadVersion(const Json& map) {
  const auto it = map.find("version");
  if (it == map.end()) {
    return 0;
  }
  // Rounding as in NumberToInt32 would let 1.5 through as schema 2; cut off, 1.5 gives 1 and is
  // refused, while 2.9 gives 2 and is accepted.
  if (it->is_number_float()) {
    return WholeToInt32(std::trunc(it->get<double>()), "version", *it);
  }
  return NumberToInt32(*it, "version");
}


// Writes one entry into the live map. An entry without a name or code point is skipped silently,
// as is one that is not an object, because find then returns end. A name that is not a string, or
// a field of the wrong type, throws to LoadText, which drops the remaining entries too.
void ApplyEntry(const Json& entry) {
  const auto nameIt = entry.find("name");
  if (nameIt == entry.end()) {
    return;
  }
  const std::string name = nameIt->get<std::string>();
  const int id = SymbolIdFromName(name);
  if (id == 0) {
    QV_LOG_WARN("font symbol map: unknown symbol '{}' ignored; the compiled table is kept", name);
    return;
  }
  const auto codepointIt = entry.find("codepoint");
  if (codepointIt == entry.end()) {
    return;
  }
  // The row is filled in a local first: a bad field throws before the map is touched, so no row is
  // left half changed. When a symbol occurs twice, the later entry wins. JSON has no hexadecimal
  // numbers, so U+E050 is written as 57424.
  FontSymbol row;
  row.codepoint = NumberToInt32(*codepointIt, "codepoint");
  row.xLayoutOffset = OptionalNumberToInt32(entry, "xLayoutOffset");
  row.yLayoutOffset = OptionalNumberToInt32(entry, "yLayoutOffset");
  row.xOffsetAsPercent = OptionalNumberToInt32(entry, "xOffsetAsPercent");
  row.yOffsetAsPercent = OptionalNumberToInt32(entry, "yOffsetAsPercent");
  // The entry replaces the whole row: omitted fields become 0.
  Rows()[id] = row;
}

}  // namespace

int FontSymbolMap::GetCodePoint(int id) {
  if (const FontSymbol* row = FindRow(id)) {
    return row->codepoint;
  }
  return static_cast<int>(GlyphTable::GetCodePoint(id));
}

std::pair<int, int> FontSymbolMap::GetLayoutOffset(int id) {
  // A row decides even when its offsets are zero: for a glyph-table id, a file entry with only a
  // code point gives (0, 0), no longer (0, -97).
  if (const FontSymbol* row = FindRow(id)) {
    return {row->xLayoutOffset, row->yLayoutOffset};
  }
  return IsGlyphTableId(id) ? kGlyphTableLayoutOffset : std::pair<int, int>{0, 0};
}

std::pair<int, int> FontSymbolMap::GetScaledLayoutOffset(int id, float size) {
  const auto [x, y] = GetLayoutOffset(id);
  // With size 97 the scale is 0.125, so the compiled y of -388 for id 67 gives -48.5 and thus -49.
  // An infinite size yields infinity or NaN in the products, which RoundToInt turns into 0.
  const float scale = size / kLayoutUnitsPerEm;
  return {RoundToInt(static_cast<float>(x) * scale), RoundToInt(static_cast<float>(y) * scale)};
}

// Id 148 starts with (-50, 0): the caller adds minus half the measured width, which moves the
// glyph left by that much.
std::pair<int, int> FontSymbolMap::GetOffset(int id) {
  if (const FontSymbol* row = FindRow(id)) {
    return {row->xOffsetAsPercent, row->yOffsetAsPercent};
  }
  return {0, 0};
}

bool FontSymbolMap::IsExtendedGlyph(int id) {
  if (const FontSymbol* row = FindRow(id)) {
    // Judged by the current code point, not by the id: id 34 starts at U+F800 and counts as
    // extended, but stops doing so once a file gives it a lower code point.
    return row->codepoint >= kFirstExtendedCodePoint;
  }
  return IsGlyphTableId(id) && static_cast<int>(GlyphTable::GetCodePoint(id)) >= kFirstExtendedCodePoint;
}

void FontSymbolMap::LoadFile(const std::filesystem::path& path) {
  // Nothing here may end start-up: every fault, reading the file included, is
  // logged.
  std::string text;
  try {
    text = ReadFileToString(path);
  } catch (const std::exception& e) {
    QV_LOG_WARN("font symbol map: {}; the compiled table is kept", e.what());
    return;
  }
  LoadText(text);
}

// The checks on the whole text come before the first write, so bad JSON or a wrong version changes
// no row. Calls add up: a second text amends the rows left by the first unless
// RestoreCompiledTable runs in between.
void FontSymbolMap::LoadText(std::string_view text) {
  // Rows written before a fault stay written.
  try {
    // An empty text throws here as well; the at call below throws when the root is not an object
    // or lacks the key.
    const Json root = Json::parse(text);
    const Json& map = root.at("fontSymbolMap");
    if (!map.is_object()) {
      throw std::invalid_argument(fmt::format("\"fontSymbolMap\" must be an object, but is {}", map.type_name()));
    }
    const std::int32_t version = ReadVersion(map);
    if (version != 2) {
      QV_LOG_WARN("font symbol map: schema {} is not 2; the compiled table is kept", version);
      return;
    }
    const auto entries = map.find("symbolMap");
    if (entries == map.end() || !(entries->is_array() || entries->is_object())) {
      return;  // a plain value holds no entries
    }
    // For an object this loop visits the member values and ignores their keys, so the symbol is
    // always taken from the entry's own name.
    for (const Json& entry : *entries) {
      ApplyEntry(entry);
    }
  } catch (const std::exception& e) {
    QV_LOG_WARN("font symbol map: {}; the compiled table is kept", e.what());
  }
}

// Replaces the whole map, so rows that a file added for ids outside the compiled list vanish too.
void FontSymbolMap::RestoreCompiledTable() { Rows() = CompiledRows(); }

}  // namespace qv
