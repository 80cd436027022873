/*
 * Translates music symbols between numbers and names, drawing on two sources: a table compiled in
 * here, sorted by id, and the glyph table. Id lookups search the compiled table directly, while
 * name lookups go through a map derived from it, so one new row serves both directions. The
 * functions that yield an id report failure as 0, and the one that yields a name answers an id
 * known to neither source with a fixed text. Nothing changes after the map has been built.
 */
#include "qvcleancore/symbols/symbol_names.h"

#include <algorithm>
#include <array>
#include <map>

#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/symbols/glyph_table.h"

namespace qv {
namespace {

// One row of the compiled table. Its views point at string literals, which live as long as the
// program, so they can serve as map keys without copying.
struct CompiledSymbol {
  int id;
  std::string_view name;
  // The upper-case name where it is not simply the name in capitals.
  std::string_view upperName = {};
};

// In ascending id order.
constexpr std::array<CompiledSymbol, 159> kCompiledSymbols = {{
    {34, "recfrom"},
    {35, "recto"},
    {36, "playfrom"},
    {37, "playto"},
    {38, "arrowleft"},
    {39, "arrowright"},
    {40, "customspace"},
    {45, "timesigcsplit", "TimeSigCSplit"},
    {47, "timesigc", "TimeSigC"},
    {48, "num0"},
    {49, "num1"},
    {50, "num2"},
    {51, "num3"},
    {52, "num4"},
    {53, "num5"},
    {54, "num6"},
    {55, "num7"},
    {56, "num8"},
    {57, "num9"},
    {58, "midievent", "MidiEvent"},
    {59, "pitchwheel"},
    {60, "channelpressure"},
    {61, "sysex"},
    {62, "tempo"},
    {65, "orn25"},
    {66, "drumclef"},
    {67, "altoclef"},
    {68, "tenorclef"},
    {69, "marcato"},
    {70, "bassclef"},
    {71, "trebleclef"},
    {72, "staccato"},
    {73, "verystaccato"},
    {74, "strong"},
    {75, "firm"},
    {76, "quavertail_d"},
    {77, "squavertail_d"},
    {78, "dsquavertail_d"},
    {79, "hdsquavertail_d"},
    {80, "crotchettail_d"},
    {81, "treble8vbclef", "Treble8vbClef"},
    {82, "bass8vaclef", "Bass8vaClef"},
    {96, "brevehead"},
    {97, "semibrevehead"},
    {98, "minimhead"},
    {99, "crotchethead"},
    {100, "drumhead"},
    {101, "headdot"},
    {102, "crotchettail"},
    {103, "quavertail"},
    {104, "squavertail"},
    {105, "dsquavertail"},
    {106, "hdsquavertail"},
    {107, "quavernote"},
    {108, "crotchetnote"},
    {109, "sharp"},
    {110, "flat"},
    {111, "natural"},
    {112, "doublesharp"},
    {113, "d_semibreverest"},
    {114, "minimrest"},
    {115, "semibreverest"},
    {116, "crotchetrest"},
    {117, "quaverrest"},
    {118, "squaverrest"},
    {119, "dsquaverrest"},
    {120, "hdsquaverrest"},
    {121, "d_crotchetrest"},
    {122, "d_quaverrest"},
    {123, "d_squaverrest"},
    {124, "d_dsquaverrest"},
    {125, "d_hdsquaverrest"},
    {126, "d_minimrest"},
    {130, "orn1"},
    {131, "orn2"},
    {132, "orn3"},
    {133, "orn4"},
    {134, "orn5"},
    {135, "orn6"},
    {136, "orn7"},
    {137, "orn8"},
    {138, "orn9"},
    {139, "orn10"},
    {140, "orn11"},
    {145, "orn12"},
    {146, "orn13"},
    {147, "orn14"},
    {148, "orn15"},
    {149, "orn16"},
    {150, "orn17"},
    {151, "orn18"},
    {152, "orn19"},
    {153, "orn20"},
    {154, "orn21"},
    {155, "orn22"},
    {156, "orn23"},
    {160, "orn24"},
    {161, "dynp"},
    {162, "dynpp"},
    {163, "dynppp"},
    {164, "dynmp"},
    {165, "dynm"},
    {166, "dynmf"},
    {167, "dynf"},
    {168, "dynff"},
    {169, "dynfff"},
    {170, "dynpf"},
    {171, "dynfp"},
    {180, "curlybrace"},
    {182, "bracetop"},
    {183, "bracebottom"},
    {190, "triplet", "Triplet"},
    {210, "region0"},
    {211, "region1"},
    {212, "region2"},
    {213, "region3"},
    {214, "region4"},
    {215, "region5"},
    {216, "region6"},
    {217, "region7"},
    {218, "region8"},
    {219, "region9"},
    {220, "dd_semibreverest"},
    {221, "dd_crotchetrest"},
    {222, "dd_quaverrest"},
    {223, "dd_squaverrest"},
    {224, "dd_dsquaverrest"},
    {225, "dd_hdsquaverrest"},
    {226, "dd_minimrest"},
    {230, "diamondhead"},
    {231, "trianglehead"},
    {232, "slashhead"},
    {233, "crosshead"},
    {234, "circlexhead"},
    {235, "squarehead"},
    {236, "diamondhead_half"},
    {237, "diamondhead_whole"},
    {238, "diamondhead_breve"},
    {239, "trianglehead_half"},
    {240, "trianglehead_whole"},
    {241, "trianglehead_breve"},
    {242, "slashhead_half"},
    {243, "slashhead_whole"},
    {244, "slashhead_breve"},
    {245, "circlexhead_half"},
    {246, "circlexhead_whole"},
    {247, "circlexhead_breve"},
    {248, "squarehead_white"},
    {249, "squarehead_breve"},
    {250, "triangledownhead"},
    {251, "triangledownhead_half"},
    {252, "triangledownhead_whole"},
    {253, "triangledownhead_breve"},
    {254, "moonhead"},
    {255, "moonhead_white"},
    {256, "plushead"},
    {257, "plushead_half"},
    {258, "plushead_whole"},
    {259, "plushead_breve"},
}};

// A binary search, so the rows must stay in strictly ascending id order; a misplaced row could
// make ids that are present impossible to find.
const CompiledSymbol* FindCompiled(int id) {
  // Finds the first row whose id is not below the wanted one. In a gap of the numbering that is
  // another symbol: 41 lands on the row of 45.
  const auto it = std::lower_bound(kCompiledSymbols.begin(), kCompiledSymbols.end(), id,
                                   [](const CompiledSymbol& symbol, int value) { return symbol.id < value; });
  // The end test has to come first, because an id above 259 leaves no row to read. The equality
  // test then rejects gaps, so 41 gives null and not the row of 45.
  return it != kCompiledSymbols.end() && it->id == id ? &*it : nullptr;
}

// Built on the first call and then kept; the language runs the initialiser of a local static once
// even if several threads arrive together. The keys must be lower case, since lookups lower-case
// their text before searching.
const std::map<std::string_view, int>& IdsByName() {
  static const std::map<std::string_view, int> ids = [] {
    std::map<std::string_view, int> byName;
    for (const CompiledSymbol& symbol : kCompiledSymbols) {
      // An existing key is kept, so if two rows shared a name, the one with the lower id would
      // win.
      byName.emplace(symbol.name, symbol.id);
    }
    return byName;
  }();
  return ids;
}

}  // namespace

int SymbolIdFromCode(std::int32_t code) {
  const std::uint32_t number = static_cast<std::uint32_t>(code);
  // The unsigned comparison rejects both ends with one test: -1 becomes 4294967295, far beyond the
  // last glyph id.
  if (number > static_cast<std::uint32_t>(GlyphTable::kLastId)) {
    return 0;
  }
  const int id = static_cast<int>(number);
  // The conditional binds more loosely than the "or", so a hit in either source returns the id.
  // Numbers in the gaps of the compiled table, such as 41 or 127, give 0.
  return GlyphTable::IndexOf(id) >= 0 || FindCompiled(id) != nullptr ? id : 0;
}

int SymbolIdFromName(std::string_view name) {
  // Glyph names are asked first, so a glyph wins over a compiled symbol of the same name.
  if (const int glyph = GlyphTable::FindByName(name); glyph != 0) {
    return glyph;
  }
  const std::map<std::string_view, int>& ids = IdsByName();
  // Folding the argument alone is enough, as the keys are already lower case: "TimeSigC" becomes
  // "timesigc" and gives 47.
  const auto it = ids.find(AsciiLowerCase(name));
  return it == ids.end() ? 0 : it->second;
}

std::string SymbolUpperName(int id) {
  if (const CompiledSymbol* symbol = FindCompiled(id)) {
    // Id 47 has a stored form and gives "TimeSigC"; id 35 has none, so "recto" is capitalised to
    // "RECTO".
    return symbol->upperName.empty() ? AsciiUpperCase(symbol->name) : std::string(symbol->upperName);
  }
  if (GlyphTable::IndexOf(id) >= 0) {
    return std::string(GlyphTable::GetName(id));
  }
  // Also reached for 0, so the result of a failed lookup can be passed in without a check.
  return "Undefined";
}

}  // namespace qv
