// libFuzzer target for theme files: the input is the whole file. ParseTheme
// must give a theme or an error text beginning "theme: ", never throw or
// crash, whatever the nesting.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/theme_fuzz -max_len=65536 fuzz/corpus/theme_fuzz/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qvcleancore/theme/theme_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  std::string error;
  const auto theme = qv::ThemeLoader::ParseTheme(text, error);
  if (theme.has_value() != error.empty()) {
    std::abort();
  }
  if (!theme && error.rfind("theme: ", 0) != 0) {
    std::abort();
  }
  return 0;
}
