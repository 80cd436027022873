// libFuzzer target for importing a settings file the user chose: the input
// is that file. The import must succeed or give an error text, never throw
// or crash, and what it writes must load in the settings store.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/settings_import_fuzz -max_len=65536 fuzz/corpus/settings_import_fuzz/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <spdlog/spdlog.h>

#include "common/file_text.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/settingsstaging.h"
#include "tests/support/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const bool quiet = [] {
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  static const qv::test::TempFolder folder;
  const std::filesystem::path source = folder.WriteFile("chosen.toml", std::string_view(
                                                                           reinterpret_cast<const char*>(bytes), size));
  const std::filesystem::path target = folder / "pending.toml";
  std::filesystem::remove(target);
  const auto imported = qv::SettingsStaging::PrepareImport(source, target);
  if (!imported) {
    if (imported.error().empty()) {
      std::abort();
    }
    return 0;
  }
  std::ifstream written(target, std::ios::binary);
  qv::Config config;
  if (!config.Load(written)) {
    std::abort();  // a staged file that the next start cannot read
  }
  return 0;
}
