/*
 * Finds, reads and merges the support files that fill a SupportLists. A Resolver turns each
 * setting into an installed path and a user path; the installed file is read first and the user's
 * file is merged over it. The patch names must be loaded before the record-patch names, because
 * the latter are turned into indices into the former. The font symbol maps are handed to
 * FontSymbolMap and do not appear in the returned lists.
 */
#include "qvcore/support_lists.h"

#include <fstream>
#include <string>
#include <system_error>
#include <unordered_map>

#include "common/log.h"
#include "file/io/patch_list_file_reader.h"
#include "file/io/symbol_file_reader.h"
#include "file/io/tab_file_reader.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcore/folder_manager.h"
#include "qvcore/settings_path_text.h"

namespace qv {

namespace fs = std::filesystem;

namespace support_files {

bool FileExists(const fs::path& path) { return io::FolderManager::PathExists(path); }

// The user's file of a kind, when it exists and is another file than the
// installed one. With the default settings both name the installed file,
// whose overlay on itself would change nothing: it is read once.
bool IsOtherUserFile(const fs::path& user, const std::optional<fs::path>& installed) {
  // The paths are normalised as text, without touching the disk: "a/./b.txt" equals "a/b.txt", but
  // two links to one file count as different files.
  if (installed.has_value() && user.lexically_normal() == installed->lexically_normal()) {
    return false;
  }
  return FileExists(user);
}

// Gives the names used when a list cannot be loaded: a count of 3 yields "0", "1", "2". The count
// must not be negative, since it is cast to an unsigned size for the reserve.
std::vector<std::string> NumberedNames(int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    names.push_back(std::to_string(i));
  }
  return names;
}

// Both resolvers join the setting's text to the support folder taken once
// before the first list, so a support folder moved by a found file does not
// move the later lookups of the same start.
class Resolver {
 public:
  Resolver(const IConfig& config, const io::FolderManager& folders)
      : m_config(config), m_folders(folders), m_supportFolder(folders.GetSupportFolder()) {}

  std::optional<fs::path> Installed(std::string_view key, std::string_view defaultName) const {
    const std::string name = m_config.GetString("Patches." + std::string(key), defaultName);
    // An absolute path in the setting replaces the support folder in this join, as the path
    // operator defines; a relative one is taken from inside the folder.
    return m_folders.LocateSupportFile(m_supportFolder / SettingTextToPath(name));
  }

  fs::path User(std::string_view key, std::string_view defaultName) const {
    const std::string name = m_config.GetString("User.Patches." + std::string(key), defaultName);
    return m_folders.LocateUserFile(m_supportFolder / SettingTextToPath(name));
  }

 private:
  const IConfig& m_config;
  const io::FolderManager& m_folders;
  fs::path m_supportFolder;
};

Expected<std::vector<std::string>> ReadList(const fs::path& path, int count, const std::string& header,
                                            io::PatchListFileReader::ShouldAddIndices indices) {
  std::ifstream stream(path);
  io::PatchListFileReader reader(stream, count, header);
  return reader.GetData(indices);
}

std::vector<std::string> LoadNames(IConfig& config, io::FolderManager& folders, const Resolver& resolve,
                                   std::string_view key, std::string_view defaultName, int count,
                                   std::string_view header, const char* warning) {
  auto names = LoadListFile(config, folders, resolve.Installed(key, defaultName), resolve.User(key, defaultName),
                            count, std::string(header), std::string(key));
  if (names) {
    return std::move(names).value();
  }
  // The format is known only at run time, so it is not checked at compile time; it can use one
  // integer argument, the number of the error.
  QV_LOG_WARN(fmt::runtime(warning), static_cast<int>(names.error()));
  return NumberedNames(count);
}

// The main list with each user definition put in place of the first entry
// of its name (an earlier user definition included) or, for a new name,
// added at the end. One look-up per definition: the lists can be long.
template <typename List>
List MergeDefinitions(const List& main, const List& user, auto keyOf) {
  List merged = main;
  std::unordered_map<std::string, std::size_t> firstOfName;
  firstOfName.reserve(merged.size() + user.size());
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (merged[i] != nullptr) {
      // An existing key is left alone, so the first index is kept when names repeat. Null entries
      // get no key but keep their place in the list.
      firstOfName.emplace(keyOf(*merged[i]), i);
    }
  }
  for (const auto& definition : user) {
    if (definition == nullptr) {
      continue;
    }
    // The size is taken before the push, so it is the index the new entry will get. Main A, B, A
    // with user A', C, C' (the mark telling apart equal names) gives A', B, A, C': C is added at
    // index 3, and C' then replaces it there.
    const auto [found, added] = firstOfName.emplace(keyOf(*definition), merged.size());
    if (added) {
      merged.push_back(definition);
    } else {
      merged[found->second] = definition;
    }
  }
  return merged;
}

