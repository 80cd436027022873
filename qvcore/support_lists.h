#pragma once

// The support files loaded at start-up: the patch, drum, record-patch and
// control-change name lists, the guitar tab definitions, the symbol
// definitions and the font symbol map. The installed file of each is found
// in the support folder (or where "Patches.{key}" names it); a user's file
// ("User.Patches.{key}") is laid over it. A list that cannot be loaded never
// stops the program: the name lists fall back to their numbers, the other
// files are simply not applied.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcleancore/symbols/symbol_definition.h"

namespace qv {

class IConfig;

namespace io {
class FolderManager;
}

// The number the warnings print: 0 no installed file, 1 the installed file
// is not a valid list, 3 the user's file is not.
enum class PatchFileError : std::int32_t { NotFound = 0, ReadFailed = 1, UserReadFailed = 3 };

struct SupportLists {
  std::vector<std::string> patchList;
  std::vector<std::string> drumList;
  // For each record-patch entry, the index of the first patch of the same
  // name; its own number when no patch has it.
  std::array<std::int32_t, 129> recordPatchList{};
  std::vector<std::string> controlList;
  GuitarTabDefinitionList guitarTabs;
  SymbolDefinitionList symbols;
};

// Records an installed support file that was found: "Patches.{key}" = its
// file name, "Directories.SupportFiles" = its folder,
// "Directories.ConfigFiles" = that folder's parent (UTF-8), and moves the
// folder manager's support folder there.
void RememberSupportFile(IConfig& config, io::FolderManager& folders, const std::string& key,
                         const std::filesystem::path& file);

// Exactly `count` names from the installed file (missing names are their
// numbers), with the user's non-empty names laid over them.
Result<std::vector<std::string>, PatchFileError> LoadListFile(IConfig& config, io::FolderManager& folders,
                                                              const std::optional<std::filesystem::path>& installed,
                                                              const std::optional<std::filesystem::path>& user,
                                                              int count, const std::string& header,
                                                              const std::string& key);

// A copy of main in which each user definition replaces the first entry of
// the same key (exact bytes) or is appended.
GuitarTabDefinitionList MergeByName(const GuitarTabDefinitionList& main, const GuitarTabDefinitionList& user);
SymbolDefinitionList MergeByName(const SymbolDefinitionList& main, const SymbolDefinitionList& user);

// The installed support file the setting "Patches.{key}" (default
// defaultName) names, where it is found; none when it is not.
std::optional<std::filesystem::path> LocateInstalledSupportFile(const IConfig& config,
                                                                const io::FolderManager& folders,
                                                                std::string_view key, std::string_view defaultName);

// Loads every list in order (patch, drum, record-patch, control-change,
// guitar tabs, symbols, font symbol map), logging what fails.
SupportLists LoadSupportLists(IConfig& config, io::FolderManager& folders);

}  // namespace qv
