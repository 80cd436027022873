// libFuzzer target for symbol map files: the input is the whole file. The
// reader must answer with a list or an Error and never throw; every
// definition it gives must be found again by its own name.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/symbol_file_fuzz -max_len=65536 fuzz/corpus/symbol_file_fuzz/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "file/io/symbol_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(bytes), size));
  const qv::Expected<qv::SymbolDefinitionList> list = qv::io::SymbolFileReader(input).ParseFile();
  if (!list) {
    if (list.error().Message().empty()) {
      std::abort();
    }
    return 0;
  }
  qv::SymbolDefinitionList added;
  for (const auto& definition : *list) {
    if (definition == nullptr || qv::FindSymbolDefinition(*list, definition->GetListingTitle()) == nullptr) {
      std::abort();
    }
    qv::AddSymbolDefinition(added, *definition);
  }
  if (added.size() > list->size()) {
    std::abort();
  }
  return 0;
}