Expected<GuitarTabDefinitionList> ReadTabs(const fs::path& path) {
  const io::TabFileReader reader(path);
  // The first error of the three steps, reading, splitting into fields and parsing, ends the call
  // and is passed on to the caller.
  auto lines = reader.ReadData();
  if (!lines) {
    return MakeUnexpected(lines.error());
  }
  auto fields = ParseFieldLines(*lines);
  if (!fields) {
    return MakeUnexpected(fields.error());
  }
  return ParseGuitarTabDefinitions(*fields);
}

Expected<SymbolDefinitionList> ReadSymbols(const fs::path& path) {
  // Binary mode hands the reader the file's bytes unchanged, without line-end translation on
  // Windows.
  std::ifstream stream(path, std::ios::binary);
  return io::SymbolFileReader(stream).ParseFile();
}

}  // namespace support_files

void RememberSupportFile(IConfig& config, io::FolderManager& folders, const std::string& key, const fs::path& file) {
  const fs::path folder = file.parent_path();
  // The file name is stored apart from its folder: for qv/support/names.txt the three texts are
  // names.txt, qv and qv/support.
  config.SetString("Patches." + key, PathToSettingText(file.filename()));
  config.SetString("Directories.ConfigFiles", PathToSettingText(folder.parent_path()));
  config.SetString("Directories.SupportFiles", PathToSettingText(folder));
  // The folder manager is told only of a real change, so several files found in one folder do not
  // set it again.
  if (folders.GetSupportFolder() != folder) {
    folders.SetSupportFolder(folder);
  }
}

Result<std::vector<std::string>, PatchFileError> LoadListFile(IConfig& config, io::FolderManager& folders,
                                                              const std::optional<fs::path>& installed,
                                                              const std::optional<fs::path>& user, int count,
                                                              const std::string& header, const std::string& key) {
  using Indices = io::PatchListFileReader::ShouldAddIndices;
  // This test comes before the settings are written, so a file that is not there leaves them as
  // they were.
  if (!installed.has_value() || !support_files::FileExists(*installed)) {
    return MakeUnexpected(PatchFileError::NotFound);
  }
  // The place is recorded before the read, so it stays recorded even when the file turns out not
  // to be a valid list.
  RememberSupportFile(config, folders, key, *installed);
  auto main = support_files::ReadList(*installed, count, header, Indices::Yes);
  if (!main) {
    return MakeUnexpected(PatchFileError::ReadFailed);
  }
  // A user file that does not exist is no error: the installed names are returned alone. One that
  // exists but cannot be read fails the whole call, and LoadNames then gives numbers in place of
  // the installed names too.
  if (user.has_value() && support_files::IsOtherUserFile(*user, installed)) {
    // Gaps in the user's file are not filled with numbers, since a number would count as a name
    // and cover the installed one.
    auto overlay = support_files::ReadList(*user, count, header, Indices::No);
    if (!overlay) {
      return MakeUnexpected(PatchFileError::UserReadFailed);
    }
    return MergeNameLists(*main, *overlay);
  }
  return std::move(main).value();
}

GuitarTabDefinitionList MergeByName(const GuitarTabDefinitionList& main, const GuitarTabDefinitionList& user) {
  return support_files::MergeDefinitions(main, user,
                                         [](const GuitarTabDefinition& d) { return d.GetListingTitle(); });
}

SymbolDefinitionList MergeByName(const SymbolDefinitionList& main, const SymbolDefinitionList& user) {
  return support_files::MergeDefinitions(main, user, [](const SymbolDefinition& d) { return d.GetListingTitle(); });
}

std::optional<fs::path> LocateInstalledSupportFile(const IConfig& config, const io::FolderManager& folders,
                                                   std::string_view key, std::string_view defaultName) {
  // The resolver is made for this call alone, so it uses the support folder as it stands now.
  return support_files::Resolver(config, folders).Installed(key, defaultName);
}

