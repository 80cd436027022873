// libFuzzer target for the settings store: the input is the whole settings
// file. Load must answer success or an error and never throw or crash; a
// document that loads must save, load again, and save to the same text; a
// string set through the store reads back exactly when it is UTF-8.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/settings_toml_fuzz -max_len=65536 fuzz/corpus/settings_toml_fuzz/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <spdlog/spdlog.h>

#include "common/utf8.h"
#include "qvcleancore/settings/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const bool quiet = [] {
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  qv::Config config;
  std::istringstream input(text);
  if (!config.Load(input)) {
    return 0;
  }
  // The getters the program reads at start-up, on whatever the file holds.
  (void)config.GetString("Directories.LoadData", "music\\");
  (void)config.GetInt("Limits.LowestPitch", 10);
  (void)config.GetBool("Debug.ShowError", false);
  (void)config.GetRect("Window.Frame", {});
  (void)config.GetStringList("Recent.Files", {});

  config.SetString("Fuzz.Text", text.substr(0, 64));
  const std::string stored = config.GetString("Fuzz.Text", "");
  if (!qv::utf8::IsValid(stored) || (qv::utf8::IsValid(text.substr(0, 64)) && stored != text.substr(0, 64))) {
    std::abort();
  }

  std::ostringstream first;
  config.Save(first);
  qv::Config again;
  std::istringstream saved(first.str());
  if (!again.Load(saved)) {
    std::abort();  // what the store wrote it must read
  }
  std::ostringstream second;
  again.Save(second);
  if (second.str() != first.str()) {
    std::abort();
  }
  return 0;
}
