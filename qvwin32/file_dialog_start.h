#pragma once

// Where a file dialog starts: the folder it opens in and the name it
// proposes, fitted to the length of path the system's dialogs can take. The
// dialogs join the folder and the name in buffers of MAX_PATH characters
// when the user presses Save or Open; a longer whole path overruns them (the
// dialog under Wine then ends the program with an access violation), and a
// folder too long for the shell to parse is silently replaced by the
// Desktop. Plain arithmetic on paths, without the dialogs, so it can be
// tested on its own.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "qvcleancore/window/ifile_dialog_svc.h"

namespace qv::win::file_dialog {

// The longest whole path, folder, separator and name, in UTF-16 units, that
// the dialogs take: MAX_PATH less its terminating zero.
inline constexpr std::size_t kLongestDialogPath = 259;
// A name keeps its folder while the folder leaves room for this much of
// the name's stem (or all of a shorter stem) beside its extension; a deeper
// folder gives way to the deepest of its parents that does.
inline constexpr std::size_t kShortestKeptStem = 16;
// With no folder the dialog starts in one of its own choosing (the
// Desktop, most often), whose length is not known here: a name then keeps
// room for a folder of this length.
inline constexpr std::size_t kUnknownFolderRoom = 100;

struct DialogStart {
  std::filesystem::path folder;
  std::filesystem::path fileName;
  // What the user is told when the folder or the name differs from the one
  // asked for; empty when both are as asked.
  std::string notice;
};

// The folder and name a dialog starts with so that their whole path, with
// `extensionRoom` more characters for an extension the dialog may add to
// the name (the chosen file type's), stays within kLongestDialogPath:
// - both as asked when they fit;
// - a folder that leaves too little room (see kShortestKeptStem) is
//   replaced by its deepest parent that leaves enough, or by none when no
//   parent does;
// - a name longer than the room left is cut at the end of its stem, its
//   extension kept (all of it is cut when the extension alone does not
//   fit), never inside a surrogate pair, and without trailing spaces or
//   dots. The room is that of a folder of the dialog's own (see
//   kUnknownFolderRoom) when there is no folder or `folderOpens` says the
//   dialog cannot open it (empty: every folder opens).
// The notice names what changed, for a message to the user.
DialogStart FitDialogStart(const std::filesystem::path& folder, const std::filesystem::path& fileName,
                           std::size_t extensionRoom,
                           const std::function<bool(const std::filesystem::path&)>& folderOpens = {});

// The longest extension, its dot included, that the save dialog may add
// to a name: the first pattern's extension of each filter, where it holds
// no '*' ("*.qvjson" gives 7, "*.*" nothing); 0 without such filters.
std::size_t LongestAddedExtension(const std::vector<FileFilter>& filters);

}  // namespace qv::win::file_dialog
