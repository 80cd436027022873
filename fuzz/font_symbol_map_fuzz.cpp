// libFuzzer target for the font symbol map: the input is the whole file.
// Loading must never throw or crash; whatever it amends, every symbol id
// still answers, and restoring gives the compiled table back.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/font_symbol_map_fuzz -max_len=65536 fuzz/corpus/font_symbol_map_fuzz/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <spdlog/spdlog.h>

#include "qvcleancore/fonts/font_symbol_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const bool quiet = [] {
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  static const int compiled = qv::FontSymbolMap::GetCodePoint(1);
  qv::FontSymbolMap::LoadText(std::string_view(reinterpret_cast<const char*>(bytes), size));
  for (int id = -1; id < 400; id += 7) {
    (void)qv::FontSymbolMap::GetCodePoint(id);
    (void)qv::FontSymbolMap::GetScaledLayoutOffset(id, 24.0f);
    (void)qv::FontSymbolMap::GetOffset(id);
  }
  qv::FontSymbolMap::RestoreCompiledTable();
  if (qv::FontSymbolMap::GetCodePoint(1) != compiled) {
    std::abort();
  }
  return 0;
}
