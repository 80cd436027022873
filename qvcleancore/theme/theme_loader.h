#pragma once

// Reads theme files: TOML with a [meta] table (name, appearance, canvas) and
// a [roles] table (role name = "#rrggbb" or "#rrggbbaa"). Problems come back
// as texts for the caller to log; a bad file never stops the others.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvcleancore/theme/theme.h"

namespace qv {

class ThemeLoader {
 public:
  // The themes of the ".toml" files directly in the folder (exact extension,
  // no subfolders), read in path order; themes stay in the order their names
  // were first seen, each file filling its appearance's slot. Texts for
  // files that cannot be opened, do not parse, or fill a slot already
  // filled are appended to errors, and so are files that open but cannot be
  // read and a listing that fails. Not an existing folder: an empty list.
  // An entry whose kind cannot be read is skipped. Never throws.
  static std::vector<Theme> LoadFolder(const std::filesystem::path& folder, std::vector<std::string>& errors);

  // The variant the text holds; none with error set to a text beginning
  // "theme: " when it is not a valid theme (error is cleared first).
  static std::optional<ThemeVariant> ParseTheme(std::string_view text, std::string& error);
};

}  // namespace qv
