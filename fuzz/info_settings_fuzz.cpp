// libFuzzer target for the older settings file (INFO, with its #include
// directive) and its migration: the input is that file. The migration must
// convert it or throw one of the errors it documents, never crash, hang or
// exhaust the stack, whatever the nesting and the includes; a converted
// document must save and load in the settings store.
//
// The target runs in a folder of its own, so relative include names find
// only the few files it leaves there (the input itself among them).
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/info_settings_fuzz -max_len=65536 fuzz/corpus/info_settings_fuzz/

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <boost/property_tree/info_parser.hpp>
#include <spdlog/spdlog.h>
#include <toml++/toml.h>

#include "qvcleancore/settings/config.h"
#include "qvcleancore/settings/infomigration.h"
#include "qvcleancore/settings/nesting_depth.h"
#include "tests/support/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const qv::test::TempFolder folder;
  static const bool setUp = [] {
    spdlog::set_level(spdlog::level::off);
    std::filesystem::current_path(folder.Path());
    folder.WriteFile("part.info", "Part\n{\n    Key 1\n}\n");
    return true;
  }();
  (void)setUp;
  const std::filesystem::path info =
      folder.WriteFile("older.info", std::string_view(reinterpret_cast<const char*>(bytes), size));
  std::optional<qv::InfoMigration> migration;
  try {
    migration = qv::PrepareInfoMigration(info, folder / "none.toml", "2026-01-01 00:00:00");
  } catch (const boost::property_tree::ptree_error&) {
    return 0;
  } catch (const toml::parse_error&) {
    return 0;
  } catch (const std::filesystem::filesystem_error&) {
    return 0;
  }
  if (!migration) {
    return 0;
  }
  std::ostringstream text;
  (void)qv::WriteTomlDocument(text, migration->document);
  qv::Config config;
  std::istringstream saved(text.str());
  if (const auto loaded = config.Load(saved); !loaded) {
    std::fprintf(stderr, "the migrated settings do not read back: %s\n%s\n", loaded.error().c_str(),
                 text.str().c_str());
    std::abort();
  }
  std::ostringstream older;
  boost::property_tree::write_info(older, migration->olderTree);
  return 0;
}
