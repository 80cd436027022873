// libFuzzer target for the Bravura glyph catalog: the input is the whole
// file. The catalog must answer with a list or an Error and never throw;
// every glyph it gives has a name and a code point that is no surrogate and
// not beyond U+10FFFF.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/glyph_catalog_fuzz -max_len=65536 fuzz/corpus/glyph_catalog_fuzz/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "file/io/bravura_glyph_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(bytes), size));
  const qv::Expected<std::vector<qv::io::BravuraGlyph>> glyphs = qv::io::BravuraGlyphCatalog(input).ParseFile();
  if (!glyphs) {
    if (glyphs.error().Message().empty()) {
      std::abort();
    }
    return 0;
  }
  for (const qv::io::BravuraGlyph& glyph : *glyphs) {
    if (glyph.name.empty() || glyph.codepoint > 0x10FFFF || (glyph.codepoint >= 0xD800 && glyph.codepoint <= 0xDFFF)) {
      std::abort();
    }
  }
  return 0;
}