SupportLists LoadSupportLists(IConfig& config, io::FolderManager& folders) {
  SupportLists lists;
  const support_files::Resolver resolve(config, folders);
  lists.patchList = support_files::LoadNames(config, folders, resolve, kPatchListSetting, kPatchListFileName, 128,
                                             kPatchListHeader, "Patch file load failed: {}");
  lists.drumList = support_files::LoadNames(config, folders, resolve, kDrumListSetting, kDrumListFileName, 128,
                                            kDrumListHeader, "Drumlist file load failed: {}");
  const std::vector<std::string> recordNames =
      support_files::LoadNames(config, folders, resolve, kRecordPatchListSetting, kRecordPatchListFileName, 129,
                               kRecordPatchListHeader, "Recordlist file load failed: {}");
  // Turns record names into patch indices. With both lists on their numeric fallback, entry 5
  // finds "5" at index 5, while entry 128 finds no equal among the 128 patch names and keeps 128.
  for (std::size_t i = 0; i < lists.recordPatchList.size(); ++i) {
    lists.recordPatchList[i] = static_cast<std::int32_t>(i);
    for (std::size_t p = 0; p < lists.patchList.size(); ++p) {
      if (i < recordNames.size() && lists.patchList[p] == recordNames[i]) {
        lists.recordPatchList[i] = static_cast<std::int32_t>(p);
        // Stopping at the first match lets the lower index win when patch names repeat.
        break;
      }
    }
  }
  lists.controlList =
      support_files::LoadNames(config, folders, resolve, kControlChangeListSetting, kControlChangeListFileName, 128,
                               kControlChangeListHeader, "Controllist file load failed: {}");

  // Guitar tabs: read errors of either file are silent and change nothing.
  const auto tabs = resolve.Installed(kTabListSetting, kTabListFileName);
  if (tabs.has_value() && support_files::FileExists(*tabs)) {
    RememberSupportFile(config, folders, std::string(kTabListSetting), *tabs);
    if (auto definitions = support_files::ReadTabs(*tabs)) {
      lists.guitarTabs = std::move(definitions).value();
    }
  }
  // A separate user file does not need the installed one: when that is missing or unreadable, the
  // user's tabs are merged into an empty list and make up the whole result.
  if (const fs::path userTabs = resolve.User(kTabListSetting, kTabListFileName);
      support_files::IsOtherUserFile(userTabs, tabs)) {
    if (auto definitions = support_files::ReadTabs(userTabs)) {
      lists.guitarTabs = MergeByName(lists.guitarTabs, *definitions);
    }
  }

  const auto symbols = resolve.Installed(kSymbolFileSetting, kSymbolFileName);
  if (symbols.has_value() && support_files::FileExists(*symbols)) {
    RememberSupportFile(config, folders, std::string(kSymbolFileSetting), *symbols);
    QV_LOG_INFO("loading symbol file {}", PathToSettingText(*symbols));
    if (auto definitions = support_files::ReadSymbols(*symbols)) {
      lists.symbols = std::move(definitions).value();
    } else {
      // The failure is only logged: the symbol list stays empty and the user's file is still
      // tried.
      QV_LOG_WARN("Error {} parsing symbol file {}", definitions.error().Message(), PathToSettingText(*symbols));
    }
  }
  if (const fs::path userSymbols = resolve.User(kSymbolFileSetting, kSymbolFileName);
      support_files::IsOtherUserFile(userSymbols, symbols)) {
    QV_LOG_INFO("loading user symbol file {}", PathToSettingText(userSymbols));
    if (auto definitions = support_files::ReadSymbols(userSymbols)) {
      lists.symbols = MergeByName(lists.symbols, *definitions);
    } else {
      QV_LOG_WARN("Error {} parsing user symbol file {}", definitions.error().Message(),
                  PathToSettingText(userSymbols));
    }
  }

  // The installed map under "Patches.", then the rows a user amended in a
  // map of their own under "User.Patches.", over it.
  const auto fontMap = resolve.Installed(kFontSymbolMapSetting, kFontSymbolMapFileName);
  if (fontMap.has_value() && support_files::FileExists(*fontMap)) {
    FontSymbolMap::LoadFile(*fontMap);
  }
  if (const fs::path userFontMap = resolve.User(kFontSymbolMapSetting, kFontSymbolMapFileName);
      support_files::IsOtherUserFile(userFontMap, fontMap)) {
    FontSymbolMap::LoadFile(userFontMap);
  }
  return lists;
}

}  // namespace qv
